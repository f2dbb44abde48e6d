/*
 * Edits edge flags in place while recording what is needed to reverse the edits. SelectPixel
 * captures a flag before overwriting it and widens the touched box; Finalise crops the old and new
 * flags of both planes to that box and releases the snapshots. From then on undo and redo hand
 * those blocks to the editor, while RollBack works only before Finalise.
 */
#include "DepthEditorEdgeSelect.h"

#include "DepthEditor.h"

DepthEditorEdgeSelect::DepthEditorEdgeSelect(int width, int height, std::uint8_t* right,
                                             std::uint8_t* lower)
    : DepthEditorBlockCommand(width, height), width(width), height(height), liveRight(right),
      liveLower(lower), replacedRight(std::make_unique<Snapshot>(width, height, right)),
      replacedLower(std::make_unique<Snapshot>(width, height, lower))
{
}

bool DepthEditorEdgeSelect::SelectPixel(int x, int y, bool lower, bool value)
{
    if (finalised || x < 0 || y < 0 || x >= width || y >= height)
        return false;
    std::uint8_t& flag = (lower ? liveLower : liveRight)[static_cast<std::size_t>(y) * width + x];
    // No change means no capture and no wider box; the result is then the flag itself, so clearing
    // a clear flag returns false.
    if ((flag != 0) == value)
        return flag != 0;
    (lower ? replacedLower : replacedRight)->Capture(x, y);
    flag = value ? 1 : 0;
    touched.Include(x, y);
    return true;
}

std::vector<std::uint8_t> DepthEditorEdgeSelect::Crop(const Snapshot* replaced,
                                                      const std::uint8_t* live, int width, int x0,
                                                      int y0, int w, int h, bool wanted)
{
    // Row by row, w flags each: in a 4 x 2 block at (3, 5), pixel (5, 6) lands at 1 * 4 + 2 = 6.
    // An empty box gives an empty vector.
    std::vector<std::uint8_t> block(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            const int x = x0 + i, y = y0 + j;
            block[static_cast<std::size_t>(j) * w + i] =
                wanted ? replaced->Before(x, y) : live[static_cast<std::size_t>(y) * width + x];
        }
    return block;
}

void DepthEditorEdgeSelect::Finalise()
{
    if (finalised)
        return;
    KeepBlock(touched);
    // Everything is copied before anything is given up, so a failure leaves it unfinished.
    std::vector<std::uint8_t> rb =
        Crop(replacedRight.get(), liveRight, width, x0, y0, blockWidth, blockHeight, true);
    std::vector<std::uint8_t> ra =
        Crop(nullptr, liveRight, width, x0, y0, blockWidth, blockHeight, false);
    std::vector<std::uint8_t> lb =
        Crop(replacedLower.get(), liveLower, width, x0, y0, blockWidth, blockHeight, true);
    std::vector<std::uint8_t> la =
        Crop(nullptr, liveLower, width, x0, y0, blockWidth, blockHeight, false);
    // Swaps cannot throw, so from here the switch to the finalised state runs to its end.
    rightBefore.swap(rb);
    rightAfter.swap(ra);
    lowerBefore.swap(lb);
    lowerAfter.swap(la);
    finalised = true;
    empty = touched.IsEmpty();
    replacedRight.reset();
    replacedLower.reset();
    liveRight = liveLower = nullptr;
}

TouchedBox DepthEditorEdgeSelect::RollBack()
{
    if (finalised || touched.IsEmpty())
        return {};
    // One box serves both planes, so this also visits flags that were never captured; Before must
    // return their current value.
    for (int y = touched.minY; y <= touched.maxY; ++y)
        for (int x = touched.minX; x <= touched.maxX; ++x)
        {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            liveRight[i] = replacedRight->Before(x, y);
            liveLower[i] = replacedLower->Before(x, y);
        }
    const TouchedBox undone = touched;
    touched = TouchedBox();
    return undone;
}

void DepthEditorEdgeSelect::ApplyCommand(DepthEditor* editor)
{
    // Until Finalise the blocks are empty although the box spans the whole plane, so copying then
    // would read past them.
    if (finalised && !empty)
        editor->CopyEdgeBlock(x0, y0, blockWidth, blockHeight, rightAfter.data(),
                              lowerAfter.data());
}

void DepthEditorEdgeSelect::UndoCommand(DepthEditor* editor)
{
    if (finalised && !empty)
        editor->CopyEdgeBlock(x0, y0, blockWidth, blockHeight, rightBefore.data(),
                              lowerBefore.data());
}

std::size_t DepthEditorEdgeSelect::ByteSize() const
{
    // The four blocks have equal size at one byte a flag; both snapshots are released together, so
    // testing one covers both.
    return sizeof(*this) + rightBefore.size() * 4 +
           (replacedRight ? replacedRight->ByteSize() + replacedLower->ByteSize() : 0);
}
