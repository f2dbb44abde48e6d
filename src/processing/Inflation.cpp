#include "Inflation.h"

#include "ParallelWork.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// Each pixel p inside the silhouette satisfies (8 - n) u_p - (sum of its four neighbours)
// = f_p, where n counts the neighbours inside: a neighbour outside stands for the mirror
// value -u_p, which puts u = 0 on the pixel edge between them. Outside pixels hold 0, so
// the neighbour sum needs no test. The finest level's right-hand side is 4 everywhere
// inside; coarser levels carry restricted residuals.

namespace
{
struct Level
{
    int w = 0;
    int h = 0;
    std::size_t stride = 0;
    // Padded by a ring of outside pixels, so every neighbour can be read.
    std::vector<float> u;
    std::vector<float> f; // empty on the finest level: 4 inside
    // 1 / (8 - inside neighbours) inside, 0 outside: an update leaves outside pixels at 0.
    std::vector<float> inverseDiagonal;
    std::vector<std::uint8_t> in;

    Level(int width, int height)
        : w(width), h(height), stride(static_cast<std::size_t>(width) + 2),
          u(stride * (static_cast<std::size_t>(height) + 2), 0.0f), in(u.size(), 0)
    {
    }
    std::size_t At(int x, int y) const
    {
        return static_cast<std::size_t>(y + 1) * stride + static_cast<std::size_t>(x + 1);
    }
    bool Threads() const { return WorthThreads(w, h); }

