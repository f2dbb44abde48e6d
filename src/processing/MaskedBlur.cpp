#include "MaskedBlur.h"

#include "ParallelWork.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace
{
// Columns per worker in the vertical passes: the strip of both planes stays in cache
// through the three passes.
constexpr int StripWidth = 16;

// out[i] = the sum of in over [i - r, i + r] within the line, times norm. The sum runs in
// double: entering and leaving values are added and taken in line order.
void BoxLine(const float* in, float* out, int n, int r, double norm)
{
    double sum = 0;
    for (int j = 0; j <= r && j < n; ++j)
        sum += in[j];
    for (int i = 0; i < n; ++i)
    {
        out[i] = static_cast<float>(sum * norm);
        if (i + r + 1 < n)
            sum += in[i + r + 1];
        if (i - r >= 0)
            sum -= in[i - r];
    }
}

// The same down the columns of a strip (rows of `width` values), every column at once.
void BoxColumns(const float* in, float* out, int width, int n, int r, double norm, double* sum)
{
    const std::size_t w = static_cast<std::size_t>(width);
    std::fill(sum, sum + w, 0.0);
    for (int j = 0; j <= r && j < n; ++j)
        for (std::size_t c = 0; c < w; ++c)
            sum[c] += in[static_cast<std::size_t>(j) * w + c];
    for (int i = 0; i < n; ++i)
    {
        float* o = out + static_cast<std::size_t>(i) * w;
        for (std::size_t c = 0; c < w; ++c)
            o[c] = static_cast<float>(sum[c] * norm);
        if (i + r + 1 < n)
        {
            const float* add = in + static_cast<std::size_t>(i + r + 1) * w;
            for (std::size_t c = 0; c < w; ++c)
                sum[c] += add[c];
        }
        if (i - r >= 0)
        {
            const float* take = in + static_cast<std::size_t>(i - r) * w;
            for (std::size_t c = 0; c < w; ++c)
                sum[c] -= take[c];
        }
    }
}
} // namespace

void MaskedBlur::Blur(const float* values, const std::uint8_t* inside, int width, int height,
                      int radius, float* out)
{
    if (width <= 0 || height <= 0)
        return;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t count = w * static_cast<std::size_t>(height);
    radius = std::clamp(radius, 0, MaxRadius);
    if (radius == 0)
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = !inside || inside[i] ? values[i] : 0.0f;
        return;
    }
    const double norm = 1.0 / (2 * radius + 1);
    const bool threads = WorthThreads(width, height);
    // The weighted values and the weights, blurred along the rows.
    std::vector<float> sums(count), weights(count);
#pragma omp parallel if (threads)
    {
        std::vector<float> a(w), b(w);
#pragma omp for schedule(static)
        for (int y = 0; y < height; ++y)
        {
            const std::size_t row = static_cast<std::size_t>(y) * w;
            for (std::size_t x = 0; x < w; ++x)
            {
                const bool in = !inside || inside[row + x];
                a[x] = in ? values[row + x] : 0.0f;
                b[x] = in ? 1.0f : 0.0f;
            }
            float* s = sums.data() + row;
            float* t = weights.data() + row;
            for (int pass = 0; pass < Passes; ++pass)
            {
                BoxLine(a.data(), s, width, radius, norm);
                BoxLine(b.data(), t, width, radius, norm);
                if (pass + 1 < Passes)
                {
                    std::copy(s, s + w, a.begin());
                    std::copy(t, t + w, b.begin());
                }
            }
        }
    }
    // Then down the columns, a strip at a time.
    const int strips = (width + StripWidth - 1) / StripWidth;
    const std::size_t h = static_cast<std::size_t>(height);
#pragma omp parallel if (threads)
    {
        std::vector<float> s0(h * StripWidth), s1(h * StripWidth), t0(h * StripWidth),
            t1(h * StripWidth);
        std::vector<double> sum(StripWidth);
#pragma omp for schedule(static)
        for (int strip = 0; strip < strips; ++strip)
        {
            const int x0 = strip * StripWidth;
            const int sw = std::min(StripWidth, width - x0);
            const std::size_t n = static_cast<std::size_t>(sw);
            for (std::size_t y = 0; y < h; ++y)
            {
                std::copy_n(sums.data() + y * w + static_cast<std::size_t>(x0), n,
                            s0.data() + y * n);
                std::copy_n(weights.data() + y * w + static_cast<std::size_t>(x0), n,
                            t0.data() + y * n);
            }
            for (int pass = 0; pass < Passes; ++pass)
            {
                BoxColumns(s0.data(), s1.data(), sw, height, radius, norm, sum.data());
                BoxColumns(t0.data(), t1.data(), sw, height, radius, norm, sum.data());
                std::swap(s0, s1);
                std::swap(t0, t1);
            }
            for (std::size_t y = 0; y < h; ++y)
                for (std::size_t c = 0; c < n; ++c)
                {
                    const std::size_t i = y * w + static_cast<std::size_t>(x0) + c;
                    const bool in = !inside || inside[i];
                    out[i] = in ? s0[y * n + c] / t0[y * n + c] : 0.0f;
                }
        }
    }
}
