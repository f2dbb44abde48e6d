#pragma once

#include "DepthEditorCommand.h"
#include "TouchedBox.h"

// A command that remembers one box of the editor's W x H planes: the box it touched.
class DepthEditorBlockCommand : public DepthEditorCommand
{
public:
    int BlockX() const { return x0; }
    int BlockY() const { return y0; }
    int BlockWidth() const { return blockWidth; }
    int BlockHeight() const { return blockHeight; }

protected:
    DepthEditorBlockCommand() = default;
    // A stroke still being fed may touch anywhere: its box is the whole plane until then.
    DepthEditorBlockCommand(int width, int height) : blockWidth(width), blockHeight(height) {}

    // Keeps `box` as the block; an empty box leaves a 0 x 0 block at the origin.
    void KeepBlock(const TouchedBox& box)
    {
        const bool none = box.IsEmpty();
        x0 = none ? 0 : box.minX;
        y0 = none ? 0 : box.minY;
        blockWidth = box.Width();
        blockHeight = box.Height();
    }

    int x0 = 0;
    int y0 = 0;
    int blockWidth = 0;
    int blockHeight = 0;
};