    // Once `in` is set.
    void MakeDiagonal()
    {
        inverseDiagonal.assign(u.size(), 0.0f);
#pragma omp parallel for schedule(static) if (Threads())
        for (int y = 0; y < h; ++y)
        {
            const std::size_t row = At(0, y);
#pragma omp simd
            for (int x = 0; x < w; ++x)
            {
                const std::size_t i = row + static_cast<std::size_t>(x);
                const int inside = in[i - stride] + in[i + stride] + in[i - 1] + in[i + 1];
                inverseDiagonal[i] = in[i] ? 1.0f / static_cast<float>(8 - inside) : 0.0f;
            }
        }
    }
};

inline float NeighbourSum(const float* u, std::size_t i, std::size_t s)
{
    float sum = u[i - s] + u[i + s];
    sum = sum + u[i - 1];
    return sum + u[i + 1];
}

// One half sweep: the pixels with (x + y) % 2 == colour. They read only pixels of the
// other colour, so the order within the pass does not matter; the others are rewritten
// with their own values.
template <bool Finest> void HalfSweep(Level& level, int colour)
{
    float* u = level.u.data();
    const float* f = level.f.data();
    const float* inverse = level.inverseDiagonal.data();
    const std::size_t s = level.stride;
#pragma omp parallel for schedule(static) if (level.Threads())
    for (int y = 0; y < level.h; ++y)
    {
        const std::size_t row = level.At(0, y);
        const int parity = (y + colour) & 1;
#pragma omp simd
        for (int x = parity; x < level.w; x += 2)
        {
            const std::size_t i = row + static_cast<std::size_t>(x);
            const float rhs = Finest ? 4.0f : f[i];
            u[i] = (rhs + NeighbourSum(u, i, s)) * inverse[i];
        }
    }
}

void Sweeps(Level& level, bool finest, int count)
{
    for (int k = 0; k < count; ++k)
        for (int colour = 0; colour < 2; ++colour)
        {
            if (finest)
                HalfSweep<true>(level, colour);
            else
                HalfSweep<false>(level, colour);
        }
}

// The residual of one row into `out` (w values; 0 outside, and for a row past the end).
template <bool Finest> void ResidualRow(const Level& level, int y, float* out)
{
    if (y >= level.h)
    {
        std::fill(out, out + level.w, 0.0f);
        return;
    }
    const float* u = level.u.data();
    const float* f = level.f.data();
    const std::uint8_t* in = level.in.data();
    const std::size_t s = level.stride;
    const std::size_t row = level.At(0, y);
#pragma omp simd
    for (int x = 0; x < level.w; ++x)
    {
        const std::size_t i = row + static_cast<std::size_t>(x);
        const int inside = in[i - s] + in[i + s] + in[i - 1] + in[i + 1];
        const float rhs = Finest ? 4.0f : f[i];
        const float r = (rhs + NeighbourSum(u, i, s)) - static_cast<float>(8 - inside) * u[i];
        // in is 0 or 1: the product is r or 0 exactly.
        out[x] = r * static_cast<float>(in[i]);
    }
}

// The fine residual summed over each coarse pixel's four children becomes the coarse
// right-hand side (the coarse pixel is twice as wide: the factor 4 of h squared).
template <bool Finest> void RestrictResidual(const Level& fine, Level& coarse)
{
    const std::size_t width = static_cast<std::size_t>(coarse.w) * 2;
#pragma omp parallel if (fine.Threads())
    {
        std::vector<float> top(width, 0.0f), bottom(width, 0.0f);
#pragma omp for schedule(static)
        for (int y = 0; y < coarse.h; ++y)
        {
            ResidualRow<Finest>(fine, 2 * y, top.data());
            ResidualRow<Finest>(fine, 2 * y + 1, bottom.data());
            const std::size_t row = coarse.At(0, y);
            const float* t = top.data();
            const float* b = bottom.data();
            float* f = coarse.f.data() + row;
            float* u = coarse.u.data() + row;
            const std::uint8_t* in = coarse.in.data() + row;
#pragma omp simd
            for (int x = 0; x < coarse.w; ++x)
            {
                const std::size_t fx = 2 * static_cast<std::size_t>(x);
                const float sum = (t[fx] + t[fx + 1]) + (b[fx] + b[fx + 1]);
                f[x] = sum * static_cast<float>(in[x]);
                u[x] = 0.0f;
            }
        }
    }
}

// Bilinear from the coarse level, separably: 3/4 of the nearer coarse row or column and
// 1/4 of the farther, so 9/16 of the parent, 3/16 of each side parent, 1/16 diagonal.
// Add: the coarse level holds a correction; otherwise it holds the solution itself.
template <bool Add> void Prolong(const Level& coarse, Level& fine)
{
    float* u = fine.u.data();
    const std::uint8_t* in = fine.in.data();
    const float* c = coarse.u.data();
    const std::size_t padded = static_cast<std::size_t>(coarse.w) + 2;
#pragma omp parallel if (fine.Threads())
    {
        // Coarse columns -1 to w, blended between the two coarse rows.
        std::vector<float> blend(padded);
#pragma omp for schedule(static)
        for (int y = 0; y < fine.h; ++y)
        {
            const int cy = y >> 1;
            const int ny = cy + ((y & 1) ? 1 : -1);
            const float* near = c + coarse.At(-1, cy);
            const float* far = c + coarse.At(-1, ny);
            float* b = blend.data();
#pragma omp simd
            for (std::size_t k = 0; k < padded; ++k)
                b[k] = 3.0f * near[k] + far[k];
            const std::size_t row = fine.At(0, y);
            // Even columns lean on the coarse column to their left, odd ones on the right;
            // b[k] is coarse column k - 1.
            for (int side = -1; side <= 1; side += 2)
            {
#pragma omp simd
                for (int x = side < 0 ? 0 : 1; x < fine.w; x += 2)
                {
                    const std::size_t k = static_cast<std::size_t>(x >> 1) + 1;
                    const float t = (3.0f * b[k] + b[k + side]) * 0.0625f;
                    const std::size_t i = row + static_cast<std::size_t>(x);
                    // in is 0 or 1: the product is t or 0 exactly.
                    const float v = t * static_cast<float>(in[i]);
                    u[i] = Add ? u[i] + v : v;
                }
            }
        }
    }
}

Level Coarsened(const Level& fine)
{
    Level coarse((fine.w + 1) / 2, (fine.h + 1) / 2);
    coarse.f.assign(coarse.u.size(), 0.0f);
    // A coarse pixel is inside when at least two of its children are: thin lines keep a
    // coarse trace, single stray pixels do not.
    for (int y = 0; y < coarse.h; ++y)
        for (int x = 0; x < coarse.w; ++x)
        {
            const int count = fine.in[fine.At(2 * x, 2 * y)] + fine.in[fine.At(2 * x + 1, 2 * y)] +
                              fine.in[fine.At(2 * x, 2 * y + 1)] +
                              fine.in[fine.At(2 * x + 1, 2 * y + 1)];
            coarse.in[coarse.At(x, y)] = count >= 2 ? 1 : 0;
        }
    coarse.MakeDiagonal();
    return coarse;
}

// The right-hand side of the whole problem on a coarser level: the children's summed.
void RestrictRhs(const Level& fine, bool fineIsFinest, Level& coarse)
{
    auto rhs = [&](int x, int y)
    {
        if (x >= fine.w || y >= fine.h)
            return 0.0f;
        const std::size_t i = fine.At(x, y);
        if (!fine.in[i])
            return 0.0f;
        return fineIsFinest ? 4.0f : fine.f[i];
    };
    for (int y = 0; y < coarse.h; ++y)
        for (int x = 0; x < coarse.w; ++x)
        {
            const float top = rhs(2 * x, 2 * y) + rhs(2 * x + 1, 2 * y);
            const float bottom = rhs(2 * x, 2 * y + 1) + rhs(2 * x + 1, 2 * y + 1);
            const std::size_t i = coarse.At(x, y);
            coarse.f[i] = coarse.in[i] ? top + bottom : 0.0f;
        }
}

void VCycle(std::vector<Level>& levels, std::size_t l)
{
    Level& level = levels[l];
    const bool finest = l == 0;
    if (l + 1 == levels.size())
    {
        Sweeps(level, finest, Inflation::CoarsestSweeps);
        return;
    }
    Sweeps(level, finest, Inflation::PreSweeps);
    if (finest)
        RestrictResidual<true>(level, levels[l + 1]);
    else
        RestrictResidual<false>(level, levels[l + 1]);
    VCycle(levels, l + 1);
    Prolong<true>(levels[l + 1], level);
    Sweeps(level, finest, Inflation::PostSweeps);
}
} // namespace

