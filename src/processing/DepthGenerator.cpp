/*
 * Rebuilds a tiling depth plane from surface normals by repeated local averaging, working from the
 * coarsest pyramid level to the finest. At each level the normals become slope targets, the
 * targets become one fixed pull per pixel, and relaxation steps move each depth towards its
 * neighbours' average plus that pull. The relaxed level, scaled by the emphasis, is the starting
 * guess for the next finer level, so that level must be finished first. Level 0 is finally
 * normalised to greys between its lowest and highest depth. A draft reuses the planes and pulls of
 * an earlier result and relaxes just the difference on the levels that allow it.
 */
#include "DepthGenerator.h"

#include "DiffuseMask.h"
#include "HeapPolicy.h"
#include "MathFunctions.h"
#include "ParallelWork.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Index of the first value of row y in a row-major plane, also used as Row(height, width) for a
// pixel count. Both factors are widened before the product, which could overflow int, and y must
// already be wrapped or clamped to zero or more.
inline std::size_t Row(int y, int width)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
}

// The row above, with the bottom row above the top one, because the surface is relaxed as a
// repeating tile. With a height of 1 the row is its own upper neighbour.
inline int UpRow(int y, int height)
{
    return y == 0 ? height - 1 : y - 1;
}

// With every constraint present a step is the neighbour average plus the target pull.
inline float Averaged(float left, float right, float up, float down, float pull)
{
    return 0.25f * ((left + right) + (up + down)) + pull;
}

// Each difference to a neighbour counts only as far as its keep factor allows. With all four at 1
// this equals Averaged; with all four at 0 the depth changes by the pull alone.
inline float Pulled(float s, float left, float right, float up, float down, float keepLeft,
                    float keepRight, float keepUp, float keepDown, float pull)
{
    return s +
           0.25f * ((keepRight * (right - s) + keepDown * (down - s)) +
                    (keepLeft * (left - s) + keepUp * (up - s))) +
           pull;
}

// The image's pixels at width x height, clamped at its borders as GetPixel reads them.
std::vector<Colour> PixelsAt(const Image* image, int width, int height)
{
    const std::size_t count = Row(height, width);
    // A missing or empty image still yields a full plane, so callers may index every pixel without
    // checking.
    if (!image || image->IsEmpty())
        return std::vector<Colour>(count, Colour(0, 0, 0, 0));
    if (image->Width() == width && image->Height() == height)
        return image->ReadPixels();
    const std::vector<Colour> source = image->ReadPixels();
    const int sw = image->Width(), sh = image->Height();
    std::vector<Colour> out(count);
#pragma omp parallel for schedule(static) if (WorthThreads(width, height))                         \
    num_threads(ThreadsForRows(height))
    for (int y = 0; y < height; ++y)
    {
        // Nothing is rescaled. A source of 4 rows read at height 6 repeats its row 3 for rows 4
        // and 5, and a larger source loses what lies beyond the right and bottom borders.
        const Colour* in = source.data() + Row(Clamp(y, 0, sh - 1), sw);
        Colour* o = out.data() + Row(y, width);
        for (int x = 0; x < width; ++x)
            o[x] = in[Clamp(x, 0, sw - 1)];
    }
    return out;
}

// Only the red of the image, the same way.
std::vector<float> RedAt(const Image* image, int width, int height)
{
    // At the working size the red values can be read directly, without building a plane of whole
    // colours first.
    if (image && !image->IsEmpty() && image->Width() == width && image->Height() == height)
        return image->ReadRed();
    const std::vector<Colour> pixels = PixelsAt(image, width, height);
    std::vector<float> red(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        red[i] = pixels[i].r;
    return red;
}

// Needs at least one pixel, because depth[0] is read before the loop; DepthMapOf returns early on
// an empty plane. Minimum and maximum do not depend on the order of the pixels, so the split among
// threads cannot change the bounds.
void DepthBounds(const float* depth, const std::uint8_t* alpha, std::size_t count, float& lowest,
                 float& highest)
{
    // Pixel (0, 0) seeds both bounds whether or not it is masked out.
    float lo = depth[0], hi = depth[0];
    const long long n = static_cast<long long>(count);
    const bool threads = WorthThreads(n);
#pragma omp parallel for if (threads) num_threads(ThreadsForPixels(n)) reduction(min               \
                                                                                 : lo)             \
    reduction(max                                                                                  \
              : hi)
    for (long long k = 0; k < n; ++k)
    {
        const std::size_t i = static_cast<std::size_t>(k);
        if (alpha && alpha[i] == 0)
            continue;
        lo = std::min(lo, depth[i]);
        hi = std::max(hi, depth[i]);
    }
    lowest = lo;
    highest = hi;
}

