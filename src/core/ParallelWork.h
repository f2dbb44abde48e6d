#pragma once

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
