// Whole normal generation, image encoding included: the literal per-pixel reference
// against the fast path.
#include "BenchSets.h"
#include "ReferenceNormals.h"

#include <benchmark/benchmark.h>

static void BM_Normals_Reference(benchmark::State& state)
{
    // The set is built outside the loop, so only the generation is timed.
    auto p = MakeBenchSet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        ReferenceGenerateNormals(*p, 1.0f, 30.0f, 10.0f, true, false);
}

static void BM_Normals_Fast(benchmark::State& state)
{
    auto p = MakeBenchSet(static_cast<int>(state.range(0)));
    // Bend 1, rotation direction 30, rotation amount 10, autofix on and Y flip off, the same as
    // for the reference; the two must change together or their times no longer compare.
    for (auto _ : state)
        p->GenerateNormals(1.0f, 30.0f, 10.0f, true, false);
}

BENCHMARK(BM_Normals_Reference)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Normals_Fast)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);
