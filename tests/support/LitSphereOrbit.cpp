/*
 * Draws the frames independently of one another: the frame index becomes an angle, the angle a
 * light direction, and each pixel is shaded from the sphere's normal at its centre. No state
 * carries over, so equal arguments give equal frames.
 */
#include "LitSphereOrbit.h"

#include <algorithm>
#include <cmath>

namespace
{
std::uint8_t Shade(float base, float light)
{
    return static_cast<std::uint8_t>(std::clamp(base * light, 0.0f, 255.0f));
}

std::vector<std::uint8_t> Frame(int width, int height, float phase)
{
    // At phase 0 the light is at the top, as ny grows upwards. The fixed lz keeps it in front of
    // the sphere and its length constant.
    const float lx = 1.5f * std::sin(phase);
    const float ly = 1.5f * std::cos(phase);
    const float lz = 1.0f;
    const float length = std::sqrt(lx * lx + ly * ly + lz * lz);
    const float radius = 0.4f * static_cast<float>(std::min(width, height));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const float nx = (static_cast<float>(x) + 0.5f - 0.5f * width) / radius;
            const float ny = (0.5f * height - static_cast<float>(y) - 0.5f) / radius;
            const float r2 = nx * nx + ny * ny;
            p[3] = 255;
            // Leaving here outside the disc also keeps the square root below from a negative
            // argument.
            if (r2 >= 1.0f)
            {
                p[0] = p[1] = p[2] = 25;
                continue;
            }
            const float nz = std::sqrt(1.0f - r2);
            const float diffuse = std::max(0.0f, (nx * lx + ny * ly + nz * lz) / length);
            const float light = 0.15f + 0.85f * diffuse;
            p[0] = Shade(230, light);
            p[1] = Shade(190, light);
            p[2] = Shade(150, light);
        }
    return rgba;
}
} // namespace

std::vector<std::vector<std::uint8_t>> LitSphereOrbit(int width, int height, int frameCount)
{
    std::vector<std::vector<std::uint8_t>> frames;
    // The last angle stops short of a full turn, so a looped animation doesn't repeat a frame:
    // four frames give 0, 1/4, 1/2 and 3/4 of the orbit.
    for (int i = 0; i < frameCount; ++i)
        frames.push_back(Frame(width, height, static_cast<float>(i) / frameCount * 6.2832f));
    return frames;
}
