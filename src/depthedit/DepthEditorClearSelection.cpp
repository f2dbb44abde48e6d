/*
 * Finds the smallest box that holds every non-zero selection value and copies it, so undoing a
 * clear costs memory for that box and not for the plane. The constructor only reads the selection;
 * the clearing itself waits for ApplyCommand.
 */
#include "DepthEditorClearSelection.h"

#include "DepthEditor.h"
#include "TouchedBox.h"

DepthEditorClearSelection::DepthEditorClearSelection(int width, int height, const float* selection)
{
    TouchedBox box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (selection[static_cast<std::size_t>(y) * width + x] != 0)
                box.Include(x, y);
    if (box.IsEmpty())
        return;
    KeepBlock(box);
    saved.resize(static_cast<std::size_t>(blockWidth) * blockHeight);
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
            saved[static_cast<std::size_t>(j) * blockWidth + i] =
                selection[static_cast<std::size_t>(y0 + j) * width + (x0 + i)];
}

void DepthEditorClearSelection::ApplyCommand(DepthEditor* editor)
{
    editor->ClearSelectionValues();
}

void DepthEditorClearSelection::UndoCommand(DepthEditor* editor)
{
    // Pixels outside the box were already zero, so the box is all that has to be written back.
    if (!saved.empty())
        editor->CopySelectionBlock(x0, y0, blockWidth, blockHeight, saved.data());
}

std::size_t DepthEditorClearSelection::ByteSize() const
{
    return sizeof(*this) + saved.size() * sizeof(float);
}
