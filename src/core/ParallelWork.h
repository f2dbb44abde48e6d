#pragma once

#include <omp.h>

#include <algorithm>
#include <cstdint>

// Below this many pixels a parallel region costs more in waking and joining threads
// than it saves, and on a busy machine it waits for threads that have no core.
constexpr std::int64_t ParallelPixelThreshold = 256 * 256;

inline bool WorthThreads(std::int64_t pixels)
{
    return pixels >= ParallelPixelThreshold;
}

inline bool WorthThreads(int width, int height)
{
    return WorthThreads(static_cast<std::int64_t>(width) * height);
}

// Each worker gets at least this many rows of a banded pass: with fewer, the overlap
// each band recomputes and the waking cost more than the thread brings.
constexpr int MinRowsPerThread = 64;

// Threads for a pass over `rows` rows: no more than there is work for.
inline int ThreadsForRows(int rows)
{
    return std::clamp(rows / MinRowsPerThread, 1, std::max(1, omp_get_max_threads()));
}

// The same for a pass over single pixels, each thread given at least the threshold's worth.
inline int ThreadsForPixels(std::int64_t pixels)
{
    const std::int64_t useful = std::max<std::int64_t>(1, pixels / ParallelPixelThreshold);
    return static_cast<int>(std::min<std::int64_t>(useful, std::max(1, omp_get_max_threads())));
}
