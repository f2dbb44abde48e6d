/*
 * Turns a picture into surface maps in plain scalar steps. The channels become integers, the
 * silhouette marks which pixels belong to the shape, and almost everything after that takes this
 * inside mask and leaves outside pixels at zero or flat. Height adds up an inflated body from a
 * multigrid solver, a rim from edge distances and fine detail from a masked blur; normals are then
 * differences of that height, and a second set can be blended over them. Gloss shares the
 * luminance and blur helpers. Planes are row by row, indexed x + y * width, and must match the
 * mask in size.
 */
#include "ReferencePicture.h"

#include "Inflation.h"
#include "MaskedBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
int Byte(float value)
{
    // Rounds to nearest, since a channel scaled back by 255 can land just under its whole number
    // and a plain cast would lose one.
    return static_cast<int>(std::lround(value * 255.0f));
}

float Luminance(int r, int g, int b)
{
    // Red and green are added first, then blue, then the scaling. Float sums depend on grouping,
    // so rearranging this can change the last bits.
    const float l = 0.2126f * static_cast<float>(r) + 0.7152f * static_cast<float>(g);
    return (l + 0.0722f * static_cast<float>(b)) * (1.0f / 255.0f);
}

// One level of the solver: values and flags with 0 read outside the grid.
struct Grid
{
    int w, h;
    // u has to stay declared before f and in, because the constructor sizes both from u.size() and
    // members initialise in declaration order.
    std::vector<float> u, f;
    std::vector<int> in;
    Grid(int width, int height)
        : w(width), h(height), u(static_cast<std::size_t>(width) * height, 0.0f), f(u.size(), 0.0f),
          in(u.size(), 0)
    {
    }
    bool Within(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(x + y * w); }
    float U(int x, int y) const { return Within(x, y) ? u[Index(x, y)] : 0.0f; }
    int In(int x, int y) const { return Within(x, y) ? in[Index(x, y)] : 0; }
    float Sum(int x, int y) const
    {
        float sum = U(x, y - 1) + U(x, y + 1);
        sum = sum + U(x - 1, y);
        return sum + U(x + 1, y);
    }
    // Sweeps and Residual use 8 minus this count as the weight of the centre cell. With four
    // inside neighbours it is 4, the usual five-point stencil. Each outside neighbour adds 1, as
    // if it held -u, which puts the zero level on the shared cell edge rather than at the outside
    // cell's centre. A lone pixel solves 8u = 4, so u = 0.5.
    int InsideNeighbours(int x, int y) const
    {
        return In(x, y - 1) + In(x, y + 1) + In(x - 1, y) + In(x + 1, y);
    }
};

float Rhs(const Grid& g, bool finest, int x, int y)
{
    // The finest grid has the constant source 4 and its f is not read. With that source a disc of
    // radius R solves to about R² - r², whose square root is a hemisphere.
    return finest ? 4.0f : g.f[g.Index(x, y)];
}

// Gauss-Seidel in checkerboard order. A cell's four neighbours all have the other colour, so the
// visiting order within one colour cannot affect the result, while the second colour sees the
// first one's new values.
void Sweeps(Grid& g, bool finest, int count)
{
    for (int k = 0; k < count; ++k)
        for (int colour = 0; colour < 2; ++colour)
            for (int y = 0; y < g.h; ++y)
                for (int x = 0; x < g.w; ++x)
                {
                    if ((x + y) % 2 != colour || !g.In(x, y))
                        continue;
                    const float inverse = 1.0f / static_cast<float>(8 - g.InsideNeighbours(x, y));
                    g.u[g.Index(x, y)] = (Rhs(g, finest, x, y) + g.Sum(x, y)) * inverse;
                }
}

float Residual(const Grid& g, bool finest, int x, int y)
{
    // Cells off the grid or outside the shape give 0, so VCycle can sum 2x2 blocks that hang over
    // an odd edge.
    if (!g.Within(x, y) || !g.In(x, y))
        return 0.0f;
    return (Rhs(g, finest, x, y) + g.Sum(x, y)) -
           static_cast<float>(8 - g.InsideNeighbours(x, y)) * g.U(x, y);
}

