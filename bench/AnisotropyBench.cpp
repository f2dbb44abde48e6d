// Whole anisotropy generation with the default parameters (three passes, standard
// vector format), image encoding included: the literal per-pixel reference against the
// fast path.
#include "BenchSets.h"
#include "ReferenceAnisotropy.h"

#include <benchmark/benchmark.h>

static void BM_Anisotropy_Reference(benchmark::State& state)
{
    auto p = MakeBenchSet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        ReferenceGenerateAnisotropyMap(*p, 3, 0);
}

static void BM_Anisotropy_Fast(benchmark::State& state)
{
    auto p = MakeBenchSet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        p->GenerateAnisotropyMap(3, 0);
}

BENCHMARK(BM_Anisotropy_Reference)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anisotropy_Fast)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);
