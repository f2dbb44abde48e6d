#pragma once

#include "Image.h"
#include "PictureMaps.h"
#include "Vector3D.h"

#include <cstdint>
#include <vector>

// The picture generators written out literally: planes as plain arrays read through
// bounds-checked accessors, one pixel at a time, every line in order, each level of the
// solver a grid of its own. The oracle for the fast paths.

// The diffuse map's channels as read through Image::GetPixel (0 to 255).
struct ReferencePicture
{
    int width = 0;
    int height = 0;
    std::vector<int> red, green, blue, alpha;
};
ReferencePicture ReadReferencePicture(const Image& image);

std::vector<std::uint8_t> ReferenceSilhouette(const ReferencePicture& picture,
                                              const PictureHeightSettings& settings);
// u of the inflation (before the square root).
std::vector<float> ReferenceInflationSolution(const std::vector<std::uint8_t>& inside, int width,
                                              int height);
// By search: each inside pixel against the outside pixels around it, nearest first.
std::vector<std::int32_t> ReferenceSquaredDistances(const std::vector<std::uint8_t>& inside,
                                                    int width, int height);
std::vector<float> ReferenceBlur(const std::vector<float>& values,
                                 const std::vector<std::uint8_t>& inside, int width, int height,
                                 int radius);
std::vector<float> ReferenceHeight(const ReferencePicture& picture,
                                   const std::vector<std::uint8_t>& inside,
                                   const PictureHeightSettings& settings, bool detailOnly);
std::vector<Vector3D> ReferenceNormalsFromHeight(const std::vector<float>& heights,
                                                 const std::vector<std::uint8_t>& inside, int width,
                                                 int height, float strength);
void ReferenceBlendDetail(const std::vector<Vector3D>& detail, std::vector<Vector3D>& base);
std::vector<float> ReferenceSpecular(const ReferencePicture& picture,
                                     const std::vector<std::uint8_t>& inside,
                                     const PictureSpecularSettings& settings);
