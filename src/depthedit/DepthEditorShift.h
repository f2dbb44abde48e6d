#pragma once

#include "DepthEditorCommand.h"

#include <vector>

// Moving the selected depth toward (positive amount) or away from the viewer, in
// proportion to each pixel's selection value. Undo puts back the exact depth values it
// replaced, so a shift and its undo leave the depth bit for bit as it was.
class DepthEditorShift : public DepthEditorCommand
{
public:
    DepthEditorShift(int width, int height, float amount);

    void ApplyCommand(DepthEditor* editor) override;
    void UndoCommand(DepthEditor* editor) override;
    bool IsEmpty() const override { return false; }
    std::size_t ByteSize() const override;

private:
    int width;
    int height;
    float amount;
    int x0 = 0;
    int y0 = 0;
    int blockWidth = 0;
    int blockHeight = 0;
    std::vector<float> replaced;
};
