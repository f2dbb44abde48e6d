#include "Inflation.h"

#include "ParallelWork.h"
#include "UninitialisedAllocator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// Each pixel p inside the silhouette satisfies (8 - n) u_p - (sum of its four neighbours)
// = f_p, where n counts the neighbours inside: a neighbour outside stands for the mirror
// value -u_p, which puts u = 0 on the pixel edge between them. Outside pixels hold 0, so
// the neighbour sum needs no test. The finest level's right-hand side is 4 everywhere
// inside; coarser levels carry restricted residuals.
//
// A level large enough for threads is worked on in bands of rows: each worker copies its
// band and the rows around it, runs the pass's sweeps on the copy and keeps its own rows.
// A sweep changes a row from its neighbours, so wrong values at the copy's edge travel
// one row per half sweep; the rows around a band outnumber the half sweeps, so its own
// rows come out exactly as a sweep over the whole level leaves them, with one wait for
// the workers per pass instead of one per half sweep.

namespace
{
template <typename T> using Plane = std::vector<T, UninitialisedAllocator<T>>;

struct Level
{
    int w = 0;
    int h = 0;
    std::size_t stride = 0;
    // Padded by a ring of outside pixels, so every neighbour can be read.
    Plane<float> u;
    Plane<float> f; // empty on the finest level: 4 inside
    // 1 / (8 - inside neighbours) inside, 0 outside: an update leaves outside pixels at 0.
    Plane<float> inverseDiagonal;
    Plane<std::uint8_t> in;
    // The next u of a banded pass; its padding stays 0.
    Plane<float> next;

    Level(int width, int height) : w(width), h(height), stride(static_cast<std::size_t>(width) + 2)
    {
    }
    std::size_t Size() const { return stride * (static_cast<std::size_t>(h) + 2); }
    std::size_t At(int x, int y) const
    {
        return static_cast<std::size_t>(y + 1) * stride + static_cast<std::size_t>(x + 1);
    }
    std::size_t Row(int y) const { return static_cast<std::size_t>(y + 1) * stride; }
    bool Threads() const { return WorthThreads(w, h); }
    bool Banded() const { return Threads() && ThreadsForRows(h) > 1; }
};

// Every plane of a level, in one parallel region: u 0, the inside flags (from the mask on
// the finest level, else from the finer level's: a coarse pixel is inside when at least
// two of its children are, so thin lines keep a coarse trace and stray pixels do not), the
// right-hand side (the children's summed), then the diagonal from the flags.
void Build(Level& level, const std::uint8_t* mask, const Level* fine)
{
    const std::size_t size = level.Size(), s = level.stride;
    level.u.resize(size);
    level.in.resize(size);
    level.inverseDiagonal.resize(size);
    if (fine)
        level.f.resize(size);
    if (level.Banded())
        level.next.resize(size);
    const bool fineIsFinest = fine && fine->f.empty();
    auto fineIn = [fine](int x, int y)
    { return x < fine->w && y < fine->h ? fine->in[fine->At(x, y)] : std::uint8_t(0); };
    auto fineRhs = [&](int x, int y)
    {
        if (!fineIn(x, y))
            return 0.0f;
        return fineIsFinest ? 4.0f : fine->f[fine->At(x, y)];
    };
#pragma omp parallel if (level.Threads())
    {
#pragma omp for schedule(static)
        for (int y = -1; y <= level.h; ++y)
        {
            const std::size_t row = level.Row(y);
            std::fill_n(level.u.begin() + static_cast<std::ptrdiff_t>(row), s, 0.0f);
            std::fill_n(level.inverseDiagonal.begin() + static_cast<std::ptrdiff_t>(row), s, 0.0f);
            std::fill_n(level.in.begin() + static_cast<std::ptrdiff_t>(row), s, std::uint8_t(0));
            if (!level.next.empty())
                std::fill_n(level.next.begin() + static_cast<std::ptrdiff_t>(row), s, 0.0f);
            if (fine)
                std::fill_n(level.f.begin() + static_cast<std::ptrdiff_t>(row), s, 0.0f);
            if (y < 0 || y == level.h)
                continue;
            std::uint8_t* in = level.in.data() + row + 1;
            for (int x = 0; x < level.w; ++x)
            {
                if (!fine)
                {
                    in[x] = mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(level.w) +
                                 static_cast<std::size_t>(x)]
                                ? 1
                                : 0;
                    continue;
                }
                const int count = fineIn(2 * x, 2 * y) + fineIn(2 * x + 1, 2 * y) +
                                  fineIn(2 * x, 2 * y + 1) + fineIn(2 * x + 1, 2 * y + 1);
                in[x] = count >= 2 ? 1 : 0;
                const float top = fineRhs(2 * x, 2 * y) + fineRhs(2 * x + 1, 2 * y);
                const float bottom = fineRhs(2 * x, 2 * y + 1) + fineRhs(2 * x + 1, 2 * y + 1);
                level.f[row + 1 + static_cast<std::size_t>(x)] = in[x] ? top + bottom : 0.0f;
            }
        }
#pragma omp for schedule(static)
        for (int y = 0; y < level.h; ++y)
        {
            const std::size_t row = level.At(0, y);
            const std::uint8_t* in = level.in.data();
            float* inverse = level.inverseDiagonal.data();
#pragma omp simd
            for (int x = 0; x < level.w; ++x)
            {
                const std::size_t i = row + static_cast<std::size_t>(x);
                const int inside = in[i - s] + in[i + s] + in[i - 1] + in[i + 1];
                inverse[i] = in[i] ? 1.0f / static_cast<float>(8 - inside) : 0.0f;
            }
        }
    }
}