// `kept`, when given, holds a file's greys for the row, read in as grey x keptScale.
void GreyRow(const float* depth, const std::uint8_t* alpha, int width, float lowest, float range,
             const float* kept, float keptScale, float* out)
{
    for (int x = 0; x < width; ++x)
    {
        if (alpha && alpha[x] == 0)
        {
            out[x] = 0;
            continue;
        }
        // A depth still exactly equal to the file's scaled grey has not been changed, so the
        // file's grey goes out as it was instead of through the subtraction and division, which
        // could round it differently.
        if (kept && depth[x] == kept[x] * keptScale)
        {
            out[x] = kept[x];
            continue;
        }
        // All considered depths equal: no spread to normalise, so mid grey.
        out[x] = range > 0 ? std::clamp((depth[x] - lowest) / range, 0.0f, 1.0f) : 0.5f;
    }
}
} // namespace

// Turns each normal into the slope wanted towards the right and the lower neighbour. For the
// normal (0.6, 0, 0.8) the root is 1, so the horizontal target is -0.6 and the vertical one 0.
void DepthGenerator::Targets(const Vector3D* normals, std::size_t count, float* horizontal,
                             float* vertical)
{
    const long long n = static_cast<long long>(count);
#pragma omp parallel for schedule(static) if (WorthThreads(n)) num_threads(ThreadsForPixels(n))
    for (long long k = 0; k < n; ++k)
    {
        const std::size_t i = static_cast<std::size_t>(k);
        const Vector3D& v = normals[i];
        const float h = -(v.x * std::sqrt(v.x * v.x + v.z * v.z));
        const float t = v.y * std::sqrt(v.y * v.y + v.z * v.z);
        // One NaN or infinity would spread to the neighbours with every relaxation step, so such a
        // normal counts as flat.
        horizontal[i] = std::isfinite(h) ? h : 0.0f;
        vertical[i] = std::isfinite(t) ? t : 0.0f;
    }
}

// Each flag belongs to the link between a pixel and its right or lower neighbour. The keep factor
// removes that link from the averaging, and zeroing the target removes it from the pull of both
// pixels. It must therefore run after Targets, which writes the targets, and before TargetPull,
// which combines them.
void DepthGenerator::CutAtEdges(const EdgeFlags& edges, float* horizontal, float* vertical,
                                float* keepRight, float* keepLower)
{
    const long long n = static_cast<long long>(edges.width) * edges.height;
#pragma omp parallel for schedule(static) if (WorthThreads(n)) num_threads(ThreadsForPixels(n))
    for (long long k = 0; k < n; ++k)
    {
        const std::size_t i = static_cast<std::size_t>(k);
        keepRight[i] = edges.right[i] == 1 ? 0.0f : 1.0f;
        keepLower[i] = edges.lower[i] != 0 ? 0.0f : 1.0f;
        horizontal[i] *= keepRight[i];
        vertical[i] *= keepLower[i];
    }
}

// Gathers the constant part of a relaxation step, so that the steps need not read the targets
// again. Each target is added to one pixel and subtracted from its neighbour, so apart from
// rounding the pulls sum to zero over the tile. The pull may overwrite the horizontal plane but
// not the vertical one, whose rows are also read for the row below, possibly by another thread.
void DepthGenerator::TargetPull(const float* horizontal, const float* vertical, int width,
                                int height, float* pull)
{
#pragma omp parallel for schedule(static) if (WorthThreads(width, height))                         \
    num_threads(ThreadsForRows(height))
    for (int y = 0; y < height; ++y)
    {
        const float* th = horizontal + Row(y, width);
        const float* tv = vertical + Row(y, width);
        const float* tvUp = vertical + Row(UpRow(y, height), width);
        float* out = pull + Row(y, width);
        // The pixel gives up its own targets and receives those of its left and upper
        // neighbours. Right to left, so the pull may replace the horizontal targets.
        const float wrapped = th[width - 1];
        // For horizontal targets 1, 4, 2 and no vertical ones, this writes 0.5 at x = 2 and -0.75
        // at x = 1, then 0.25 at x = 0 from the saved 2. Going left to right in place would read
        // neighbours already replaced.
        for (int x = width - 1; x >= 1; --x)
            out[x] = 0.25f * ((th[x - 1] - th[x]) + (tvUp[x] - tv[x]));
        out[0] = 0.25f * ((wrapped - th[0]) + (tvUp[0] - tv[0]));
    }
}

