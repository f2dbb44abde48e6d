#pragma once

#include "Colour.h"
#include "Vector3D.h"

#include <vector>

enum class LightType
{
    Point,
    Directional
};

// One light of the scene, in sprite space (the sprite spans y from -1 to 1, z toward the
// viewer). A directional light shines from its position toward the sprite's centre.
struct Light
{
    LightType type = LightType::Point;
    Vector3D position{-0.7f, 0.7f, 1.0f};
    Colour colour{1, 1, 0.85f, 1};
    float intensity = 0.8f;
    // Point lights only: the strength of the fall-off with distance, and the distance at
    // which the light has faded smoothly to nothing (0: no such edge).
    float attenuation = 0;
    float radius = 0;
    bool on = true;
    bool castsShadows = true;

    bool Directional() const { return type == LightType::Directional; }
    // What the shaders take.
    Colour Radiance() const { return colour * intensity; }
    bool operator==(const Light& o) const;
    bool operator!=(const Light& o) const { return !(*this == o); }
};

// The scene's lights in order. Light 1 follows the cursor and the orbits; the others stay
// where the artist puts them. Never empty and never longer than MaxLights.
class LightList
{
public:
    static constexpr int MaxLights = 16;

    LightList() : lights(1) {}

    int Count() const { return static_cast<int>(lights.size()); }
    bool Full() const { return Count() >= MaxLights; }
    bool Has(int index) const { return index >= 0 && index < Count(); }
    Light& operator[](int index) { return lights[static_cast<std::size_t>(index)]; }
    const Light& operator[](int index) const { return lights[static_cast<std::size_t>(index)]; }
    Light& First() { return lights.front(); }
    const Light& First() const { return lights.front(); }

    // Appended at the end, so the numbers the artist knows stay put. Each returns the new
    // light's index, or -1 when the list is full (or, for Duplicate, no such light).
    int Add(const Light& light);
    int Duplicate(int index);
    // False for the only light or an index out of range.
    bool Remove(int index);

    std::vector<Light>::const_iterator begin() const { return lights.begin(); }
    std::vector<Light>::const_iterator end() const { return lights.end(); }
    bool operator==(const LightList& o) const { return lights == o.lights; }
    bool operator!=(const LightList& o) const { return !(*this == o); }

private:
    std::vector<Light> lights;
};
