#pragma once

#include "SpriteDrawer.h"

#include <cstdint>
#include <vector>

class Image;

// The sprite as a 100 x 100 grid displaced by the depth map.
class MeshDrawer : public SpriteDrawer
{
public:
    void Draw(const DrawContext& context) override;

    // The heights of the 101 x 101 grid points, row by row, for the part `window` of a
    // depth map: each point takes the mean depth of the cell of pixels around it, so a
    // lone pixel at the outline makes no spike; depth 1 stands `multiplier` x ReliefScale.
    static std::vector<float> Relief(const Image& depth, const TextureWindow& window,
                                     float multiplier);
    // At the control's default (4) a head stands out a fifth of the sprite's height.
    static constexpr float ReliefScale = 0.1f;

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