// One step for one row, reading only the previous stage. The output must not overlap any input, as
// the restrict pointers promise; the inputs may coincide, as they do at height 1. The first and
// last columns are handled apart because their neighbours wrap, which leaves the inner loop with
// plain indices.
void DepthGenerator::RelaxRow(const Relaxation& r, int y, const float* up, const float* centre,
                              const float* down, float* out)
{
    const int last = r.width - 1;
    // In a plane one pixel wide the pixel is its own left and right neighbour.
    const int right0 = last > 0 ? 1 : 0;
    const std::size_t row = Row(y, r.width);
    const float* __restrict s = centre;
    const float* __restrict u = up;
    const float* __restrict d = down;
    const float* __restrict b = r.pull + row;
    float* __restrict o = out;
    // A null keepRight stands for no cuts at all; when it is set, keepLower must be set too.
    if (!r.keepRight)
    {
        o[0] = Averaged(s[last], s[right0], u[0], d[0], b[0]);
        for (int x = 1; x < last; ++x)
            o[x] = Averaged(s[x - 1], s[x + 1], u[x], d[x], b[x]);
        if (last > 0)
            o[last] = Averaged(s[last - 1], s[0], u[last], d[last], b[last]);
        return;
    }
    const float* __restrict kr = r.keepRight + row;
    const float* __restrict kd = r.keepLower + row;
    // The link to the upper neighbour is stored with that neighbour, so its factor comes from the
    // row above, just as the left link uses the factor at x - 1.
    const float* __restrict ku = r.keepLower + Row(UpRow(y, r.height), r.width);
    o[0] = Pulled(s[0], s[last], s[right0], u[0], d[0], kr[last], kr[0], ku[0], kd[0], b[0]);
    for (int x = 1; x < last; ++x)
        o[x] = Pulled(s[x], s[x - 1], s[x + 1], u[x], d[x], kr[x - 1], kr[x], ku[x], kd[x], b[x]);
    if (last > 0)
        o[last] = Pulled(s[last], s[last - 1], s[0], u[last], d[last], kr[last - 1], kr[last],
                         ku[last], kd[last], b[last]);
}

// Three rows for each stage but the last, which writes straight to the destination and needs no
// ring.
std::size_t DepthGenerator::ScratchPerThread(int width)
{
    return static_cast<std::size_t>(MaxStagesPerPass - 1) * 3 * static_cast<std::size_t>(width);
}

// Runs several steps in one sweep over the rows, so each row is reused while it is likely still in
// the cache. Every thread also computes the extra rows its own band depends on, so the threads
// never wait for each other between stages. The source and destination must be different planes,
// stages must lie in 1..MaxStagesPerPass, and scratch needs ScratchPerThread values for every
// thread.
void DepthGenerator::RelaxSteps(const Relaxation& r, const float* source, int stages,
                                float* scratch, float* destination)
{
    const int w = r.width, h = r.height, last = stages;
#pragma omp parallel if (WorthThreads(w, h)) num_threads(ThreadsForRows(h))
    {
        const int threads = omp_get_num_threads(), thread = omp_get_thread_num();
        // The bands meet without gaps or overlap: 10 rows on 4 threads start at 0, 2, 5 and 7. The
        // product is taken in long long so that it cannot overflow.
        const int first = static_cast<int>(static_cast<long long>(h) * thread / threads);
        const int end = static_cast<int>(static_cast<long long>(h) * (thread + 1) / threads);
        float* ring = scratch + ScratchPerThread(w) * static_cast<std::size_t>(thread);
        // Stage j (1..last) needs rows first - (last - j) to end + (last - j) - 1, wrapped;
        // stage 0 is the source. Rows of stages between live in a ring of three.
        auto stageRow = [&](int stage, int q) -> float*
        { return ring + Row((stage - 1) * 3 + Wrap(q, 3), w); };
        auto input = [&](int stage, int q) -> const float*
        { return stage == 0 ? source + Row(Wrap(q, h), w) : stageRow(stage, q); };
        // At each tick stage j works one row behind stage j - 1, whose three rows it needs.
        const int ticks = end > first ? (end - first) + 2 * (last - 1) : 0;
        // With 3 stages and rows 10 to 11, stage 1 covers rows 8 to 13, stage 2 rows 9 to 12 and
        // stage 3 rows 10 to 11, in 6 ticks. At tick 4 the stages compute rows 12, 11 and 10 in
        // that order. The stages must run in ascending order, since each needs the row the one
        // before has just written.
        for (int tick = 0; tick < ticks; ++tick)
            for (int j = 1; j <= last; ++j)
            {
                const int q = first - last + 2 - j + tick;
                // Stage j starts at tick 2j - 2 and all stages end on the last tick; outside its
                // range a stage would read rows that were never computed.
                if (q < first - (last - j) || q >= end + (last - j))
                    continue;
                // The last stage stays within the thread's own band, so q needs no wrapping here
                // and no two threads write the same row. Ring slots are chosen by the unwrapped q,
                // which keeps three consecutive rows apart even across the top or bottom border.
                float* out = j == last ? destination + Row(q, w) : stageRow(j, q);
                RelaxRow(r, Wrap(q, h), input(j - 1, q - 1), input(j - 1, q), input(j - 1, q + 1),
                         out);
            }
    }
}

