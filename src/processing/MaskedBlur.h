#pragma once

#include <cstdint>

// A near-Gaussian blur (three box passes each way) that sees only the pixels inside a
// mask: out = blur(values * inside) / blur(inside), so the colour around a sprite never
// bleeds into its edge. Running sums along each line in a fixed order: the same result for
// any thread count.
class MaskedBlur
{
public:
    static constexpr int Passes = 3;
    static constexpr int MaxRadius = 64;

    // values and out: width * height, row-major (they may be the same buffer). inside:
    // non-zero inside, or null for every pixel. Outside pixels get 0. radius 0 copies.
    static void Blur(const float* values, const std::uint8_t* inside, int width, int height,
                     int radius, float* out);
    // values minus their blur (0 outside) into out, which must not be values; with `add`,
    // that times `weight` is added to out.
    static void HighPass(const float* values, const std::uint8_t* inside, int width, int height,
                         int radius, float* out, float weight, bool add);
};