// Bilinear interpolation from coarse to fine. With add it applies a correction to u; without it,
// it overwrites u with a starting guess and clears the outside cells.
void Prolong(const Grid& coarse, Grid& fine, bool add)
{
    for (int y = 0; y < fine.h; ++y)
        for (int x = 0; x < fine.w; ++x)
        {
            float& u = fine.u[fine.Index(x, y)];
            if (!fine.In(x, y))
            {
                if (!add)
                    u = 0.0f;
                continue;
            }
            const int cx = x / 2, cy = y / 2;
            // Picks the coarse neighbour on the side the fine cell leans to: x = 5 lies in coarse
            // cell 2 and leans to 3, x = 4 leans to 1. At a border this may be off the grid, where
            // U gives 0.
            const int nx = cx + (x % 2 ? 1 : -1), ny = cy + (y % 2 ? 1 : -1);
            const float a = 3.0f * coarse.U(cx, cy) + coarse.U(cx, ny);
            const float b = 3.0f * coarse.U(nx, cy) + coarse.U(nx, ny);
            // The nested 3:1 weights come to 9, 3, 3 and 1 sixteenths.
            const float t = (3.0f * a + b) * 0.0625f;
            u = add ? u + t : t;
        }
}

// Improves u on level l: smooth, solve for the remaining error one level down, add it back, smooth
// again. It overwrites f and u of every coarser level, so their earlier solutions must already
// have been used.
void VCycle(std::vector<Grid>& grids, std::size_t l)
{
    const bool finest = l == 0;
    if (l + 1 == grids.size())
    {
        Sweeps(grids[l], finest, Inflation::CoarsestSweeps);
        return;
    }
    Sweeps(grids[l], finest, Inflation::PreSweeps);
    Grid& coarse = grids[l + 1];
    for (int y = 0; y < coarse.h; ++y)
        for (int x = 0; x < coarse.w; ++x)
        {
            const Grid& g = grids[l];
            const float top =
                Residual(g, finest, 2 * x, 2 * y) + Residual(g, finest, 2 * x + 1, 2 * y);
            const float bottom =
                Residual(g, finest, 2 * x, 2 * y + 1) + Residual(g, finest, 2 * x + 1, 2 * y + 1);
            // The residuals are summed, not averaged: the cell spacing doubles, so the unscaled
            // stencil needs four times the mean.
            coarse.f[coarse.Index(x, y)] = coarse.In(x, y) ? top + bottom : 0.0f;
            // The coarse unknown is now an error, not a height, so it starts from 0.
            coarse.u[coarse.Index(x, y)] = 0.0f;
        }
    VCycle(grids, l + 1);
    Prolong(grids[l + 1], grids[l], true);
    Sweeps(grids[l], finest, Inflation::PostSweeps);
}

// Three box passes along one line of n values at `stride`, sums in double in line order.
void BoxPasses(std::vector<float>& plane, std::size_t start, std::size_t stride, int n, int r)
{
    const double norm = 1.0 / (2 * r + 1);
    for (int pass = 0; pass < MaskedBlur::Passes; ++pass)
    {
        // Each pass reads from a copy, because the running sum still needs old values at positions
        // already written.
        std::vector<float> in(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            in[static_cast<std::size_t>(i)] = plane[start + static_cast<std::size_t>(i) * stride];
        double sum = 0;
        for (int j = 0; j <= r && j < n; ++j)
            sum += in[static_cast<std::size_t>(j)];
        for (int i = 0; i < n; ++i)
        {
            plane[start + static_cast<std::size_t>(i) * stride] = static_cast<float>(sum * norm);
            // Slides the window from i - r .. i + r to the next pixel, skipping whatever lies off
            // the line.
            if (i + r + 1 < n)
                sum += in[static_cast<std::size_t>(i + r + 1)];
            if (i - r >= 0)
                sum -= in[static_cast<std::size_t>(i - r)];
        }
    }
}

// Maps 0 at the rim to 1 at full bevel width. t must be within 0 to 1 or the roots fail. At t =
// 0.5 Round gives about 0.87, Sharp about 0.13 and the straight slope 0.5.
float Profile(BevelProfile profile, float t)
{
    if (profile == BevelProfile::Round)
        return std::sqrt(t * (2.0f - t));
    if (profile == BevelProfile::Sharp)
        return 1.0f - std::sqrt(1.0f - t * t);
    return t;
}
} // namespace

