// The batch path in process: a set of four lighting profiles read from PNG files,
// normals, depth and ambient occlusion generated, three PNG files written. Beside it,
// the same three generators on the same set already in memory: the difference is what
// loading and saving cost.
#include "BenchSets.h"
#include "CliOptions.h"
#include "CliRunner.h"
#include "VantorCore.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>

namespace
{
// The generators print their progress; a benchmark's output is its table.
class QuietConsole
{
public:
    QuietConsole() : out(std::cout.rdbuf(sink.rdbuf())), err(std::cerr.rdbuf(sink.rdbuf())) {}
    ~QuietConsole()
    {
        std::cout.rdbuf(out);
        std::cerr.rdbuf(err);
    }
    void Drop() { sink.str(std::string()); }

private:
    std::ostringstream sink;
    std::streambuf* out;
    std::streambuf* err;
};
} // namespace

static void BM_EndToEnd(benchmark::State& state)
{
    const ProfileFolder folder(static_cast<int>(state.range(0)));
    CliOptions options;
    options.sources = {folder.Source()};
    options.saveNormal = options.saveDepth = options.saveAO = true;
    QuietConsole quiet;
    std::ostringstream progress;
    for (auto _ : state)
    {
        CliRunner runner(VANTOR_RESOURCE_PATH, progress);
        if (runner.Run(options) != 0)
            state.SkipWithError("the batch run failed");
        state.PauseTiming();
        folder.RemoveMaps(); // every run reads the profiles only, as a first run does
        progress.str(std::string());
        quiet.Drop();
        state.ResumeTiming();
    }
}

// The same set and the batch tool's parameters, in memory.
static void BM_GeneratorSum(benchmark::State& state)
{
    const ProfileFolder folder(static_cast<int>(state.range(0)));
    QuietConsole quiet;
    VantorCore core(VANTOR_RESOURCE_PATH);
    core.autofixFlatNormals = false;
    core.LoadMultipleImageSets({folder.Source()});
    core.SelectImageSet(0);
    for (auto _ : state)
    {
        if (!core.AttemptNormalGeneration() || !core.AttemptDepthGeneration() ||
            !core.AttemptAOGeneration())
            state.SkipWithError("generation refused");
        quiet.Drop();
    }
}

BENCHMARK(BM_EndToEnd)
    ->Arg(512)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratorSum)
    ->Arg(512)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
