// One selection stroke of 200 brush events (radius 20, falloff 20) dragged across a
// 2048 x 2048 depth map, release and cropping included. The figure to watch is the time
// per event, which must stay far below a 16 ms frame.
#include "DepthEditor.h"
#include "DepthPyramid.h"

#include <benchmark/benchmark.h>

#include <algorithm>

static void BM_Brush_Stroke(benchmark::State& state)
{
    const int size = 2048, events = 200;
    DepthPyramid depth;
    depth.Allocate(size, size, 1);
    std::fill(depth.Level(0).begin(), depth.Level(0).end(), 0.0f);
    DepthEditor editor(size, size, &depth);
    editor.SetSolidRadius(20);
    editor.SetFalloffDistance(20);
    auto at = [size](float fx, float fy) { return Vector2D(fx / size * 2 - 1, 1 - 2 * fy / size); };
    for (auto _ : state)
    {
        editor.LeftMouseClick(at(200, 1000));
        for (int i = 1; i < events; ++i)
            editor.ReceiveMousePosition(at(200 + 8.0f * i, 1000 + 2.0f * (i % 40)));
        editor.LeftMouseRelease();
        state.PauseTiming();
        editor.Undo();
        state.ResumeTiming();
    }
    state.counters["per_event"] = benchmark::Counter(
        events, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Brush_Stroke)->UseRealTime()->Unit(benchmark::kMillisecond);
