#include "DepthEditorShift.h"

#include "DepthEditor.h"
#include "TouchedBox.h"

#include <utility>

DepthEditorShift::DepthEditorShift(int width, int height, float amount)
    : width(width), height(height), amount(amount)
{
}

void DepthEditorShift::ApplyCommand(DepthEditor* editor)
{
    float* depth = editor->EditableDepth();
    const float* s = editor->GetSelection().data();
    if (!depth || editor->Width() != width || editor->Height() != height)
        return;
    // The selection is read now: the history is linear, so it is the one the shift was
    // made with. Only the selected box is touched and remembered.
    TouchedBox box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (s[static_cast<std::size_t>(y) * width + x] != 0)
                box.Include(x, y);
    KeepBlock(box);
    replaced.resize(static_cast<std::size_t>(blockWidth) * blockHeight);
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
        {
            const std::size_t at = static_cast<std::size_t>(y0 + j) * width + (x0 + i);
            replaced[static_cast<std::size_t>(j) * blockWidth + i] = depth[at];
            depth[at] += amount * s[at];
        }
    Notify(editor, depth);
}

void DepthEditorShift::SwapBlock(float* depth)
{
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
            std::swap(depth[static_cast<std::size_t>(y0 + j) * width + (x0 + i)],
                      replaced[static_cast<std::size_t>(j) * blockWidth + i]);
}

void DepthEditorShift::Notify(DepthEditor* editor, float* depth)
{
    // A depth map that cannot be rebuilt (no memory) takes the change back: the depth
    // and its map never disagree.
    try
    {
        editor->NotifyDepthChanged();
    }
    catch (...)
    {
        SwapBlock(depth);
        throw;
    }
}

void DepthEditorShift::UndoCommand(DepthEditor* editor)
{
    float* depth = editor->EditableDepth();
    if (!depth || editor->Width() != width || editor->Height() != height)
        return;
    // Swapped, not copied: the shifted values stay at hand should the rebuild fail. A
    // redo shifts afresh and fills them again.
    SwapBlock(depth);
    Notify(editor, depth);
}

std::size_t DepthEditorShift::ByteSize() const
{
    return sizeof(*this) + replaced.size() * sizeof(float);
}
