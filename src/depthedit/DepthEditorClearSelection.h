#pragma once

#include "DepthEditorCommand.h"

#include <vector>

// Deselecting everything. Keeps only the box of pixels that were selected.
class DepthEditorClearSelection : public DepthEditorCommand
{
public:
    DepthEditorClearSelection(int width, int height, const float* selection);

    void ApplyCommand(DepthEditor* editor) override;
    void UndoCommand(DepthEditor* editor) override;
    bool IsEmpty() const override { return saved.empty(); }
    std::size_t ByteSize() const override;

private:
    int x0 = 0;
    int y0 = 0;
    int blockWidth = 0;
    int blockHeight = 0;
    std::vector<float> saved;
};