ReferencePicture ReadReferencePicture(const Image& image)
{
    ReferencePicture p;
    p.width = image.Width();
    p.height = image.Height();
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const Colour c = image.GetPixel(x, y);
            p.red.push_back(Byte(c.r));
            p.green.push_back(Byte(c.g));
            p.blue.push_back(Byte(c.b));
            p.alpha.push_back(Byte(c.a));
        }
    return p;
}

std::vector<std::uint8_t> ReferenceSilhouette(const ReferencePicture& p,
                                              const PictureHeightSettings& s)
{
    std::vector<std::uint8_t> inside(p.red.size());
    for (std::size_t i = 0; i < inside.size(); ++i)
    {
        bool in = p.alpha[i] > 0;
        if (in && s.useColourKey)
        {
            // A pixel is keyed out only if all three channels are within the tolerance, ends
            // included: key 200 with tolerance 10 matches 190 to 210.
            const bool keyed = std::abs(p.red[i] - s.key[0]) <= s.keyTolerance &&
                               std::abs(p.green[i] - s.key[1]) <= s.keyTolerance &&
                               std::abs(p.blue[i] - s.key[2]) <= s.keyTolerance;
            in = !keyed;
        }
        inside[i] = in ? 1 : 0;
    }
    return inside;
}

// Full multigrid: build the levels downwards, solve the smallest, then climb, using each solution
// as the next finer level's first guess before its V-cycles.
std::vector<float> ReferenceInflationSolution(const std::vector<std::uint8_t>& inside, int w, int h)
{
    std::vector<Grid> grids;
    grids.emplace_back(w, h);
    for (std::size_t i = 0; i < inside.size(); ++i)
        grids[0].in[i] = inside[i] ? 1 : 0;
    // Halving stops as soon as either side is small enough. Sizes round up, so a width of 5
    // becomes 3 and the last column is kept.
    while (grids.back().w > Inflation::CoarsestSide && grids.back().h > Inflation::CoarsestSide)
    {
        const Grid& fine = grids.back();
        Grid coarse((fine.w + 1) / 2, (fine.h + 1) / 2);
        const bool fineIsFinest = grids.size() == 1;
        for (int y = 0; y < coarse.h; ++y)
            for (int x = 0; x < coarse.w; ++x)
            {
                const int count = fine.In(2 * x, 2 * y) + fine.In(2 * x + 1, 2 * y) +
                                  fine.In(2 * x, 2 * y + 1) + fine.In(2 * x + 1, 2 * y + 1);
                // A coarse cell is inside when at least two of its four fine cells are.
                coarse.in[coarse.Index(x, y)] = count >= 2 ? 1 : 0;
            }
        auto rhs = [&](int x, int y)
        {
            if (!fine.In(x, y))
                return 0.0f;
            // Summing the source itself gives each coarse level its own full problem, needed for
            // the first guess: 16 on the second level where all four cells are inside.
            return fineIsFinest ? 4.0f : fine.f[fine.Index(x, y)];
        };
        for (int y = 0; y < coarse.h; ++y)
            for (int x = 0; x < coarse.w; ++x)
            {
                const float top = rhs(2 * x, 2 * y) + rhs(2 * x + 1, 2 * y);
                const float bottom = rhs(2 * x, 2 * y + 1) + rhs(2 * x + 1, 2 * y + 1);
                coarse.f[coarse.Index(x, y)] = coarse.In(x, y) ? top + bottom : 0.0f;
            }
        // This may reallocate the vector and invalidate fine, so it must come last in the loop
        // body.
        grids.push_back(std::move(coarse));
    }
    const std::size_t coarsest = grids.size() - 1;
    Sweeps(grids[coarsest], coarsest == 0, Inflation::CoarsestSweeps);
    // The decrement inside the test lets an unsigned index reach level 0 and stop. With a single
    // grid the loop does not run and the sweeps above are the whole solution.
    for (std::size_t l = coarsest; l-- > 0;)
    {
        Prolong(grids[l + 1], grids[l], false);
        const int cycles = Inflation::CyclesPerLevel + (l == 0 ? Inflation::FinestExtraCycles : 0);
        for (int c = 0; c < cycles; ++c)
            VCycle(grids, l);
    }
    return grids[0].u;
}

