#pragma once

#include "SpriteDrawer.h"

// The sprite as one quad.
class BillboardDrawer : public SpriteDrawer
{
public:
    void Draw(const DrawContext& context) override;
};
