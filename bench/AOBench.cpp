// AO from a 1024 px depth map with the default parameters: the literal per-pixel
// reference against the fast path.
#include "BenchSets.h"
#include "ReferenceAO.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A dome with a grid of bumps, standing in for a generated depth map.
std::unique_ptr<Image> SyntheticDepth(int size)
{
    std::vector<Colour> pixels(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // The pixel index maps to -1 up to just below 1: at size 1024, x = 0 gives -1, x = 512
            // gives 0 and x = 1023 gives about 0.998.
            const float u = 2.0f * x / size - 1, v = 2.0f * y / size - 1;
            // Outside the unit circle the radicand is negative, down to -1 at the corner, and the
            // square root would be NaN; the clamp makes the ground there flat 0.
            const float dome = std::sqrt(std::max(0.0f, 1 - u * u - v * v));
            const float bumps = 0.1f * std::sin(40 * u) * std::sin(40 * v);
            // The bumps swing between -0.1 and 0.1, so beside the dome half of them would fall
            // below 0 and are cut off. The highest possible sum is 0.9.
            const float d = std::min(1.0f, std::max(0.0f, 0.8f * dome + bumps));
            pixels[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * size] =
                Colour(d, d, d, 1);
        }
    auto image = std::make_unique<Image>(size, size);
    image->WritePixels(pixels.data());
    return image;
}

std::unique_ptr<ImageProcessor> MakeAOSet(int size)
{
    auto p = MakeBenchSet(size);
    p->GenerateNormals(1, 0, 0, true, false);
    // Replaces the default depth image that the bench set starts with, so AO is measured without
    // running depth generation first.
    p->StoreImage(ImageType::Depth, SyntheticDepth(size));
    p->InitialiseArrays();
    return p;
}
} // namespace

static void BM_AO_Reference(benchmark::State& state)
{
    auto p = MakeAOSet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        ReferenceGenerateAOFromDepth(*p, 0.01f, 5, 1, 0);
}

static void BM_AO_Fast(benchmark::State& state)
{
    auto p = MakeAOSet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        p->GenerateAOFromDepth(0.01f, 5, 1, 0);
}

// The reference runs at 1024 only, so it compares with the fast row of that size.
BENCHMARK(BM_AO_Reference)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AO_Fast)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);