std::vector<std::int32_t> ReferenceSquaredDistances(const std::vector<std::uint8_t>& inside, int w,
                                                    int h)
{
    // Everything beyond the picture counts as outside, so the search below always ends, even for a
    // fully inside mask.
    auto outside = [&](int x, int y)
    { return x < 0 || y < 0 || x >= w || y >= h || !inside[static_cast<std::size_t>(x + y * w)]; };
    std::vector<std::int32_t> squared(inside.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (outside(x, y))
                continue;
            // Rings of growing Chebyshev radius; past sqrt(best) none can be nearer.
            std::int32_t best = -1;
            // A ring's corner can be farther than the next ring's side: a hit at (3, 3) gives 18,
            // so ring 4 is still searched and may yield 16. The product is 64-bit to avoid
            // overflow.
            for (int r = 1; best < 0 || static_cast<std::int64_t>(r) * r <= best; ++r)
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx)
                    {
                        if (std::max(std::abs(dx), std::abs(dy)) != r || !outside(x + dx, y + dy))
                            continue;
                        const std::int32_t d = dx * dx + dy * dy;
                        if (best < 0 || d < best)
                            best = d;
                    }
            squared[static_cast<std::size_t>(x + y * w)] = best;
        }
    return squared;
}

// Averages inside pixels only: masked values and the mask itself get the same blur, and their
// quotient removes the pull of outside pixels and picture edges.
std::vector<float> ReferenceBlur(const std::vector<float>& values,
                                 const std::vector<std::uint8_t>& inside, int w, int h, int radius)
{
    std::vector<float> out(values.size(), 0.0f);
    if (radius == 0)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            out[i] = inside[i] ? values[i] : 0.0f;
        return out;
    }
    std::vector<float> sums(values.size()), weights(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        sums[i] = inside[i] ? values[i] : 0.0f;
        weights[i] = inside[i] ? 1.0f : 0.0f;
    }
    const std::size_t width = static_cast<std::size_t>(w);
    for (int y = 0; y < h; ++y)
    {
        BoxPasses(sums, static_cast<std::size_t>(y) * width, 1, w, radius);
        BoxPasses(weights, static_cast<std::size_t>(y) * width, 1, w, radius);
    }
    for (int x = 0; x < w; ++x)
    {
        BoxPasses(sums, static_cast<std::size_t>(x), width, h, radius);
        BoxPasses(weights, static_cast<std::size_t>(x), width, h, radius);
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        out[i] = inside[i] ? sums[i] / weights[i] : 0.0f;
    return out;
}

std::vector<float> ReferenceHeight(const ReferencePicture& p,
                                   const std::vector<std::uint8_t>& inside,
                                   const PictureHeightSettings& s, bool detailOnly)
{
    const int w = p.width, h = p.height;
    std::vector<float> height(inside.size(), 0.0f);
    if (!detailOnly && s.shape != 0)
    {
        const std::vector<float> u = ReferenceInflationSolution(inside, w, h);
        // Clamping keeps a slightly negative solver value from becoming NaN under the root.
        for (std::size_t i = 0; i < u.size(); ++i)
            height[i] = height[i] + s.shape * std::sqrt(std::max(u[i], 0.0f));
    }
    if (!detailOnly && s.bevel != 0 && s.bevelWidth > 0)
    {
        const std::vector<std::int32_t> squared = ReferenceSquaredDistances(inside, w, h);
        for (std::size_t i = 0; i < squared.size(); ++i)
        {
            float rim = 0.0f;
            if (inside[i])
            {
                // Distances run between pixel centres, so half a pixel is taken off to measure
                // from the silhouette's edge. A rim pixel has squared distance 1, hence 0.5; with
                // width 4, t is 0.125 and a straight bevel rises 0.5. Past the full width the rim
                // stays level.
                const float distance = std::sqrt(static_cast<float>(squared[i])) - 0.5f;
                const float t = std::min(1.0f, std::max(0.0f, distance * (1.0f / s.bevelWidth)));
                rim = s.bevelWidth * Profile(s.bevelProfile, t);
            }
            height[i] = height[i] + s.bevel * rim;
        }
    }
    if (s.detail != 0 && s.detailRadius > 0)
    {
        std::vector<float> value(inside.size());
        for (std::size_t i = 0; i < value.size(); ++i)
        {
            switch (s.detailChannel)
            {
            case DetailChannel::Red:
                value[i] = static_cast<float>(p.red[i]) * (1.0f / 255.0f);
                break;
            case DetailChannel::Green:
                value[i] = static_cast<float>(p.green[i]) * (1.0f / 255.0f);
                break;
            case DetailChannel::Blue:
                value[i] = static_cast<float>(p.blue[i]) * (1.0f / 255.0f);
                break;
            default:
                value[i] = Luminance(p.red[i], p.green[i], p.blue[i]);
            }
        }
        const std::vector<float> blurred = ReferenceBlur(value, inside, w, h, s.detailRadius);
        // Detail is what the blur removed, scaled with its radius. With detail 0.5 and radius 4
        // the scale is 2, so a pixel 0.25 above its surroundings rises by 0.5.
        float scale = s.detail * static_cast<float>(s.detailRadius);
        if (s.detailInvert)
            scale = -scale;
        for (std::size_t i = 0; i < value.size(); ++i)
        {
            const float bump = inside[i] ? value[i] - blurred[i] : 0.0f;
            height[i] = height[i] + scale * bump;
        }
    }
    return height;
}