inline float NeighbourSum(const float* u, std::ptrdiff_t i, std::ptrdiff_t s)
{
    float sum = u[i - s] + u[i + s];
    sum = sum + u[i - 1];
    return sum + u[i + 1];
}

// Where a pass works: the level's own planes, or a band's copy of some of its rows. `u`
// points at the first pixel of level row `first`; rows first - 1 and last hold values too.
struct Rows
{
    float* u;
    int first, last; // [first, last) are updated
};

// One half sweep over one row: the pixels with (x + y) % 2 == colour. They read only
// pixels of the other colour, so their order does not matter.
template <bool Finest> void SweepRow(const Level& level, float* uRow, int y, int colour)
{
    const std::ptrdiff_t s = static_cast<std::ptrdiff_t>(level.stride);
    const std::size_t row = level.Row(y);
    const float* f = Finest ? nullptr : level.f.data() + row;
    const float* inverse = level.inverseDiagonal.data() + row;
    const int parity = (y + colour) & 1;
#pragma omp simd
    for (int x = parity; x < level.w; x += 2)
    {
        const std::ptrdiff_t i = x + 1;
        const float rhs = Finest ? 4.0f : f[i];
        uRow[i] = (rhs + NeighbourSum(uRow, i, s)) * inverse[i];
    }
}

template <bool Finest> void Sweeps(const Level& level, const Rows& rows, int count)
{
    const std::size_t s = level.stride;
    for (int k = 0; k < count; ++k)
        for (int colour = 0; colour < 2; ++colour)
            for (int y = rows.first; y < rows.last; ++y)
                SweepRow<Finest>(level, rows.u + static_cast<std::size_t>(y - rows.first) * s, y,
                                 colour);
}

// The residual of row y into `out` (w values; 0 outside, and for a row past the end).
template <bool Finest> void ResidualRow(const Level& level, const float* uRow, int y, float* out)
{
    if (y >= level.h)
    {
        std::fill(out, out + level.w, 0.0f);
        return;
    }
    const std::ptrdiff_t s = static_cast<std::ptrdiff_t>(level.stride);
    const std::size_t row = level.Row(y);
    const float* f = Finest ? nullptr : level.f.data() + row;
    const std::uint8_t* in = level.in.data() + row;
#pragma omp simd
    for (int x = 0; x < level.w; ++x)
    {
        const std::ptrdiff_t i = x + 1;
        const int inside = in[i - s] + in[i + s] + in[i - 1] + in[i + 1];
        const float rhs = Finest ? 4.0f : f[i];
        const float r = (rhs + NeighbourSum(uRow, i, s)) - static_cast<float>(8 - inside) * uRow[i];
        // in is 0 or 1: the product is r or 0 exactly.
        out[x] = r * static_cast<float>(in[i]);
    }
}

// The fine residual summed over each coarse pixel's four children becomes the coarse
// right-hand side (the coarse pixel is twice as wide: the factor 4 of h squared), for
// coarse rows [from, to). The coarse u is left to the caller.
template <bool Finest>
void RestrictRows(const Level& fine, const Rows& rows, Level& coarse, int from, int to,
                  std::vector<float>& top, std::vector<float>& bottom)
{
    const std::size_t s = fine.stride;
    auto uRow = [&](int y) { return rows.u + static_cast<std::size_t>(y - rows.first) * s; };
    for (int y = from; y < to; ++y)
    {
        ResidualRow<Finest>(fine, uRow(2 * y), 2 * y, top.data());
        ResidualRow<Finest>(fine, 2 * y + 1 < fine.h ? uRow(2 * y + 1) : nullptr, 2 * y + 1,
                            bottom.data());
        const std::size_t row = coarse.At(0, y);
        const float* t = top.data();
        const float* b = bottom.data();
        float* f = coarse.f.data() + row;
        const std::uint8_t* in = coarse.in.data() + row;
#pragma omp simd
        for (int x = 0; x < coarse.w; ++x)
        {
            const std::size_t fx = 2 * static_cast<std::size_t>(x);
            const float sum = (t[fx] + t[fx + 1]) + (b[fx] + b[fx + 1]);
            f[x] = sum * static_cast<float>(in[x]);
        }
    }
}

