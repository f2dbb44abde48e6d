/*
 * Paints straight into the editor's selection and keeps the values it overwrites. SelectPixel
 * turns a brush value into a target, weakened by distance from the clicked depth, and captures a
 * pixel before changing it. Finalise copies the touched box before and after the stroke, then lets
 * go of the live array; undo and redo use those copies.
 */
#include "DepthEditorSelect.h"

#include "DepthEditor.h"

#include <cmath>

DepthEditorSelect::DepthEditorSelect(int width, int height, float* selection, float depthBand,
                                     float clickDepth)
    : DepthEditorBlockCommand(width, height), width(width), height(height), live(selection),
      replaced(std::make_unique<TileSnapshot<float>>(width, height, selection)),
      clickDepth(clickDepth), depthBand(depthBand)
{
}

float DepthEditorSelect::SelectPixel(int x, int y, float v, float depth)
{
    if (finalised || x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const bool removing = v < 0;
    float target = removing ? v + 1 : v;
    float& value = live[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x)];
    if (depthBand > 0)
    {
        const float d = std::fabs(depth - clickDepth);
        if (d > depthBand)
            return value;
        // Adding 0.8 with band 0.5 at depth distance 0.125 gives 0.8 * 0.75 = 0.6: a pixel at 0.4
        // rises to 0.6, one at 0.7 stays. A band of zero or less skips this scaling.
        target *= 1 - d / depthBand;
    }
    // The negated tests also turn away a NaN target, which a NaN depth produces when the band is
    // on.
    if (removing ? !(target < value) : !(target > value))
        return value;
    replaced->Capture(x, y);
    value = target;
    touched.Include(x, y);
    return target;
}

void DepthEditorSelect::Finalise()
{
    if (finalised)
        return;
    KeepBlock(touched);
    const std::size_t n =
        static_cast<std::size_t>(blockWidth) * static_cast<std::size_t>(blockHeight);
    // Made before anything is given up, so a failure leaves the stroke unfinished.
    before.resize(n);
    after.resize(n);
    // Only the two resizes above allocate; if one throws, the snapshot and touched box still stand
    // and RollBack can restore the selection.
    finalised = true;
    empty = touched.IsEmpty();
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
        {
            const std::size_t k = static_cast<std::size_t>(j) * blockWidth + i;
            const int x = x0 + i, y = y0 + j;
            before[k] = replaced->Before(x, y);
            after[k] = live[static_cast<std::size_t>(y) * width + x];
        }
    replaced.reset();
    live = nullptr;
}

TouchedBox DepthEditorSelect::RollBack()
{
    if (finalised || touched.IsEmpty())
        return {};
    for (int y = touched.minY; y <= touched.maxY; ++y)
        for (int x = touched.minX; x <= touched.maxX; ++x)
            live[static_cast<std::size_t>(y) * width + x] = replaced->Before(x, y);
    const TouchedBox undone = touched;
    // Emptying the box makes a second RollBack return at once.
    touched = TouchedBox();
    return undone;
}

void DepthEditorSelect::ApplyCommand(DepthEditor* editor)
{
    if (finalised && !empty)
        editor->CopySelectionBlock(x0, y0, blockWidth, blockHeight, after.data());
}

void DepthEditorSelect::UndoCommand(DepthEditor* editor)
{
    // An unfinished stroke has no blocks to copy yet; RollBack is what reverses it.
    if (finalised && !empty)
        editor->CopySelectionBlock(x0, y0, blockWidth, blockHeight, before.data());
}

std::size_t DepthEditorSelect::ByteSize() const
{
    return sizeof(*this) + (before.size() + after.size()) * sizeof(float) +
           (replaced ? replaced->ByteSize() : 0);
}
