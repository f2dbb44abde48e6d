// Whole depth generation from normals at the default parameters (100 steps, edges not
// respected, emphasis 0.2), Depth and NormalDepth images included: the literal
// constraint-list reference against the fast path.
#include "BenchSets.h"
#include "ReferenceDepth.h"

#include <benchmark/benchmark.h>

namespace
{
std::unique_ptr<ImageProcessor> SetWithNormals(int size)
{
    auto p = MakeBenchSet(size);
    p->GenerateNormals(1.0f, 0.0f, 0.0f, true, false);
    return p;
}
} // namespace

static void BM_Depth_Reference(benchmark::State& state)
{
    auto p = SetWithNormals(static_cast<int>(state.range(0)));
    for (auto _ : state)
        ReferenceGenerateDepthMapFromNormals(*p, 100, false, 0.2f, nullptr);
}

static void BM_Depth_Fast(benchmark::State& state)
{
    auto p = SetWithNormals(static_cast<int>(state.range(0)));
    for (auto _ : state)
        p->GenerateDepthMapFromNormals(100, false, 0.2f);
}

BENCHMARK(BM_Depth_Reference)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Depth_Fast)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);
