#pragma once

#include "Coord.h"
#include "DepthEditorCommand.h"

#include <vector>

class EdgeArray;

// Growing the selection by one pixel: each pixel that stands above a neighbour by more
// than the dropoff hands that neighbour its value less the dropoff, never across an edge.
// The whole growth is computed when the command is made.
class DepthEditorExpand : public DepthEditorCommand
{
public:
    DepthEditorExpand(int width, int height, const float* selection, const EdgeArray& edges,
                      float dropoff);

    // Nothing to grow: the editor discards such a command.
    bool IsEmpty() const override { return empty; }
    void ApplyCommand(DepthEditor* editor) override;
    void UndoCommand(DepthEditor* editor) override;
    std::size_t ByteSize() const override;

    int BlockX() const { return x0; }
    int BlockY() const { return y0; }
    int BlockWidth() const { return blockWidth; }
    int BlockHeight() const { return blockHeight; }

private:
    std::vector<Coord> Frontier(const float* selection, float dropoff) const;

    int width;
    int height;
    bool empty = true;
    int x0 = 0;
    int y0 = 0;
    int blockWidth = 0;
    int blockHeight = 0;
    std::vector<float> before;
    std::vector<float> after;
};
