/*
 * Computes one step of selection growth in the constructor and keeps the changed box as it was
 * before and after. Frontier picks the pixels able to raise a neighbour, their values less the
 * dropoff are offered to the neighbours in a scratch copy, and the box of raised pixels is cut
 * from both planes. The command stays empty when there is no frontier, the edge array has another
 * size or edges block every offer.
 */
#include "DepthEditorExpand.h"

#include "DepthEditor.h"
#include "EdgeArray.h"
#include "TouchedBox.h"

#include <algorithm>

DepthEditorExpand::DepthEditorExpand(int width, int height, const float* selection,
                                     const EdgeArray& edges, float dropoff)
    : width(width), height(height)
{
    const std::vector<Coord> frontier = Frontier(selection, dropoff);
    if (frontier.empty() || edges.Width() != width || edges.Height() != height)
        return;

    // Growth reaches at most one pixel beyond the frontier.
    TouchedBox reach;
    for (const Coord& c : frontier)
        reach.Include(c.x, c.y);
    // The margin is clipped to the plane: at width 100, a frontier spanning x 0 to 40 gives rx0 0,
    // rx1 41 and rw 42.
    const int rx0 = std::max(0, reach.minX - 1), ry0 = std::max(0, reach.minY - 1);
    const int rx1 = std::min(width - 1, reach.maxX + 1), ry1 = std::min(height - 1, reach.maxY + 1);
    const int rw = rx1 - rx0 + 1;
    auto at = [width](int x, int y) { return static_cast<std::size_t>(y) * width + x; };
    std::vector<float> grown(static_cast<std::size_t>(rw) * (ry1 - ry0 + 1));
    for (int y = ry0; y <= ry1; ++y)
        std::copy_n(selection + at(rx0, y), rw,
                    grown.begin() + static_cast<std::ptrdiff_t>(y - ry0) * rw);

    TouchedBox changed;
    auto offer = [&](int x, int y, float e)
    {
        // The scratch copy starts at (rx0, ry0), so plane coordinates are shifted before indexing.
        // Where several pixels offer to one neighbour the largest value stays, whatever the order
        // of the frontier.
        float& v = grown[static_cast<std::size_t>(y - ry0) * rw + (x - rx0)];
        if (e > v)
        {
            v = e;
            changed.Include(x, y);
        }
    };
    // Values spread from the input selection, not from this pass, so one step per command.
    for (const Coord& c : frontier)
    {
        const int x = c.x, y = c.y;
        // With a dropoff of 0.25 a pixel at 1 offers 0.75: a neighbour at 0.5 takes it, one at 0.8
        // keeps its own value.
        const float e = selection[at(x, y)] - dropoff;
        // A pixel owns only its right and lower boundaries, so the left and upper ones are asked
        // of the neighbour on that side. The bounds test comes first to keep that lookup inside
        // the array.
        if (x > 0 && !edges.Right(x - 1, y))
            offer(x - 1, y, e);
        if (x < width - 1 && !edges.Right(x, y))
            offer(x + 1, y, e);
        if (y > 0 && !edges.Lower(x, y - 1))
            offer(x, y - 1, e);
        if (y < height - 1 && !edges.Lower(x, y))
            offer(x, y + 1, e);
    }
    // Frontier does not look at edges, so a frontier can exist and still change nothing.
    if (changed.IsEmpty())
        return;

    empty = false;
    KeepBlock(changed);
    before.resize(static_cast<std::size_t>(blockWidth) * blockHeight);
    after.resize(before.size());
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
        {
            const std::size_t k = static_cast<std::size_t>(j) * blockWidth + i;
            before[k] = selection[at(x0 + i, y0 + j)];
            after[k] = grown[static_cast<std::size_t>(y0 + j - ry0) * rw + (x0 + i - rx0)];
        }
}

std::vector<Coord> DepthEditorExpand::Frontier(const float* s, float dropoff) const
{
    std::vector<Coord> frontier;
    auto at = [this, s](int x, int y) { return s[static_cast<std::size_t>(y) * width + x]; };
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
        {
            const float v = at(x, y);
            // The negated test also skips a NaN.
            if (!(v > 0))
                continue;
            const float e = v - dropoff;
            if ((x > 0 && e > at(x - 1, y)) || (x < width - 1 && e > at(x + 1, y)) ||
                (y > 0 && e > at(x, y - 1)) || (y < height - 1 && e > at(x, y + 1)))
                frontier.push_back({x, y});
        }
    return frontier;
}

void DepthEditorExpand::ApplyCommand(DepthEditor* editor)
{
    if (!empty)
        editor->CopySelectionBlock(x0, y0, blockWidth, blockHeight, after.data());
}

void DepthEditorExpand::UndoCommand(DepthEditor* editor)
{
    if (!empty)
        editor->CopySelectionBlock(x0, y0, blockWidth, blockHeight, before.data());
}

std::size_t DepthEditorExpand::ByteSize() const
{
    return sizeof(*this) + (before.size() + after.size()) * sizeof(float);
}