// Copies each coarse value, scaled, into a 2 x 2 block: 3 at scale 2 becomes four 6s. The fine
// plane must be exactly twice as wide and twice as high, and whatever it held is overwritten.
void DepthGenerator::Expand(const float* coarse, int coarseWidth, int coarseHeight, float scale,
                            float* fine)
{
    const int fineWidth = coarseWidth * 2;
#pragma omp parallel for schedule(static) if (WorthThreads(coarseWidth, coarseHeight))             \
    num_threads(ThreadsForRows(coarseHeight))
    for (int j = 0; j < coarseHeight; ++j)
    {
        const float* in = coarse + Row(j, coarseWidth);
        float* top = fine + Row(2 * j, fineWidth);
        float* bottom = top + fineWidth;
        for (int i = 0; i < coarseWidth; ++i)
        {
            const float d = in[i] * scale;
            top[2 * i] = top[2 * i + 1] = d;
            bottom[2 * i] = bottom[2 * i + 1] = d;
        }
    }
}

// Tells whether the normals and the depth of a level both exist and have the size the depth
// pyramid states. A level whose normals were released fails here, so Refine and Inflate skip it.
bool DepthGenerator::LevelReady(const NormalPyramid& normals, const DepthPyramid& depth, int level)
{
    if (level < 0 || level >= LevelCount(normals, depth))
        return false;
    const std::size_t count = Row(depth.Height(level), depth.Width(level));
    return count > 0 && normals[static_cast<std::size_t>(level)].size() == count &&
           depth.Level(level).size() == count;
}

// The levels both pyramids have; either one may be the shorter.
int DepthGenerator::LevelCount(const NormalPyramid& normals, const DepthPyramid& depth)
{
    return std::min(static_cast<int>(normals.size()), depth.LevelCount());
}

// Full computation, which reads nothing of the earlier depths. When pulls is given, it receives
// the pull of each drafted level that gets refined, for a later GenerateDraft. With
// freeCoarseLevels set, the normals passed in lose their coarser levels too.
DepthMap DepthGenerator::Generate(NormalPyramid& normals, DepthPyramid& depth, int width,
                                  int height, const DepthParameters& parameters,
                                  const EdgeFlags* edges, const Image* diffuse,
                                  const LogOutput* log, LevelPulls* pulls)
{
    if (pulls)
        pulls->assign(static_cast<std::size_t>(depth.LevelCount()), WorkingPlane());
    // Where Refine should leave its pull, or null when nobody asked for it or the level is not
    // drafted, so no plane is held for nothing.
    auto keep = [&](int level) -> WorkingPlane*
    {
        return pulls && level < depth.LevelCount() && Drafted(depth, level)
                   ? &(*pulls)[static_cast<std::size_t>(level)]
                   : nullptr;
    };
    LogOutput::AppendTo(log, "Generating depth map from normals...");
    // The coarsest level has no coarser result to start from and begins flat. Clearing the others
    // as well keeps old depths out of any level that is then skipped.
    for (int level = 0; level < depth.LevelCount(); ++level)
        std::fill(depth.Level(level).begin(), depth.Level(level).end(), 0.0f);

    // A pyramid left from another working size is cleared, not relaxed.
    if (depth.Width(0) == width && depth.Height(0) == height)
    {
        const int steps = parameters.steps;
        // Refine must come before Inflate, which copies the relaxed level over the whole of the
        // next finer one. Level 0 stays out of the loop because it has nothing finer to fill.
        for (int level = LevelCount(normals, depth) - 1; level >= 1; --level)
        {
            Refine(normals, depth, steps, level, edges, parameters.respectEdges, log, keep(level));
            Inflate(normals, depth, level, parameters.emphasis, log);
        }
        // By now level 0 holds its starting guess, so the coarser levels are no longer needed.
        // Releasing them before the last Refine makes room for the working planes of the largest
        // level.
        if (parameters.freeCoarseLevels)
            FreeCoarseLevels(normals, depth);
        Refine(normals, depth, steps, 0, edges, parameters.respectEdges, log, keep(0));
    }
    DepthMap map = DepthMapOf(depth, width, height, diffuse, parameters.fineGreys);
    LogOutput::AppendTo(log, "Depth map completed.");
    return map;
}

