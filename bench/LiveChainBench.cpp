// What one live-maps step costs: normals, depth and AO generated again in a row with
// the parameters a fresh core starts with, on all cores.
#include "BenchSets.h"
#include "VantorCore.h"

#include <benchmark/benchmark.h>

static void BM_LiveChain(benchmark::State& state)
{
    const VantorCore defaults(VANTOR_RESOURCE_PATH);
    auto p = MakeBenchSet(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        p->GenerateNormals(defaults.normalBend, defaults.normalRotationDirection,
                           defaults.normalRotationAmount, defaults.autofixFlatNormals,
                           defaults.flipNormalsY);
        p->GenerateDepthMapFromNormals(defaults.depthRefinementSteps, defaults.respectSelectedEdges,
                                       defaults.lowFrequencyEmphasis);
        p->GenerateAOFromDepth(defaults.aoConeGradient, defaults.aoBoxSize, defaults.aoStepSize,
                               defaults.aoLightFlatness);
    }
}

BENCHMARK(BM_LiveChain)->Arg(512)->Arg(1024)->Arg(2048)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);