// How a pass starts from the level's u.
enum class Start
{
    Keep,
    Zero,        // u starts at 0 (a correction, solved for)
    Interpolate, // u becomes the coarse level's solution, interpolated
    Correct,     // u gains the coarse level's correction, interpolated
};

// Bilinear from the coarse level for fine row y, separably: 3/4 of the nearer coarse row
// or column and 1/4 of the farther, so 9/16 of the parent, 3/16 of each side parent,
// 1/16 diagonal.
void ProlongRow(const Level& coarse, const Level& fine, int y, bool add, float* uRow, float* blend)
{
    const std::uint8_t* in = fine.in.data() + fine.Row(y);
    const float* c = coarse.u.data();
    const std::size_t padded = static_cast<std::size_t>(coarse.w) + 2;
    const int cy = y >> 1;
    const int ny = cy + ((y & 1) ? 1 : -1);
    const float* near = c + coarse.At(-1, cy);
    const float* far = c + coarse.At(-1, ny);
#pragma omp simd
    for (std::size_t k = 0; k < padded; ++k)
        blend[k] = 3.0f * near[k] + far[k];
    // Even columns lean on the coarse column to their left, odd ones on the right;
    // blend[k] is coarse column k - 1.
    for (int side = -1; side <= 1; side += 2)
    {
#pragma omp simd
        for (int x = side < 0 ? 0 : 1; x < fine.w; x += 2)
        {
            const std::size_t k = static_cast<std::size_t>(x >> 1) + 1;
            const float t = (3.0f * blend[k] + blend[k + side]) * 0.0625f;
            const std::size_t i = static_cast<std::size_t>(x) + 1;
            // in is 0 or 1: the product is t or 0 exactly.
            const float v = t * static_cast<float>(in[i]);
            uRow[i] = add ? uRow[i] + v : v;
        }
    }
}

// The rows [a, b) of the level through `rows`, then the pass's sweeps, then, with a
// coarser level to restrict to, the residual of coarse rows [from, to) into it.
template <bool Finest>
void RunPass(const Level& level, const Level* coarse, Start start, const Rows& rows, int a, int b,
             int sweeps, Level* restrictTo, int from, int to, std::vector<float>& scratch)
{
    const std::size_t s = level.stride;
    if (start == Start::Interpolate || start == Start::Correct)
        for (int y = std::max(a, 0); y < std::min(b, level.h); ++y)
            ProlongRow(*coarse, level, y, start == Start::Correct,
                       rows.u + static_cast<std::ptrdiff_t>(y - rows.first) *
                                    static_cast<std::ptrdiff_t>(s),
                       scratch.data());
    Sweeps<Finest>(level, rows, sweeps);
    if (!restrictTo)
        return;
    std::vector<float> top(static_cast<std::size_t>(restrictTo->w) * 2 + 2), bottom(top.size());
    RestrictRows<Finest>(level, rows, *restrictTo, from, to, top, bottom);
}

