#pragma once

#include "DepthEditorBlockCommand.h"

#include <vector>

// Moving the selected depth toward (positive amount) or away from the viewer, in
// proportion to each pixel's selection value. Undo puts back the exact depth values it
// replaced, so a shift and its undo leave the depth bit for bit as it was.
class DepthEditorShift : public DepthEditorBlockCommand
{
public:
    DepthEditorShift(int width, int height, float amount);

    void ApplyCommand(DepthEditor* editor) override;
    void UndoCommand(DepthEditor* editor) override;
    bool IsEmpty() const override { return false; }
    std::size_t ByteSize() const override;

private:
    void SwapBlock(float* depth);
    void Notify(DepthEditor* editor, float* depth);

    int width;
    int height;
    float amount;
    std::vector<float> replaced;
};
