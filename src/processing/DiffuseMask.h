#pragma once

#include "Image.h"

#include <cstdint>
#include <vector>

// The diffuse alpha when the diffuse map has the working size, else empty: pixels whose
// alpha is exactly 0 are left out of generated maps.
inline std::vector<float> DiffuseMask(const Image* diffuse, int width, int height)
{
    if (!diffuse || diffuse->IsEmpty() || diffuse->Width() != width || diffuse->Height() != height)
        return {};
    return diffuse->ReadAlpha();
}

// The same as bytes (0 exactly where the alpha is 0), a quarter of the memory.
inline std::vector<std::uint8_t> DiffuseMaskBytes(const Image* diffuse, int width, int height)
{
    if (!diffuse || diffuse->IsEmpty() || diffuse->Width() != width || diffuse->Height() != height)
        return {};
    return diffuse->ReadAlphaBytes();
}
