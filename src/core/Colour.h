#pragma once

#include "Vector3D.h"

#include <cstddef>
#include <cstdint>
#include <string>

// RGBA in nominal 0..1; nothing clamps until a value is written to an image.
class Colour
{
public:
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    Colour() = default;
    Colour(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}

    Vector3D GetAsNormal() const;
    void SetFromNormal(Vector3D n);

    // "(r, g, b, a)" in 0..255, truncated.
    std::string GetAsString() const;
    // Throws Exception_ColourRead on malformed text.
    void GetFromString(const std::string& text);

    Colour operator*(float f) const;
    Colour& operator*=(float f);
    void AlphaMult();

    // Tolerant equality: summed channel difference below 0.01.
    bool operator==(const Colour& o) const;
    bool operator!=(const Colour& o) const { return !(*this == o); }
    // Orders by brightness only; equal brightness means equivalent.
    bool operator<(const Colour& o) const;

    float GetBrightness() const;
    float GetSaturation() const;
    float GetHue() const;
};

std::uint64_t Hash(const Colour& c);

struct ColourHash
{
    std::size_t operator()(const Colour& c) const { return static_cast<std::size_t>(Hash(c)); }
};