std::vector<Vector3D> ReferenceNormalsFromHeight(const std::vector<float>& heights,
                                                 const std::vector<std::uint8_t>& inside, int w,
                                                 int h, float strength)
{
    // Coordinates are clamped, so at a border the pixel itself stands in for the missing neighbour
    // and the slope is half the one-sided step.
    auto at = [&](int x, int y)
    {
        x = std::min(std::max(x, 0), w - 1);
        y = std::min(std::max(y, 0), h - 1);
        return heights[static_cast<std::size_t>(x + y * w)];
    };
    std::vector<Vector3D> normals(heights.size(), Vector3D(0, 0, 1));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (!inside[static_cast<std::size_t>(x + y * w)])
                continue;
            const float gx = (at(x + 1, y) - at(x - 1, y)) * 0.5f;
            // Rows run downwards, so this takes the row above minus the one below, making y point
            // up in the normal.
            const float gy = (at(x, y - 1) - at(x, y + 1)) * 0.5f;
            const float nx = -strength * gx, ny = -strength * gy;
            const float inverse = 1.0f / std::sqrt(nx * nx + ny * ny + 1.0f);
            normals[static_cast<std::size_t>(x + y * w)] =
                Vector3D(nx * inverse, ny * inverse, inverse);
        }
    return normals;
}

// Reoriented normal blending: detail is turned from the flat direction onto the base. A flat
// detail returns the base, and a flat base returns the detail. detail needs at least as many
// entries as base.
void ReferenceBlendDetail(const std::vector<Vector3D>& detail, std::vector<Vector3D>& base)
{
    for (std::size_t i = 0; i < base.size(); ++i)
    {
        const Vector3D b = base[i], d = detail[i];
        const float tz = b.z + 1.0f;
        // A base pointing straight away has tz = 0 and cannot be divided by, so it is left alone.
        // The negated test also catches NaN.
        if (!(tz > 1e-4f))
            continue;
        const float ux = -d.x, uy = -d.y, uz = d.z;
        const float dot = (b.x * ux + b.y * uy) + tz * uz;
        const float scale = dot / tz;
        const float rx = b.x * scale - ux, ry = b.y * scale - uy, rz = tz * scale - uz;
        const float length = std::sqrt(rx * rx + ry * ry + rz * rz);
        if (!(length > 1e-6f))
            continue;
        base[i] = Vector3D(rx / length, ry / length, rz / length);
    }
}

std::vector<float> ReferenceSpecular(const ReferencePicture& p,
                                     const std::vector<std::uint8_t>& inside,
                                     const PictureSpecularSettings& s)
{
    std::vector<float> gloss(inside.size());
    for (std::size_t i = 0; i < gloss.size(); ++i)
    {
        const float l = Luminance(p.red[i], p.green[i], p.blue[i]);
        const float v = s.invert ? 1.0f - l : l;
        // Inversion comes before the threshold, and clamping before the blur. Luminance 0.6 with
        // threshold 0.5 and contrast 4 gives 0.4.
        gloss[i] = std::min(1.0f, std::max(0.0f, (v - s.threshold) * s.contrast));
    }
    return ReferenceBlur(gloss, inside, p.width, p.height, s.blur);
}
