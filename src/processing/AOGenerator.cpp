#include "AOGenerator.h"

#include "DiffuseMask.h"
#include "MathFunctions.h"
#include "ParallelWork.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace
{
// Columns per task when moving between row-major images and the column-major buffers:
// one cache line of a row feeds a whole tile.
constexpr int Tile = 16;

inline std::size_t At(int x, int y, int width)
{
    return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width;
}

inline std::size_t ColumnAt(int x, int y, int height)
{
    return static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * height;
}

// The thread that called the generator: the only one that may log.
inline bool OnCallingThread()
{
#ifdef _OPENMP
    return omp_get_thread_num() == 0;
#else
    return true;
#endif
}
} // namespace

std::unique_ptr<Image> AOGenerator::Generate(const Image* depth, const Image* diffuse, int width,
                                             int height, const AOParameters& parameters,
                                             const LogOutput* log)
{
    LogOutput::AppendTo(log, "Generating AO map...");
    const bool empty = width <= 0 || height <= 0;
    // At least one row of padding for the vertical slope; never more than one height,
    // since longer offsets are first reduced by whole heights.
    const int pad = std::max(1, std::min(parameters.boxSize, height));
    Heights heights;
    Probes probes;
    if (!empty)
    {
        heights = ReadHeights(depth, diffuse, width, height, pad);
        probes = MakeProbes(parameters.coneGradient, parameters.boxSize, parameters.stepSize,
                            parameters.flatness, width, height, pad);
    }
    LogOutput::AppendTo(log, "Precalculations complete.");

    std::vector<int> counts(empty ? 0 : static_cast<std::size_t>(width) * height);
    Count(heights, probes, width, empty ? 0 : height, counts.data(), log);
    heights = Heights(); // freed before shading, when the most memory is in use
    std::unique_ptr<Image> map = Shade(counts, width, height);
    LogOutput::AppendTo(log, "Ambient occlusion map complete.");
    return map;
}

AOGenerator::Probes AOGenerator::MakeProbes(float coneGradient, int boxSize, int stepSize,
                                            float flatness, int width, int height, int pad)
{
    Probes p;
    p.coneGradient = coneGradient;
    p.damping = 1 - flatness;
    // A step below 1 would never reach the far side of the box.
    const long long step = std::max(stepSize, 1);
    for (long long d = -static_cast<long long>(boxSize); d <= boxSize; d += step)
    {
        const int offset = static_cast<int>(d);
        p.distances.push_back(static_cast<float>(offset));
        p.reach.push_back(FAbs(static_cast<float>(offset)));
        p.columnShifts.push_back(Wrap(offset, width));
        // Only offsets longer than the padding (box larger than the image) need reducing;
        // the padding then equals the height, so the reduced offset still fits.
        p.rowShifts.push_back(offset >= -pad && offset <= pad ? offset : Wrap(offset, height));
    }
    return p;
}

AOGenerator::Heights AOGenerator::ReadHeights(const Image* depth, const Image* diffuse, int width,
                                              int height, int pad)
{
    Heights heights;
    heights.width = width;
    heights.height = height;
    heights.pad = pad;
    heights.stride = height + 2 * pad;
    heights.values.resize(static_cast<std::size_t>(width) * heights.stride);

    // The Depth image may differ from the working size: sample it as GetPixel would,
    // clamped to its edges; an empty image reads as black.
    const bool hasDepth = depth && !depth->IsEmpty();
    // Bytes rather than floats: the plane and the mask take a quarter of the memory.
    const std::vector<std::uint8_t> red =
        hasDepth ? depth->ReadRedBytes() : std::vector<std::uint8_t>();
    const int depthWidth = hasDepth ? depth->Width() : 0;
    const int depthHeight = hasDepth ? depth->Height() : 0;
    const std::vector<std::uint8_t> mask = DiffuseMaskBytes(diffuse, width, height);
    const float* brightness = Image::ByteValues();
    std::vector<int> sourceX(hasDepth ? static_cast<std::size_t>(width) : 0);
    for (std::size_t x = 0; x < sourceX.size(); ++x)
        sourceX[x] = Clamp(static_cast<int>(x), 0, depthWidth - 1);

    float* values = heights.values.data();
    const int stride = heights.stride;
    const int tiles = (width + Tile - 1) / Tile;
#pragma omp parallel for schedule(static) if (WorthThreads(width, height))
    for (int t = 0; t < tiles; ++t)
    {
        const int x0 = t * Tile, x1 = std::min(width, x0 + Tile);
        for (int y = 0; y < height; ++y)
        {
            const std::uint8_t* redRow =
                hasDepth ? red.data() + At(0, Clamp(y, 0, depthHeight - 1), depthWidth) : nullptr;
            const std::uint8_t* maskRow = mask.empty() ? nullptr : mask.data() + At(0, y, width);
            for (int x = x0; x < x1; ++x)
            {
                float h =
                    1 - (redRow ? brightness[redRow[sourceX[static_cast<std::size_t>(x)]]] : 0.0f);
                if (maskRow && maskRow[x] == 0)
                    h = 100; // masked out: infinitely far
                values[ColumnAt(x, y + pad, stride)] = h;
            }
        }
        for (int x = x0; x < x1; ++x)
        {
            float* column = values + ColumnAt(x, 0, stride);
            for (int j = 0; j < pad; ++j)
            {
                column[j] = column[pad + Wrap(j - pad, height)];
                column[height + pad + j] = column[pad + Wrap(height + j, height)];
            }
        }
    }
    return heights;
}