// A base fits only if every level has its full plane and every drafted level its pull as well. A
// result whose coarse levels were released does not qualify.
bool DepthGenerator::CanDraftFrom(const DepthPyramid& base, const LevelPulls& basePulls,
                                  int width, int height, int levels)
{
    if (base.LevelCount() != levels || base.Width(0) != width || base.Height(0) != height ||
        static_cast<int>(basePulls.size()) != levels)
        return false;
    for (int level = 0; level < levels; ++level)
    {
        const std::size_t count = Row(base.Height(level), base.Width(level));
        if (base.Level(level).size() != count ||
            (Drafted(base, level) && basePulls[static_cast<std::size_t>(level)].size() != count))
            return false;
    }
    return true;
}

// Fills the finer level with the difference between two starting guesses, the one Expand would
// make now and the one it would have made for the base. With emphasis 2 over a depth of 3, against
// 1.5 over 2, each block of four gets 6 - 3 = 3.
void DepthGenerator::StartChange(const float* coarse, const float* baseCoarse, int coarseWidth,
                                 int coarseHeight, float emphasis, float baseEmphasis, float* fine)
{
    const int fineWidth = coarseWidth * 2;
#pragma omp parallel for schedule(static) if (WorthThreads(coarseWidth, coarseHeight))             \
    num_threads(ThreadsForRows(coarseHeight))
    for (int j = 0; j < coarseHeight; ++j)
    {
        const float* now = coarse + Row(j, coarseWidth);
        const float* then = baseCoarse + Row(j, coarseWidth);
        float* top = fine + Row(2 * j, fineWidth);
        float* bottom = top + fineWidth;
        for (int i = 0; i < coarseWidth; ++i)
        {
            const float change = emphasis * now[i] - baseEmphasis * then[i];
            top[2 * i] = top[2 * i + 1] = change;
            bottom[2 * i] = bottom[2 * i + 1] = change;
        }
    }
}

