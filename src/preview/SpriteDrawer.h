#pragma once

#include "PreviewDisplay.h"

#include <functional>

class ImageProcessor;
class QOpenGLFunctions_2_1;

// What a sprite drawer gets for one frame; the matrices and the program are set already.
struct DrawContext
{
    QOpenGLFunctions_2_1* gl = nullptr;
    const ImageProcessor* processor = nullptr;
    // Width / height of the sprite, which spans y from -1 to 1.
    float aspect = 1;
    float depthMultiplier = 0;
    // What part of the maps to draw (the sprite quad shows it edge to edge).
    TextureWindow window;
    // Binds the maps of an atlas page, for drawers whose parts come from several (empty:
    // the current set's maps are bound already).
    std::function<void(int page)> bindPage;
};

// One way of sending the sprite's geometry (billboard, tiles, mesh).
class SpriteDrawer
{
public:
    virtual ~SpriteDrawer() = default;
    virtual void Draw(const DrawContext& context) = 0;
};