void AOGenerator::Count(const Heights& heights, const Probes& probes, int width, int height,
                        int* counts, const LogOutput* log)
{
    // The line of column x goes out when the calling thread takes up work in column x or
    // later, by when every earlier column has been handed out. Only that thread logs, in
    // column order; lines it has not reached by the end of the loop follow at once.
    int nextLine = 0;
    auto logUpTo = [&](int x)
    {
        for (; nextLine <= x && nextLine < width; nextLine += Block)
            LogOutput::AppendTo(log,
                                std::to_string(static_cast<long long>(nextLine) * 100 / width) +
                                    "% finished.");
    };
    // Tall images split columns into bands; handing tasks out one by one in column order
    // keeps threads busy even when some are held up by other work on the machine.
    const int bands = (height + Band - 1) / Band;
    const int tasks = width * bands;
#pragma omp parallel for schedule(dynamic) if (WorthThreads(width, height))
    for (int t = 0; t < tasks; ++t)
    {
        const int x = t / bands;
        if (OnCallingThread())
            logUpTo(x);
        const int y0 = (t % bands) * Band;
        CountBand(heights, probes, x, y0, std::min(height, y0 + Band),
                  counts + ColumnAt(x, 0, height));
    }
    logUpTo(width - 1);
}

void AOGenerator::CountBand(const Heights& heights, const Probes& probes, int x, int y0, int y1,
                            int* counts)
{
    const int width = heights.width;
    const int n = y1 - y0;
    float centre[Band], slopeX[Band], slopeY[Band];

    const float* column = heights.Column(x) + y0;
    const float* left = heights.Column(Wrap(x - 1, width)) + y0;
    const float* right = heights.Column(Wrap(x + 1, width)) + y0;
    const float damping = probes.damping;
    for (int i = 0; i < n; ++i)
    {
        const float hc = column[i];
        centre[i] = hc;
        slopeX[i] = ((right[i] - hc) - (left[i] - hc)) * 0.5f * damping;
        slopeY[i] = ((column[i + 1] - hc) - (column[i - 1] - hc)) * 0.5f * damping;
    }

    int open[Band] = {};
    float base[Band];
    const std::size_t count = probes.distances.size();
    for (std::size_t a = 0; a < count; ++a)
    {
        int probeX = x + probes.columnShifts[a];
        if (probeX >= width)
            probeX -= width;
        const float* probeColumn = heights.Column(probeX) + y0;
        const float dx = probes.distances[a];
        // The first two terms of the tangent plane, in the order they are always summed.
        for (int i = 0; i < n; ++i)
            base[i] = slopeX[i] * dx + centre[i];
        // Two vertical offsets per pass halve the traffic on the counters.
        std::size_t b = 0;
        for (; b + 1 < count; b += 2)
        {
            const float dy0 = probes.distances[b], dy1 = probes.distances[b + 1];
            const float cone0 = (probes.reach[a] + probes.reach[b]) * probes.coneGradient;
            const float cone1 = (probes.reach[a] + probes.reach[b + 1]) * probes.coneGradient;
            const float* sample0 = probeColumn + probes.rowShifts[b];
            const float* sample1 = probeColumn + probes.rowShifts[b + 1];
#pragma omp simd
            for (int i = 0; i < n; ++i)
                open[i] += (sample0[i] > (base[i] + slopeY[i] * dy0) - cone0 ? 1 : 0) +
                           (sample1[i] > (base[i] + slopeY[i] * dy1) - cone1 ? 1 : 0);
        }
        if (b < count)
        {
            const float dy = probes.distances[b];
            const float cone = (probes.reach[a] + probes.reach[b]) * probes.coneGradient;
            const float* sample = probeColumn + probes.rowShifts[b];
#pragma omp simd
            for (int i = 0; i < n; ++i)
                open[i] += sample[i] > (base[i] + slopeY[i] * dy) - cone ? 1 : 0;
        }
    }
    std::copy(open, open + n, counts + y0);
}

std::unique_ptr<Image> AOGenerator::Shade(const std::vector<int>& counts, int width, int height)
{
    auto image = Image::Grey(width, height);
    if (counts.empty())
        return image;

    int lowest = INT_MAX, highest = INT_MIN;
    const long long total = static_cast<long long>(counts.size());
    const bool threads = WorthThreads(total);
#pragma omp parallel for if (threads) reduction(min : lowest) reduction(max : highest)
    for (long long k = 0; k < total; ++k)
    {
        const int c = counts[static_cast<std::size_t>(k)];
        lowest = std::min(lowest, c);
        highest = std::max(highest, c);
    }
    // The running range starts at [100, 0], not at the extreme counts.
    const float minimum = std::min(100.0f, static_cast<float>(lowest));
    const float maximum = std::max(0.0f, static_cast<float>(highest));
    const float range = maximum - minimum;

    std::vector<float> greys(counts.size());
    const int tiles = (width + Tile - 1) / Tile;
#pragma omp parallel for schedule(static) if (WorthThreads(width, height))
    for (int t = 0; t < tiles; ++t)
    {
        const int x0 = t * Tile, x1 = std::min(width, x0 + Tile);
        for (int y = 0; y < height; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const float c = static_cast<float>(counts[ColumnAt(x, y, height)]);
                // Every count equal: nothing stands out as occluded.
                const float v = range == 0 ? 1.0f : (c - minimum) / range;
                greys[At(x, y, width)] = v;
            }
    }
    image->WriteGreys(greys.data());
    return image;
}
