#pragma once

#include "Coord.h"
#include "DepthEditorBlockCommand.h"

#include <vector>

class EdgeArray;

// Growing the selection by one pixel: each pixel that stands above a neighbour by more
// than the dropoff hands that neighbour its value less the dropoff, never across an edge.
// The whole growth is computed when the command is made.
class DepthEditorExpand : public DepthEditorBlockCommand
{
public:
    DepthEditorExpand(int width, int height, const float* selection, const EdgeArray& edges,
                      float dropoff);

    // Nothing to grow: the editor discards such a command.
    bool IsEmpty() const override { return empty; }
    void ApplyCommand(DepthEditor* editor) override;
    void UndoCommand(DepthEditor* editor) override;
    std::size_t ByteSize() const override;

private:
    std::vector<Coord> Frontier(const float* selection, float dropoff) const;

    int width;
    int height;
    bool empty = true;
    std::vector<float> before;
    std::vector<float> after;
};