// Relies on a relaxation step being linear for given keep factors: the difference of two results
// relaxes under the difference of their pulls. A small change in the normals or the emphasis
// therefore needs only a small correction to the base. Both base and basePulls must be separate
// objects from depth and pulls, which are overwritten while the base is still being read.
DepthMap DepthGenerator::GenerateDraft(NormalPyramid& normals, DepthPyramid& depth,
                                       const DepthPyramid& base, const LevelPulls& basePulls,
                                       float baseEmphasis, int width, int height,
                                       const DepthParameters& parameters, const EdgeFlags* edges,
                                       const Image* diffuse, const LogOutput* log,
                                       LevelPulls& pulls)
{
    const int levels = LevelCount(normals, depth);
    // Without a matching base this becomes a full computation, which also fills pulls so that the
    // next draft can start from it.
    if (levels != depth.LevelCount() || depth.Width(0) != width || depth.Height(0) != height ||
        !CanDraftFrom(base, basePulls, width, height, levels))
        return Generate(normals, depth, width, height, parameters, edges, diffuse, log, &pulls);
    pulls.assign(static_cast<std::size_t>(levels), WorkingPlane());
    const int steps = parameters.steps;
    // Only the coarsest level needs clearing, as each finer one is completely written by Expand or
    // StartChange before it is relaxed.
    std::fill(depth.Level(levels - 1).begin(), depth.Level(levels - 1).end(), 0.0f);
    for (int level = levels - 1; level >= 0; --level)
    {
        const std::size_t at = static_cast<std::size_t>(level);
        // These levels are relaxed in full with all the steps, and their entry in pulls stays
        // empty, which CanDraftFrom accepts for them.
        if (!Drafted(depth, level))
        {
            if (level < levels - 1)
                Expand(depth.Level(level + 1).data(), depth.Width(level + 1),
                       depth.Height(level + 1), parameters.emphasis, depth.Level(level).data());
            Refine(normals, depth, steps, level, edges, parameters.respectEdges, nullptr);
            continue;
        }
        // The change alone, relaxed under the change of the pull, then added to the last
        // result. Drafted levels are never the coarsest: there is a level below to change.
        const int w = depth.Width(level), h = depth.Height(level);
        const bool cut = level == 0 && parameters.respectEdges && edges && edges->right &&
                         edges->lower && edges->width == w && edges->height == h;
        WorkingPlane keepRight, keepLower;
        WorkingPlane pull =
            LevelPull(normals[at], w, h, cut ? edges : nullptr, keepRight, keepLower);
        const WorkingPlane& lastPull = basePulls[at];
        WorkingPlane pullChange(pull.size());
        const long long count = static_cast<long long>(pull.size());
#pragma omp parallel for schedule(static) if (WorthThreads(count)) num_threads(ThreadsForPixels(count))
        for (long long k = 0; k < count; ++k)
            pullChange[static_cast<std::size_t>(k)] =
                pull[static_cast<std::size_t>(k)] - lastPull[static_cast<std::size_t>(k)];
        std::vector<float>& plane = depth.Level(level);
        // This needs the finished coarser level of both results, hence the loop from coarse to
        // fine. At this point the plane holds a difference, not a depth.
        StartChange(depth.Level(level + 1).data(), base.Level(level + 1).data(),
                    depth.Width(level + 1), depth.Height(level + 1), parameters.emphasis,
                    baseEmphasis, plane.data());
        const Relaxation relaxation{w, h, pullChange.data(), cut ? keepRight.data() : nullptr,
                                    cut ? keepLower.data() : nullptr};
        RunSteps(DraftSteps(steps), relaxation, plane, nullptr);
        const std::vector<float>& last = base.Level(level);
#pragma omp parallel for schedule(static) if (WorthThreads(count)) num_threads(ThreadsForPixels(count))
        for (long long k = 0; k < count; ++k)
            plane[static_cast<std::size_t>(k)] += last[static_cast<std::size_t>(k)];
        // The whole pull is kept, not its change, so this result can itself serve as the base of
        // another draft.
        pulls[at] = std::move(pull);
    }
    return DepthMapOf(depth, width, height, diffuse, parameters.fineGreys);
}

// Swapping with an empty vector gives up the storage, which clear() would keep. The sizes are
// added up first, while the vectors still have their capacity, to tell HeapPolicy how much was
// released.
void DepthGenerator::FreeCoarseLevels(NormalPyramid& normals, DepthPyramid& depth)
{
    std::size_t freed = 0;
    for (std::size_t level = 1; level < normals.size(); ++level)
    {
        freed += normals[level].capacity() * sizeof(Vector3D);
        std::vector<Vector3D>().swap(normals[level]);
    }
    for (int level = 1; level < depth.LevelCount(); ++level)
        freed += depth.Level(level).capacity() * sizeof(float);
    depth.KeepFinestLevelOnly();
    HeapPolicy::ReturnFreePages(freed);
}

// Relaxes one level in place, starting from the depths already in it. A level that is not ready is
// left as it is, and keptPull then stays untouched.
void DepthGenerator::Refine(const NormalPyramid& normals, DepthPyramid& depth, int steps, int level,
                            const EdgeFlags* edges, bool respectEdges, const LogOutput* log,
                            WorkingPlane* keptPull)
{
    if (!LevelReady(normals, depth, level))
        return;
    LogOutput::AppendTo(log, "Refining depth mip " + std::to_string(level) + "...");
    const int width = depth.Width(level), height = depth.Height(level);
    // Edges are drawn between full-resolution pixels, so they only cut level 0.
    const bool cut = level == 0 && respectEdges && edges && edges->right && edges->lower &&
                     edges->width == width && edges->height == height;
    WorkingPlane keepRight, keepLower;
    WorkingPlane pull = LevelPull(normals[static_cast<std::size_t>(level)], width, height,
                                  cut ? edges : nullptr, keepRight, keepLower);
    const Relaxation relaxation{width, height, pull.data(), cut ? keepRight.data() : nullptr,
                                cut ? keepLower.data() : nullptr};
    RunSteps(steps, relaxation, depth.Level(level), log);
    // Only after the steps, because the relaxation points into this plane while they run.
    if (keptPull)
        *keptPull = std::move(pull);
    LogOutput::AppendTo(log, "Depth refinement completed.");
}