// One pass over a level: start, sweeps, and the residual restricted to `restrictTo`.
template <bool Finest>
void Pass(Level& level, const Level* coarse, Start start, int sweeps, Level* restrictTo)
{
    const int workers =
        level.Threads() ? std::min(ThreadsForRows(level.h), omp_get_max_threads()) : 1;
    const std::size_t s = level.stride;
    if (workers <= 1)
    {
        std::vector<float> scratch(coarse ? static_cast<std::size_t>(coarse->w) + 2 : 0);
        if (start == Start::Zero)
            std::fill(level.u.begin(), level.u.end(), 0.0f);
        const Rows rows{level.u.data() + level.Row(0), 0, level.h};
        RunPass<Finest>(level, coarse, start, rows, 0, level.h, sweeps, restrictTo, 0,
                        restrictTo ? restrictTo->h : 0, scratch);
    }
    else
    {
        // Each band starts on an even row, so its coarse rows are its own.
        const int halo = 2 * sweeps + (restrictTo ? 1 : 0) + 1;
        if (level.next.size() != level.u.size())
            level.next.assign(level.u.size(), 0.0f);
#pragma omp parallel num_threads(workers)
        {
            std::vector<float> copy;
            std::vector<float> scratch(coarse ? static_cast<std::size_t>(coarse->w) + 2 : 0);
#pragma omp for schedule(static)
            for (int band = 0; band < workers; ++band)
            {
                const int y0 = (band * level.h / workers) & ~1;
                const int y1 =
                    band + 1 == workers ? level.h : ((band + 1) * level.h / workers) & ~1;
                const int first = std::max(0, y0 - halo), last = std::min(level.h, y1 + halo);
                // The rows just outside [first, last) too: the padding, or level rows
                // whose staleness the halo absorbs.
                copy.assign(static_cast<std::size_t>(last - first + 2) * s, 0.0f);
                if (start != Start::Zero)
                    std::copy(level.u.begin() + static_cast<std::ptrdiff_t>(level.Row(first - 1)),
                              level.u.begin() + static_cast<std::ptrdiff_t>(level.Row(last + 1)),
                              copy.begin());
                const Rows rows{copy.data() + s, first, last};
                RunPass<Finest>(
                    level, coarse, start, rows, first - 1, last + 1, sweeps, restrictTo, y0 / 2,
                    band + 1 == workers ? (restrictTo ? restrictTo->h : 0) : y1 / 2, scratch);
                std::copy(copy.begin() + static_cast<std::ptrdiff_t>((y0 - first + 1) * s),
                          copy.begin() + static_cast<std::ptrdiff_t>((y1 - first + 1) * s),
                          level.next.begin() + static_cast<std::ptrdiff_t>(level.Row(y0)));
            }
        }
        level.u.swap(level.next);
    }
}

void RunPass(Level& level, bool finest, const Level* coarse, Start start, int sweeps,
             Level* restrictTo)
{
    if (finest)
        Pass<true>(level, coarse, start, sweeps, restrictTo);
    else
        Pass<false>(level, coarse, start, sweeps, restrictTo);
}

// A V-cycle on level l, which starts as `start` from the level below it.
void VCycle(std::vector<Level>& levels, std::size_t l, Start start)
{
    Level& level = levels[l];
    const bool finest = l == 0;
    const Level* coarser = l + 1 < levels.size() ? &levels[l + 1] : nullptr;
    if (!coarser)
    {
        RunPass(level, finest, nullptr, start, Inflation::CoarsestSweeps, nullptr);
        return;
    }
    RunPass(level, finest, coarser, start, Inflation::PreSweeps, &levels[l + 1]);
    // The coarser level solves for the correction, from 0.
    VCycle(levels, l + 1, Start::Zero);
    RunPass(level, finest, coarser, Start::Correct, Inflation::PostSweeps, nullptr);
}
} // namespace

namespace
{
// u on the finest level, or weight * sqrt(u), into `out` (unpadded).
void Solved(const std::uint8_t* mask, int width, int height, float* out, bool root, float weight)
{
    if (width <= 0 || height <= 0)
        return;
    std::vector<Level> levels;
    levels.emplace_back(width, height);
    Build(levels.front(), mask, nullptr);
    while (levels.back().w > Inflation::CoarsestSide && levels.back().h > Inflation::CoarsestSide)
    {
        Level coarse((levels.back().w + 1) / 2, (levels.back().h + 1) / 2);
        Build(coarse, nullptr, &levels.back());
        levels.push_back(std::move(coarse));
    }

    // Full multigrid: solve the coarsest level, then on each finer one start from the
    // coarser solution and correct it with V-cycles.
    const std::size_t coarsest = levels.size() - 1;
    RunPass(levels[coarsest], coarsest == 0, nullptr, Start::Keep, Inflation::CoarsestSweeps,
            nullptr);
    for (std::size_t l = coarsest; l-- > 0;)
    {
        const int cycles = Inflation::CyclesPerLevel + (l == 0 ? Inflation::FinestExtraCycles : 0);
        for (int c = 0; c < cycles; ++c)
            VCycle(levels, l, c == 0 ? Start::Interpolate : Start::Keep);
    }

    const Level& finest = levels.front();
#pragma omp parallel for schedule(static) if (finest.Threads())
    for (int y = 0; y < height; ++y)
    {
        const float* u = finest.u.data() + finest.At(0, y);
        float* o = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        if (!root)
        {
            std::copy(u, u + width, o);
            continue;
        }
#pragma omp simd
        for (int x = 0; x < width; ++x)
            o[x] = weight * std::sqrt(std::max(u[x], 0.0f));
    }
}
} // namespace

void Inflation::Solve(const std::uint8_t* mask, int width, int height, float* solution)
{
    Solved(mask, width, height, solution, false, 1.0f);
}

void Inflation::Inflate(const std::uint8_t* mask, int width, int height, float* heights,
                        float weight)
{
    Solved(mask, width, height, heights, true, weight);
}
