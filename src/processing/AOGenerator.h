#pragma once

#include "Image.h"
#include "LogOutput.h"

#include <cstddef>
#include <memory>
#include <vector>

struct AOParameters
{
    float coneGradient = 0;
    int boxSize = 0;
    int stepSize = 1;
    float flatness = 0;
};

// Ambient occlusion from the Depth image: counts open probes in a box around each pixel.
class AOGenerator
{
public:
    // The AO map at width x height. The depth map is sampled with edge clamping (missing or
    // empty: black); pixels the diffuse map masks (see DiffuseMask) lie infinitely far below.
    static std::unique_ptr<Image> Generate(const Image* depth, const Image* diffuse, int width,
                                           int height, const AOParameters& parameters,
                                           const LogOutput* log);

    // The step of a quick likeness while a live slider is held: every other probe in each
    // direction, a quarter of the work, when the box has room for it.
    static int DraftStepSize(int boxSize, int stepSize)
    {
        const int step = stepSize < 1 ? 1 : stepSize;
        return boxSize >= 2 * step ? 2 * step : step;
    }

private:
    // Heights stored column by column, each column extended at both ends by `pad` rows
    // of its own wrapped-around values, so every vertical probe is a plain index.
    struct Heights
    {
        int width = 0;
        int height = 0;
        int pad = 0;
        int stride = 0; // height + 2 * pad
        std::vector<float> values;

        // Row y of column x is at Column(x)[y] for -pad <= y < height + pad.
        const float* Column(int x) const
        {
            return values.data() + static_cast<std::size_t>(x) * stride + pad;
        }
    };

    // The probe pattern, the same for every pixel.
    struct Probes
    {
        std::vector<float> distances;  // each offset -R, -R + s, ... up to R, as a float
        std::vector<float> reach;      // its absolute value
        std::vector<int> columnShifts; // offset wrapped into 0..width-1
        std::vector<int> rowShifts;    // offset moved by whole heights into -pad..pad
        float coneGradient = 0;
        float damping = 1; // 1 - flatness
    };

    // Rows of one column computed together; also bounds the per-thread scratch.
    static constexpr int Band = 256;
    // Columns per progress line.
    static constexpr int Block = 50;

    static Probes MakeProbes(float coneGradient, int boxSize, int stepSize, float flatness,
                             int width, int height, int pad);
    static Heights ReadHeights(const Image* depth, const Image* diffuse, int width, int height,
                               int pad);
    // Counts of every pixel, column-major, logging progress as the columns are reached.
    static void Count(const Heights& heights, const Probes& probes, int width, int height,
                      int* counts, const LogOutput* log);
    static void CountBand(const Heights& heights, const Probes& probes, int x, int y0, int y1,
                          int* counts);
    static std::unique_ptr<Image> Shade(const std::vector<int>& counts, int width, int height);
};
