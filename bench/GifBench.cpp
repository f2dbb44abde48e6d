// A light-orbit recording as the preview makes one: 30 frames of 512 x 512 encoded to
// a GIF file, against writing the same pixels uncompressed through the same kind of
// file (temporary, synced, renamed).
#include "GifEncoder.h"
#include "LitSphereOrbit.h"
#include "ReplacingFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{
constexpr int Side = 512;
constexpr int Frames = 30;

const std::vector<std::vector<std::uint8_t>>& OrbitFrames()
{
    // Rendered on the first call and kept for the whole run, so both benchmarks write identical
    // frames. They call this before their timing loops, which keeps the rendering out of the
    // figures.
    static const auto frames = LitSphereOrbit(Side, Side, Frames);
    return frames;
}

std::int64_t PixelBytes()
{
    // Four bytes a pixel: 512 * 512 * 4 * 30 = 31,457,280 bytes per recording.
    return static_cast<std::int64_t>(Side) * Side * 4 * Frames;
}
} // namespace

static void BM_Gif_30Frames(benchmark::State& state)
{
    const auto& frames = OrbitFrames();
    QTemporaryDir dir;
    const std::string path = dir.filePath("Orbit.gif").toStdString();
    GifWriter writer;
    for (auto _ : state)
    {
        bool ok = GifBegin(&writer, path.c_str(), Side, Side, 30);
        // After a failed begin or frame, the short circuit skips the remaining frames.
        for (const auto& frame : frames)
            ok = ok && GifWriteFrame(&writer, frame.data(), Side, Side, 5);
        // GifEnd stands first in the condition so that it runs even when a frame has failed.
        if (!GifEnd(&writer) || !ok)
            state.SkipWithError("the GIF could not be written");
    }
    // The rate counts uncompressed input pixels, not the size of the GIF, so it can be set against
    // the raw write.
    state.SetBytesProcessed(state.iterations() * PixelBytes());
}

static void BM_Gif_RawWrite(benchmark::State& state)
{
    const auto& frames = OrbitFrames();
    QTemporaryDir dir;
    const std::string path = dir.filePath("Orbit.rgba").toStdString();
    for (auto _ : state)
    {
        ReplacingFile file;
        bool ok = file.Open(path);
        // A failed open or a short write stops the writing here; Stream() is not touched after
        // either.
        for (const auto& frame : frames)
            ok = ok && std::fwrite(frame.data(), 1, frame.size(), file.Stream()) == frame.size();
        if (!file.Commit() || !ok)
            state.SkipWithError("the file could not be written");
    }
    state.SetBytesProcessed(state.iterations() * PixelBytes());
}

BENCHMARK(BM_Gif_30Frames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gif_RawWrite)->UseRealTime()->Unit(benchmark::kMillisecond);
