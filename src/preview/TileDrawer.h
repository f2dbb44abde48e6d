#pragma once

#include "SpriteDrawer.h"

// 5 x 5 copies of the sprite around the centre one; the outer copies rely on the maps'
// textures repeating.
class TileDrawer : public SpriteDrawer
{
public:
    void Draw(const DrawContext& context) override;
};
