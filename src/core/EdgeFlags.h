#pragma once

#include <cstdint>

// A read-only view of the edges drawn between full-resolution pixels: right[i] marks an
// edge between (x, y) and (x + 1, y), lower[i] one between (x, y) and (x, y + 1), with
// i = x + y * width. Depth refinement can be kept from crossing them.
struct EdgeFlags
{
    int width = 0;
    int height = 0;
    const std::uint8_t* right = nullptr;
    const std::uint8_t* lower = nullptr;
};