// Runs Targets, CutAtEdges and TargetPull in the order they depend on each other. The keep planes
// are sized only when edges are given, so a caller may hand them to the relaxation only in that
// case.
WorkingPlane DepthGenerator::LevelPull(const std::vector<Vector3D>& normals, int width, int height,
                                       const EdgeFlags* edges, WorkingPlane& keepRight,
                                       WorkingPlane& keepLower)
{
    const std::size_t count = Row(height, width);
    // Every value is written by Targets (and CutAtEdges) before it is read.
    WorkingPlane horizontal(count), vertical(count);
    Targets(normals.data(), count, horizontal.data(), vertical.data());
    if (edges)
    {
        keepRight.resize(count);
        keepLower.resize(count);
        CutAtEdges(*edges, horizontal.data(), vertical.data(), keepRight.data(), keepLower.data());
    }
    // The pull takes the horizontal targets' place: one plane less at the largest level.
    TargetPull(horizontal.data(), vertical.data(), width, height, horizontal.data());
    return horizontal;
}

// Each pass reads one plane and writes the other, since a step must see only values of the step
// before. With zero steps no pass runs and the depth stays as it was.
void DepthGenerator::RunSteps(int steps, const Relaxation& relaxation, std::vector<float>& depth,
                              const LogOutput* log)
{
    // Passes go from the level to one spare plane and back, and the spare's result is
    // copied in only when the number of passes is odd.
    // The first pass writes every value of the spare.
    WorkingPlane spare(depth.size());
    float* source = depth.data();
    float* destination = spare.data();
    // Allocated once for all passes, with one share per thread; RelaxSteps must not run more
    // threads than counted here.
    std::vector<float> scratch(ScratchPerThread(relaxation.width) *
                               static_cast<std::size_t>(std::max(1, omp_get_max_threads())));
    for (int k = 0; k < steps;)
    {
        const int stages = std::min(MaxStagesPerPass, steps - k);
        RelaxSteps(relaxation, source, stages, scratch.data(), destination);
        // A pass covers several steps, so each step number is tested; testing only the first would
        // miss multiples of 50 that fall inside a pass.
        for (int done = k; done < k + stages; ++done)
            if (done % 50 == 0)
                LogOutput::AppendTo(log, "Finished refine step " + std::to_string(done) + " of " +
                                             std::to_string(steps) + ".");
        k += stages;
        std::swap(source, destination);
    }
    // After the last swap source points at the newest result. If a pass held 4 steps, 10 steps
    // would take passes of 4, 4 and 2, and the third would end in the spare.
    if (source != depth.data())
        std::copy(spare.begin(), spare.end(), depth.begin());
}

// Makes the relaxed level the starting guess of the next finer one, replacing its contents. Level
// 0 has no finer level, and a pair in which either level is not ready is left alone.
void DepthGenerator::Inflate(const NormalPyramid& normals, DepthPyramid& depth, int level,
                             float emphasis, const LogOutput* log)
{
    LogOutput::AppendTo(log, "Expanding depth mip...");
    if (level == 0 || !LevelReady(normals, depth, level) || !LevelReady(normals, depth, level - 1))
        return;
    Expand(depth.Level(level).data(), depth.Width(level), depth.Height(level), emphasis,
           depth.Level(level - 1).data());
    LogOutput::AppendTo(log, "Depth mip expansion finished.");
}

