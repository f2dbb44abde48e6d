#include "OutlineDistance.h"

#include "ParallelWork.h"
#include "UninitialisedAllocator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
// Columns per worker in the column pass: whole cache lines of the row-major planes.
constexpr int ColumnBlock = 64;

// Lower envelope of the parabolas (x - q)^2 + f(q) over one row, plus the outside pixels
// just past both ends (f = 0 at q = -1 and q = n). Felzenszwalb and Huttenlocher's method,
// with the crossings compared exactly in 64-bit integers. keys has n + 2 slots, sites too.
void EnvelopeRow(const std::int32_t* f, int n, std::int32_t* out, int* sites, std::int64_t* keys)
{
    // A parabola's key is f(q) + q^2, kept at q + 1; two of them cross where
    // 2x(q - v) = key(q) - key(v).
    auto key = [keys](int q) { return keys[q + 1]; };
    for (int q = -1; q <= n; ++q)
        keys[q + 1] = (q < 0 || q >= n ? 0 : f[q]) + static_cast<std::int64_t>(q) * q;
    // v, the envelope's last site, is hidden when q crosses it no later than v crosses u,
    // the site before it.
    auto hidden = [&](int u, int v, int q)
    { return (key(q) - key(v)) * (v - u) <= (key(v) - key(u)) * (q - v); };
    int count = 0;
    for (int q = -1; q <= n; ++q)
    {
        while (count >= 2 && hidden(sites[count - 2], sites[count - 1], q))
            --count;
        sites[count++] = q;
    }
    int k = 0;
    for (int x = 0; x < n; ++x)
    {
        auto value = [&](int site)
        {
            const std::int64_t d = x - site;
            return d * d + key(site) - static_cast<std::int64_t>(site) * site;
        };
        while (k + 1 < count && value(sites[k + 1]) <= value(sites[k]))
            ++k;
        out[x] = static_cast<std::int32_t>(value(sites[k]));
    }
}
} // namespace

namespace
{
// The distances in one parallel region: down each column, the run to the nearest outside
// pixel above or below into `runs`; then along each row the lower envelope, handed to
// finish(y, squared) for row y's squared distances.
template <typename Finish>
void Distances(const std::uint8_t* mask, int w, int h, std::int32_t* runs, Finish finish)
{
    const std::size_t width = static_cast<std::size_t>(w);
    const int blocks = (w + ColumnBlock - 1) / ColumnBlock;
#pragma omp parallel if (WorthThreads(w, h))
    {
#pragma omp for schedule(static)
        for (int b = 0; b < blocks; ++b)
        {
            const int x0 = b * ColumnBlock, x1 = std::min(w, x0 + ColumnBlock);
            std::int32_t run[ColumnBlock] = {};
            for (int y = 0; y < h; ++y)
            {
                const std::size_t row = static_cast<std::size_t>(y) * width;
                for (int x = x0; x < x1; ++x)
                {
                    std::int32_t& r = run[x - x0];
                    r = mask[row + static_cast<std::size_t>(x)] ? r + 1 : 0;
                    runs[row + static_cast<std::size_t>(x)] = r;
                }
            }
            std::fill(std::begin(run), std::end(run), 0);
            for (int y = h - 1; y >= 0; --y)
            {
                const std::size_t row = static_cast<std::size_t>(y) * width;
                for (int x = x0; x < x1; ++x)
                {
                    std::int32_t& r = run[x - x0];
                    r = mask[row + static_cast<std::size_t>(x)] ? r + 1 : 0;
                    std::int32_t& d = runs[row + static_cast<std::size_t>(x)];
                    d = std::min(d, r);
                }
            }
        }
        std::vector<std::int32_t> f(width), out(width);
        std::vector<int> sites(width + 2);
        std::vector<std::int64_t> keys(width + 2);
#pragma omp for schedule(static)
        for (int y = 0; y < h; ++y)
        {
            const std::int32_t* row = runs + static_cast<std::size_t>(y) * width;
            for (std::size_t x = 0; x < width; ++x)
                f[x] = row[x] * row[x];
            EnvelopeRow(f.data(), w, out.data(), sites.data(), keys.data());
            finish(y, out.data());
        }
    }
}
} // namespace

void OutlineDistance::SquaredDistances(const std::uint8_t* mask, int w, int h,
                                       std::int32_t* squared)
{
    if (w <= 0 || h <= 0)
        return;
    const std::size_t width = static_cast<std::size_t>(w);
    // Each row's runs are read before its distances replace them.
    Distances(mask, w, h, squared,
              [&](int y, const std::int32_t* distances)
              {
                  const std::size_t row = static_cast<std::size_t>(y) * width;
                  for (std::size_t x = 0; x < width; ++x)
                      squared[row + x] = mask[row + x] ? distances[x] : 0;
              });
}

float OutlineDistance::Profile(BevelProfile profile, float t)
{
    switch (profile)
    {
    case BevelProfile::Round:
        return std::sqrt(t * (2.0f - t));
    case BevelProfile::Sharp:
        return 1.0f - std::sqrt(1.0f - t * t);
    case BevelProfile::Linear:
    default:
        return t;
    }
}

void OutlineDistance::Bevel(const std::uint8_t* mask, int w, int h, float width,
                            BevelProfile profile, float* heights, float weight, bool add)
{
    if (w <= 0 || h <= 0)
        return;
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<std::int32_t, UninitialisedAllocator<std::int32_t>> runs(count);
    const float scale = width > 0 ? 1.0f / width : 0.0f;
    Distances(mask, w, h, runs.data(),
              [&](int y, const std::int32_t* squared)
              {
                  const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
                  for (int x = 0; x < w; ++x)
                  {
                      const std::size_t i = row + static_cast<std::size_t>(x);
                      // From the pixel centre to the edge of the nearest outside pixel.
                      const float distance = std::sqrt(static_cast<float>(squared[x])) - 0.5f;
                      const float t = std::min(1.0f, std::max(0.0f, distance * scale));
                      const float rim = mask[i] && width > 0 ? width * Profile(profile, t) : 0.0f;
                      heights[i] = add ? heights[i] + weight * rim : rim;
                  }
              });
}
