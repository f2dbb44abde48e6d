#pragma once

#include <cstdint>

// How a bevel rises from the outline to its full height.
enum class BevelProfile : int
{
    Linear = 0, // a straight chamfer
    Round = 1,  // a quarter circle: steep at the outline, easing into the top
    Sharp = 2,  // the reverse curve: gentle at the outline, steep at the inner edge
};

class OutlineDistance
{
public:
    // Exact squared Euclidean distance from each pixel centre to the nearest centre of a
    // pixel outside the mask; the pixels around the image count as outside. Two passes
    // (columns, then the lower envelope of parabolas along each row); every line on its
    // own, so the result is the same for any thread count. 0 outside the mask.
    static void SquaredDistances(const std::uint8_t* mask, int width, int height,
                                 std::int32_t* squared);

    // A rim `width` pixels wide: 0 at the outline, `width` high where the distance to the
    // outline reaches `width`, shaped by the profile. 0 outside the mask. With `add`, the
    // rim times `weight` is added to the heights there.
    static void Bevel(const std::uint8_t* mask, int w, int h, float width, BevelProfile profile,
                      float* heights, float weight = 1.0f, bool add = false);

    // The profile at t = 0 (outline) to 1 (inner edge).
    static float Profile(BevelProfile profile, float t);
};
