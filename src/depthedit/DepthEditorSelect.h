#pragma once

#include "DepthEditorBlockCommand.h"
#include "TileSnapshot.h"
#include "TouchedBox.h"

#include <memory>
#include <vector>

// One selection-painting stroke. While the stroke runs it writes the editor's selection
// and remembers the values it replaced; Finalise keeps only the box it touched.
class DepthEditorSelect : public DepthEditorBlockCommand
{
public:
    // selection: the editor's W x H values, written by SelectPixel until Finalise.
    DepthEditorSelect(int width, int height, float* selection, float depthBand, float clickDepth);

    // Brush value v (negative removes: it targets v + 1) at (x, y), whose depth is given.
    // Adding only raises a pixel and removing only lowers it. Returns the pixel's value
    // afterwards; 0 once finalised.
    float SelectPixel(int x, int y, float v, float depth);
    void Finalise();
    bool IsFinalised() const { return finalised; }
    // Before Finalise: puts back every value it changed; returns the box they lie in.
    TouchedBox RollBack();

    void ApplyCommand(DepthEditor* editor) override;
    void UndoCommand(DepthEditor* editor) override;
    bool IsEmpty() const override { return finalised && empty; }
    std::size_t ByteSize() const override;

private:
    int width;
    int height;
    float* live;
    std::unique_ptr<TileSnapshot<float>> replaced;
    float clickDepth;
    float depthBand;
    TouchedBox touched;
    bool finalised = false;
    bool empty = false;
    std::vector<float> before;
    std::vector<float> after;
};
