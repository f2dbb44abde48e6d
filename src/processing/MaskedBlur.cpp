#include "MaskedBlur.h"

#include "ParallelWork.h"
#include "UninitialisedAllocator.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace
{
// Columns per worker in the vertical passes: the strip of both planes stays in cache
// through the three passes.
constexpr int StripWidth = 16;

// Lines a horizontal pass blurs at once: their running sums are independent chains of
// additions, which the processor overlaps instead of waiting on one.
constexpr int LinesAtOnce = 8;

// For each of `count` lines: out[i] = the sum of in over [i - r, i + r] within the line,
// times norm. The sum runs in double: at each i the value is written, then the entering
// value added and the leaving one taken, in line order.
void BoxLines(const float* const* in, float* const* out, int count, int n, int r, double norm)
{
    double sum[LinesAtOnce];
    for (int k = 0; k < count; ++k)
    {
        sum[k] = 0;
        for (int j = 0; j <= r && j < n; ++j)
            sum[k] += in[k][j];
    }
    // The same steps in three stretches, so that the middle one tests nothing.
    const int addEnd = std::max(0, n - r - 1); // i + r + 1 < n
    const int takeFrom = std::min(r, n);       // i - r >= 0
    int i = 0;
    auto step = [&](bool add, bool take)
    {
        for (int k = 0; k < count; ++k)
        {
            out[k][i] = static_cast<float>(sum[k] * norm);
            if (add)
                sum[k] += in[k][i + r + 1];
            if (take)
                sum[k] -= in[k][i - r];
        }
    };
    for (; i < std::min(addEnd, takeFrom); ++i)
        step(true, false);
    for (; i < addEnd; ++i)
        step(true, true);
    for (; i < takeFrom; ++i)
        step(false, false);
    for (; i < n; ++i)
        step(false, true);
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
// The blur, each pixel's result handed to store(i, inside, blurred) as the strips finish.
template <typename Store>
void Blurred(const float* values, const std::uint8_t* inside, int width, int height, int radius,
             Store store)
{
    if (width <= 0 || height <= 0)
        return;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t count = w * static_cast<std::size_t>(height);
    radius = std::clamp(radius, 0, MaskedBlur::MaxRadius);
    if (radius == 0)
    {
        for (std::size_t i = 0; i < count; ++i)
            store(i, !inside || inside[i], values[i]);
        return;
    }
    constexpr int Passes = MaskedBlur::Passes;
    const double norm = 1.0 / (2 * radius + 1);
    const bool threads = WorthThreads(width, height);
    // The weighted values and the weights, blurred along the rows: written in full there.
    std::vector<float, UninitialisedAllocator<float>> sums(count), weights(count);
    const int groups = (height + LinesAtOnce / 2 - 1) / (LinesAtOnce / 2);
    const int strips = (width + StripWidth - 1) / StripWidth;
    const std::size_t h = static_cast<std::size_t>(height);
#pragma omp parallel if (threads)
    {
        // Each group of rows: their values and their weights, a line each.
        std::vector<float> lines(static_cast<std::size_t>(LinesAtOnce) * w);
        const float* lineIn[LinesAtOnce];
        float* lineOut[LinesAtOnce];
#pragma omp for schedule(static)
        for (int g = 0; g < groups; ++g)
        {
            const int y0 = g * (LinesAtOnce / 2);
            const int rows = std::min(LinesAtOnce / 2, height - y0);
            for (int k = 0; k < rows; ++k)
            {
                const std::size_t row = static_cast<std::size_t>(y0 + k) * w;
                float* a = lines.data() + static_cast<std::size_t>(2 * k) * w;
                float* b = a + w;
                for (std::size_t x = 0; x < w; ++x)
                {
                    const bool inPixel = !inside || inside[row + x];
                    a[x] = inPixel ? values[row + x] : 0.0f;
                    b[x] = inPixel ? 1.0f : 0.0f;
                }
                lineIn[2 * k] = a;
                lineIn[2 * k + 1] = b;
                lineOut[2 * k] = sums.data() + row;
                lineOut[2 * k + 1] = weights.data() + row;
            }
            for (int pass = 0; pass < Passes; ++pass)
            {
                BoxLines(lineIn, lineOut, 2 * rows, width, radius, norm);
                if (pass + 1 < Passes)
                    for (int k = 0; k < 2 * rows; ++k)
                        std::copy(lineOut[k], lineOut[k] + w,
                                  lines.data() + static_cast<std::size_t>(k) * w);
            }
        }
        // Then down the columns, a strip at a time, once every row is done.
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
                const float* s = sums.data() + y * w + static_cast<std::size_t>(x0);
                const float* t = weights.data() + y * w + static_cast<std::size_t>(x0);
                for (std::size_t c = 0; c < n; ++c)
                {
                    s0[y * n + c] = s[c];
                    t0[y * n + c] = t[c];
                }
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
                    store(i, in, in ? s0[y * n + c] / t0[y * n + c] : 0.0f);
                }
        }
    }
}
} // namespace

void MaskedBlur::Blur(const float* values, const std::uint8_t* inside, int width, int height,
                      int radius, float* out)
{
    // The values are all read before the first result is stored: out may be values.
    Blurred(values, inside, width, height, radius,
            [out](std::size_t i, bool in, float blurred) { out[i] = in ? blurred : 0.0f; });
}

void MaskedBlur::HighPass(const float* values, const std::uint8_t* inside, int width, int height,
                          int radius, float* out, float weight, bool add)
{
    Blurred(values, inside, width, height, radius,
            [=](std::size_t i, bool in, float blurred)
            {
                const float bump = in ? values[i] - blurred : 0.0f;
                out[i] = add ? out[i] + weight * bump : bump;
            });
}