void Inflation::Solve(const std::uint8_t* mask, int width, int height, float* solution)
{
    if (width <= 0 || height <= 0)
        return;
    std::vector<Level> levels;
    levels.emplace_back(width, height);
    {
        Level& finest = levels.front();
#pragma omp parallel for schedule(static) if (finest.Threads())
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                finest.in[finest.At(x, y)] =
                    mask[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] ? 1 : 0;
        finest.MakeDiagonal();
    }
    while (levels.back().w > CoarsestSide && levels.back().h > CoarsestSide)
    {
        Level coarse = Coarsened(levels.back());
        RestrictRhs(levels.back(), levels.size() == 1, coarse);
        levels.push_back(std::move(coarse));
    }

    // Full multigrid: solve the coarsest level, then on each finer one start from the
    // coarser solution and correct it with V-cycles.
    const std::size_t coarsest = levels.size() - 1;
    Sweeps(levels[coarsest], coarsest == 0, CoarsestSweeps);
    for (std::size_t l = coarsest; l-- > 0;)
    {
        Prolong<false>(levels[l + 1], levels[l]);
        const int cycles = CyclesPerLevel + (l == 0 ? FinestExtraCycles : 0);
        for (int c = 0; c < cycles; ++c)
            VCycle(levels, l);
    }

    const Level& finest = levels.front();
#pragma omp parallel for schedule(static) if (finest.Threads())
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            solution[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] =
                finest.u[finest.At(x, y)];
}

void Inflation::Inflate(const std::uint8_t* mask, int width, int height, float* heights)
{
    Solve(mask, width, height, heights);
    const std::int64_t count = static_cast<std::int64_t>(width) * height;
#pragma omp parallel for simd schedule(static) if (WorthThreads(count))
    for (std::int64_t i = 0; i < count; ++i)
        heights[i] = std::sqrt(std::max(heights[i], 0.0f));
}
