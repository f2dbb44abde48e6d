/*
 * Adds amount times the selection to the depth on each apply, saving the depth of the selected box
 * first so that undo can write it back. ApplyCommand has to run before UndoCommand, because it
 * sets the block and fills the saved values; until then the block is 0 x 0. Both return early when
 * the editor gives no editable depth or its size differs from the command's.
 */
#include "DepthEditorShift.h"

#include "DepthEditor.h"
#include "TouchedBox.h"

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
    // With nothing selected the block is 0 x 0 and the loops below do not run. A redo works the
    // box out again and overwrites the saved values.
    KeepBlock(box);
    replaced.resize(static_cast<std::size_t>(blockWidth) * blockHeight);
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
        {
            const std::size_t at = static_cast<std::size_t>(y0 + j) * width + (x0 + i);
            // Saved before the addition, since subtracting the same product later could be off by
            // rounding. With amount 2, a selection of 0.5 moves the depth by 1.
            replaced[static_cast<std::size_t>(j) * blockWidth + i] = depth[at];
            depth[at] += amount * s[at];
        }
    editor->NotifyDepthChanged();
}

void DepthEditorShift::UndoCommand(DepthEditor* editor)
{
    float* depth = editor->EditableDepth();
    if (!depth || editor->Width() != width || editor->Height() != height)
        return;
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
            depth[static_cast<std::size_t>(y0 + j) * width + (x0 + i)] =
                replaced[static_cast<std::size_t>(j) * blockWidth + i];
    editor->NotifyDepthChanged();
}

std::size_t DepthEditorShift::ByteSize() const
{
    return sizeof(*this) + replaced.size() * sizeof(float);
}
