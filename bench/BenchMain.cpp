#include "HeapPolicy.h"
#include "WorkerPolicy.h"

#include <benchmark/benchmark.h>

// The programs run with sleeping workers, so the benchmarks do too.
int main(int argc, char** argv)
{
    WorkerPolicy::SleepWhenIdle();
    HeapPolicy::KeepWorkingMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
