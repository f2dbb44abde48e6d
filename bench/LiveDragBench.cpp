// A drag replayed as the window runs it, on the set BM_GeneratorSum works on: ten steps
// each of a normal, a depth and an AO slider held down, each step making the maps made
// from what it changed (drafts where the window drafts), then the release making the
// drafted maps exactly. The time reported is per step, the releases included, so it
// compares with one BM_GeneratorSum iteration, a full chain.
#include "BenchSets.h"
#include "LiveGeneration.h"
#include "VantorCore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <sstream>
#include <vector>

namespace
{
struct Slider
{
    // What the maps a change regenerates, in order (as the window's chain for a set whose
    // normals, depth and occlusion were generated).
    std::vector<ImageType> chain;
    std::function<void(VantorCore&, int step)> move;
};

const Slider sliders[] = {
    {{ImageType::Normal, ImageType::Depth, ImageType::AO},
     [](VantorCore& core, int step) { core.normalRotationAmount = 3.0f * step; }},
    {{ImageType::Depth, ImageType::AO},
     [](VantorCore& core, int step) { core.lowFrequencyEmphasis = 0.2f + 0.05f * step; }},
    {{ImageType::AO}, [](VantorCore& core, int step) { core.aoLightFlatness = 0.1f * step; }},
};
constexpr int stepsPerSlider = 10;

bool Regenerate(VantorCore& core, const std::vector<ImageType>& chain, LiveQuality quality)
{
    for (ImageType map : chain)
        if (!GenerateMap(core, map, quality))
            return false;
    return true;
}
} // namespace

static void BM_LiveDragStep(benchmark::State& state)
{
    const ProfileFolder folder(static_cast<int>(state.range(0)));
    std::ostringstream sink;
    std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
    VantorCore core(VANTOR_RESOURCE_PATH);
    core.LoadMultipleImageSets({folder.Source()});
    core.SelectImageSet(0);
    if (!Regenerate(core, sliders[0].chain, LiveQuality::Exact))
        state.SkipWithError("generation refused");
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (const Slider& slider : sliders)
        {
            for (int step = 1; step <= stepsPerSlider; ++step)
            {
                slider.move(core, step);
                Regenerate(core, slider.chain, LiveQuality::Draft);
            }
            // Let go: the drafted maps, and what is made from them, exactly.
            std::vector<ImageType> drafted;
            for (ImageType map : slider.chain)
                if (HasDraft(map) || !drafted.empty())
                    drafted.push_back(map);
            Regenerate(core, drafted, LiveQuality::Exact);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds / (stepsPerSlider * std::size(sliders)));
        sink.str(std::string());
    }
    std::cout.rdbuf(out);
}

BENCHMARK(BM_LiveDragStep)->Arg(1024)->Arg(2048)->UseManualTime()->Unit(benchmark::kMillisecond);