// Turns level 0 into greys. Without a scale the bounds are measured from the unmasked pixels and
// pixel (0, 0); with one its bounds are used, and depths outside them are clamped to black or
// white. The map comes back without an image when level 0 does not have the requested number of
// pixels.
DepthMap DepthGenerator::DepthMapOf(const DepthPyramid& depth, int width, int height,
                                    const Image* diffuse, bool fine, const DepthScale* scale)
{
    DepthMap map;
    const std::size_t count = Row(height, width);
    if (depth.LevelCount() == 0 || count == 0 || depth.Level(0).size() != count)
        return map;
    const float* level0 = depth.Level(0).data();
    // The row writer below keeps only a pointer into this vector, so it must live until the image
    // has been written.
    const std::vector<std::uint8_t> mask = DiffuseMaskBytes(diffuse, width, height);
    const std::uint8_t* diffuseAlpha = mask.empty() ? nullptr : mask.data();
    if (scale)
        map.statistics = scale->bounds;
    else
        DepthBounds(level0, diffuseAlpha, count, map.statistics.minimum, map.statistics.maximum);

    // Straight into the map's bytes, row by row: no plane of float greys at full size.
    const float lowest = map.statistics.minimum, range = map.statistics.Range();
    const float* kept = scale ? scale->fileGreys : nullptr;
    const float keptScale = scale ? scale->fileScale : 1;
    map.image = Image::Grey(width, height);
    // Each row depends only on its own index and on planes that are merely read, so the rows can
    // be produced in any order.
    auto rowOf = [=](int y, float* row)
    {
        const std::size_t at = Row(y, width);
        GreyRow(level0 + at, diffuseAlpha ? diffuseAlpha + at : nullptr, width, lowest, range,
                kept ? kept + at : nullptr, keptScale, row);
    };
    if (fine)
        map.image->WriteFineGreyRows(rowOf);
    else
        map.image->WriteGreyRows(rowOf);
    return map;
}

// Pairs frames and maps by index and ignores the surplus of the longer list. The joined bounds
// span all the frames: -2 to 3 and -1 to 5 give -2 to 5. One map without an image makes the whole
// result empty rather than leaving a hole.
DepthMap DepthGenerator::JoinDepthMaps(const std::vector<FrameRect>& frames,
                                       const std::vector<DepthMap>& maps, int width, int height)
{
    DepthMap joined;
    std::vector<Image::Part> parts;
    for (std::size_t i = 0; i < frames.size() && i < maps.size(); ++i)
    {
        if (!maps[i].image)
            return {};
        // The part only borrows the image, which still belongs to maps.
        parts.push_back({frames[i].x, frames[i].y, maps[i].image.get()});
        const DepthStatistics& s = maps[i].statistics;
        // The first frame sets the bounds outright, so the initial values of the statistics cannot
        // widen them.
        joined.statistics.minimum =
            i == 0 ? s.minimum : std::min(joined.statistics.minimum, s.minimum);
        joined.statistics.maximum =
            i == 0 ? s.maximum : std::max(joined.statistics.maximum, s.maximum);
    }
    if (parts.empty())
        return {};
    joined.image = Image::Joined(width, height, parts);
    return joined;
}

// Colour from the normal map, alpha from the red of the depth map. The shortcut needs both size
// and plane formats to match exactly; anything else is put together pixel by pixel.
std::unique_ptr<Image> DepthGenerator::ComposeNormalDepth(const Image* normal, const Image* depth,
                                                          int width, int height)
{
    // The usual case, both maps made at the working size: the normal map's colour plane
    // is shared and the depth map's grey plane is the alpha.
    if (normal && depth && !normal->IsEmpty() && !depth->IsEmpty() && normal->Width() == width &&
        normal->Height() == height && depth->Width() == width && depth->Height() == height &&
        normal->GetColourPlane().format() == QImage::Format_RGB888 &&
        depth->GetColourPlane().format() == QImage::Format_Grayscale8)
        return std::make_unique<Image>(normal->GetColourPlane(), depth->GetColourPlane());
    // Here either map may be missing or of another size: a missing normal map gives black, a
    // missing depth map an alpha of 0. Whatever alpha the normal map had is replaced.
    std::vector<Colour> pixels = PixelsAt(normal, width, height);
    const std::vector<float> red = RedAt(depth, width, height);
    const long long count = static_cast<long long>(pixels.size());
#pragma omp parallel for schedule(static) if (WorthThreads(count))                                 \
    num_threads(ThreadsForPixels(count))
    for (long long k = 0; k < count; ++k)
    {
        const std::size_t i = static_cast<std::size_t>(k);
        pixels[i].a = red[i];
    }
    auto image = std::make_unique<Image>(width, height);
    image->WritePixels(pixels.data());
    return image;
}
