#pragma once

#include "SpriteDrawer.h"

#include <cstdint>
#include <vector>

// The sprite as a 100 x 100 grid displaced by the depth map.
class MeshDrawer : public SpriteDrawer
{
public:
    void Draw(const DrawContext& context) override;

private:
    const std::vector<float>& Heights(const DrawContext& context);

    // Sampling the depth field is the costly part of the mesh: kept until the depth map
    // or the multiplier changes.
    const void* processor = nullptr;
    const void* depthImage = nullptr;
    std::uint64_t revision = 0;
    float depthMultiplier = 0;
    TextureWindow window;
    std::vector<float> heights; // 101 x 101 grid points
};
