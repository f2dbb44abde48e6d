#pragma once

#include "DepthEditorBlockCommand.h"
#include "TileSnapshot.h"
#include "TouchedBox.h"

#include <cstdint>
#include <memory>
#include <vector>

// One change of edge flags: an edge stroke, a detection, clearing all edges or removing
// specks. Writes the editor's flags while it is fed and remembers the ones it replaced;
// Finalise keeps only the box it touched.
class DepthEditorEdgeSelect : public DepthEditorBlockCommand
{
public:
    // right, lower: the editor's W x H flag arrays, written by SelectPixel until Finalise.
    DepthEditorEdgeSelect(int width, int height, std::uint8_t* right, std::uint8_t* lower);

    // Sets the lower-edge (lower true) or right-edge flag of (x, y). Returns true when
    // the flag changed, and also when it was already set.
    bool SelectPixel(int x, int y, bool lower, bool value);
    void Finalise();
    bool IsFinalised() const { return finalised; }
    // Before Finalise: puts back every flag it changed; returns the box they lie in.
    TouchedBox RollBack();

    void ApplyCommand(DepthEditor* editor) override;
    void UndoCommand(DepthEditor* editor) override;
    bool IsEmpty() const override { return finalised && empty; }
    std::size_t ByteSize() const override;

private:
    using Snapshot = TileSnapshot<std::uint8_t>;
    static std::vector<std::uint8_t> Crop(const Snapshot* replaced, const std::uint8_t* live,
                                          int width, int x0, int y0, int w, int h, bool wanted);

    int width;
    int height;
    std::uint8_t* liveRight;
    std::uint8_t* liveLower;
    std::unique_ptr<Snapshot> replacedRight;
    std::unique_ptr<Snapshot> replacedLower;
    TouchedBox touched;
    bool finalised = false;
    bool empty = false;
    std::vector<std::uint8_t> rightBefore;
    std::vector<std::uint8_t> rightAfter;
    std::vector<std::uint8_t> lowerBefore;
    std::vector<std::uint8_t> lowerAfter;
};
