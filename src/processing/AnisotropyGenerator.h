#pragma once

#include "Colour.h"
#include "Image.h"
#include "LogOutput.h"
#include "Vector2D.h"

#include <cstddef>
#include <memory>
#include <vector>

// Anisotropy map from a flow map: contour directions in doubled-angle form, smoothed,
// written in one of three encodings.
class AnisotropyGenerator
{
public:
    // Output encodings; any other value is written as StandardVector.
    enum Format
    {
        StandardVector = 0,
        DoubledVector = 1,
        OrientationAngle = 2,
    };

    // The anisotropy map of the flow map; field is the working buffer and ends up holding
    // the smoothed field.
    static std::unique_ptr<Image> Generate(const Image& flow, int expansions, int format,
                                           std::vector<Vector2D>& field, const LogOutput* log);
    // The flow map's contour field, one vector per pixel (none without a flow map).
    static void PopulateArray(const Image* flow, std::vector<Vector2D>& field,
                              const LogOutput* log);
    // One 3 x 3 box-filter pass in place; the two outermost rows and columns become zero.
    static void Expand(Vector2D* buffer, int width, int height);

    // Kernels on contiguous row-major buffers. Every output element is computed on its
    // own, in a fixed order, so results do not depend on the thread count.

    // Doubled-angle contour vector of every pixel from the red plane (edge-clamped).
    static void Analyse(const float* red, int width, int height, Vector2D* field);
    // Writes every element of out: the 3 x 3 mean of in inside, zero on the two-pixel border.
    static void BoxPass(const Vector2D* in, int width, int height, Vector2D* out);
    // Pixel colours in the given format; DoubledVector normalises the field in place.
    static void Encode(Vector2D* field, std::size_t count, int format, Colour* out);
};
