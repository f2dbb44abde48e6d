#pragma once

#include "SpineData.h"
#include "SpriteDrawer.h"

// A posed Spine skeleton in place of the sprite, textured with the atlas pages'
// coordinates so each page's maps light its attachments.
class SpineDrawer : public SpriteDrawer
{
public:
    // The skeleton the next Draw sends; not owned.
    void SetSkeleton(const SpineData* data) { skeleton = data; }
    void Draw(const DrawContext& context) override;

private:
    const SpineData* skeleton = nullptr;
    SpineDrawList list; // kept between frames so its buffers are reused
};
