#pragma once

#include "DepthEditorBlockCommand.h"

#include <vector>

// Deselecting everything. Keeps only the box of pixels that were selected.
class DepthEditorClearSelection : public DepthEditorBlockCommand
{
public:
    DepthEditorClearSelection(int width, int height, const float* selection);

    void ApplyCommand(DepthEditor* editor) override;
    void UndoCommand(DepthEditor* editor) override;
    bool IsEmpty() const override { return saved.empty(); }
    std::size_t ByteSize() const override;

private:
    std::vector<float> saved;
};
