// Palette and index generation with the default parameters (height 32, no sample
// lighting): the literal per-pixel reference against the fast path.
#include "BenchSets.h"
#include "ReferencePalette.h"

#include <benchmark/benchmark.h>

static void BM_Palette_Reference(benchmark::State& state)
{
    auto p = MakeBenchSet(static_cast<int>(state.range(0)));
    // Nothing reads the result, so DoNotOptimize keeps the compiler from dropping the work that
    // makes it.
    for (auto _ : state)
        benchmark::DoNotOptimize(ReferenceCreatePaletteFromDiffuseMap(*p, 32, false));
}

static void BM_Palette_Fast(benchmark::State& state)
{
    // The diffuse map has the same 48 colours at every size, so from 512 to 4096 only the number
    // of pixels grows, 64-fold.
    auto p = MakeBenchSet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(p->CreatePaletteFromDiffuseMap(32, false));
}

static void BM_Index_Reference(benchmark::State& state)
{
    auto p = MakeBenchSet(static_cast<int>(state.range(0)));
    // The index is looked up against a palette, which is made once and untimed. Both index
    // benchmarks take it from the fast generator, so they work on the same palette.
    p->CreatePaletteFromDiffuseMap(32, false);
    for (auto _ : state)
        ReferenceGeneratePaletteIndex(*p);
}

static void BM_Index_Fast(benchmark::State& state)
{
    auto p = MakeBenchSet(static_cast<int>(state.range(0)));
    p->CreatePaletteFromDiffuseMap(32, false);
    for (auto _ : state)
        p->GeneratePaletteIndex();
}

BENCHMARK(BM_Palette_Reference)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Palette_Fast)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Index_Reference)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Index_Fast)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);
