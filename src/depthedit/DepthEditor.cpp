/*
 * Lets a user edit a depth map by hand: a selection mask is painted or grown, edge flags between
 * neighbouring pixels fence the brush in, and a shift is applied to the depth. A drag runs from
 * LeftMouseClick through ReceiveMousePosition to LeftMouseRelease, with its open command held in
 * `stroke` until EndStroke finalises and records it or AbandonStroke rolls it back. Undo, Redo and
 * the whole-map operations close an open stroke first, so the history stays in the order things
 * were done. Selection and edges each have a picture beside their values, which must be repainted
 * whenever the values change.
 */
#include "DepthEditor.h"

#include "DepthEditorClearSelection.h"
#include "DepthEditorEdgeSelect.h"
#include "DepthEditorExpand.h"
#include "DepthEditorSelect.h"
#include "DepthEditorShift.h"
#include "DepthPyramid.h"
#include "MathFunctions.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Path steps of a pixel the brush has not reached.
constexpr int Unreached = 1000;

// Negative brush settings count as zero, so the brush's reach cannot fall below zero.
int Positive(int v)
{
    return v > 0 ? v : 0;
}
} // namespace

// If either dimension is not positive both become zero (5 x 0 is stored as 0 x 0), which is why
// other methods test only `width == 0`. Index(0, height) is one past the last pixel, hence the
// pixel count. The later members are built from the stored width and height, not from w and h, so
// those two must be initialised first.
DepthEditor::DepthEditor(int w, int h, DepthPyramid* depth)
    : width(w > 0 && h > 0 ? w : 0), height(w > 0 && h > 0 ? h : 0), selectionImage(width, height),
      selection(Index(0, height)), depth(depth), edges(width, height)
{
    RepaintSelection();
}

DepthEditor::~DepthEditor() = default;

void DepthEditor::SetDepthChangedCallback(std::function<void()> callback)
{
    depthChanged = std::move(callback);
}

DepthEditor::CursorPixel DepthEditor::MapCursor(Vector2D position, int w, int h)
{
    CursorPixel at;
    if (w <= 0 || h <= 0)
        return at;
    // The view spans -a to a across and 1 down to -1. For a 200 x 100 map a is 2, so x = 0 gives
    // fx = 100 and y = 0.5 gives fy = 25.
    const float a = static_cast<float>(w) / static_cast<float>(h);
    const float fx =
        Clamp((position.x + a) / (2 * a) * static_cast<float>(w), 0.0f, static_cast<float>(w));
    const float fy =
        Clamp((1 - position.y) * 0.5f * static_cast<float>(h), 0.0f, static_cast<float>(h));
    // NaN coordinates fall through both clamps; they land on pixel 0.
    at.px = std::isfinite(fx) ? Clamp(static_cast<int>(fx), 0, w - 1) : 0;
    // The finite test has to come before the cast, since converting a NaN to int is undefined.
    at.py = std::isfinite(fy) ? Clamp(static_cast<int>(fy), 0, h - 1) : 0;
    // The offset within the pixel can reach 1: at the right border of a 200 wide map fx is 200, px
    // is held at 199 and u becomes 1. NearestCorner needs this to reach the last corner.
    at.u = std::isfinite(fx) ? fx - static_cast<float>(at.px) : 0;
    at.w = std::isfinite(fy) ? fy - static_cast<float>(at.py) : 0;
    return at;
}

float DepthEditor::DepthAt(int x, int y) const
{
    // The cast only shares EditableDepth's checks with a const method; nothing is written through
    // the pointer.
    const float* level = const_cast<DepthEditor*>(this)->EditableDepth();
    return level ? level[Index(x, y)] : 0.0f;
}

float* DepthEditor::EditableDepth()
{
    // Checked on each call, so a pyramid whose finest level does not match the editor's size
    // counts as no depth at all, instead of being indexed with the wrong row length. Callers must
    // handle null.
    if (!depth || depth->LevelCount() < 1 || depth->Width(0) != width ||
        depth->Height(0) != height || width == 0)
        return nullptr;
    return depth->Level(0).data();
}

void DepthEditor::NotifyDepthChanged()
{
    // Calling an empty std::function throws, so having no callback set must be tested for.
    if (depthChanged)
        depthChanged();
}

void DepthEditor::RepaintSelection()
{
    // Row by row: a new editor is made after every depth generation, and pixel by pixel
    // the blank image cost more than the generation itself.
    const float* values = selection.data();
    const int w = width;
    selectionImage.WriteColourRows(
        [values, w](int y, Colour* row)
        {
            // The cast comes before the product, so the row offset is not computed in int.
            const float* in = values + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x)
                row[x] = Colour(in[x], in[x], in[x], 1);
        });
}

void DepthEditor::PaintSelectionPixel(int x, int y)
{
    // The image keeps its own colours, so a single changed selection value shows only after this
    // call.
    const float s = selection[Index(x, y)];
    selectionImage.SetPixel(x, y, Colour(s, s, s, 1));
}

void DepthEditor::LeftMouseClick(Vector2D position)
{
    // A stroke still open here, its release not received, is recorded as its own step before a new
    // one starts.
    EndStroke();
    if (width == 0)
        return;
    // A stroke's snapshots and the brush's scratch may grow to the map's size.
    Claim(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(float));
    // From here on a stroke may exist and have changed values, so a failure has to undo it. The
    // claim above stays outside because it throws before anything has changed.
    try
    {
        if (mode == DepthEditMode::AddEdges || mode == DepthEditMode::RemoveEdges)
        {
            stroke = NewEdgeCommand();
            const CursorPixel at = MapCursor(position, width, height);
            // A click picks the edge nearest the cursor; the drag after it draws from the
            // pixel corner nearest the click.
            PickEdge(at, *static_cast<DepthEditorEdgeSelect*>(stroke.get()));
            // Kept for ChainEdges, which draws from this corner at the next mouse move.
            strokeCorner = NearestCorner(at);
            return;
        }
        const CursorPixel at = MapCursor(position, width, height);
        // The depth under the click is read once, so every later dab of the stroke works with the
        // same starting depth.
        stroke = std::make_unique<DepthEditorSelect>(width, height, selection.data(), depthBand,
                                                     DepthAt(at.px, at.py));
        // The click itself paints one dab, by the same path as a drag.
        ReceiveMousePosition(position);
    }
    catch (...)
    {
        // If the first dab failed, ReceiveMousePosition has already abandoned the stroke, and this
        // second call finds none and does nothing.
        AbandonStroke();
        throw;
    }
}

void DepthEditor::ReceiveMousePosition(Vector2D position)
{
    if (!stroke)
        return;
    const CursorPixel at = MapCursor(position, width, height);
    try
    {
        // The open command's type, not the current mode, decides between brush and edge drawing.
        // Moves with no stroke open were dropped above.
        if (auto* select = dynamic_cast<DepthEditorSelect*>(stroke.get()))
            Brush(at, *select);
        else if (auto* edgeSelect = dynamic_cast<DepthEditorEdgeSelect*>(stroke.get()))
            ChainEdges(at, *edgeSelect);
    }
    catch (...)
    {
        AbandonStroke();
        throw;
    }
}

DepthEditor::Corner DepthEditor::NearestCorner(const CursorPixel& at)
{
    // Corners run from 0 to width and 0 to height, one more each way than pixels. At px = 199 with
    // u = 1 the corner is 200, the right border of a 200 wide map.
    return {at.px + (at.u >= 0.5f ? 1 : 0), at.py + (at.w >= 0.5f ? 1 : 0)};
}

// Mouse events come far apart on a fast drag: the corner nearest the cursor is joined
// to the last one by a 4-connected run of boundaries, as close to the straight line as
// the grid allows, so the edges drawn never leave a gap the brush could leak through.
void DepthEditor::ChainEdges(const CursorPixel& at, DepthEditorEdgeSelect& command)
{
    const bool adding = mode == DepthEditMode::AddEdges;
    const Corner to = NearestCorner(at);
    Corner from = strokeCorner;
    // Held as long long because the comparison in the loop multiplies two distances, which can
    // pass the range of int on a large map.
    const long long dx = std::abs(to.x - from.x), dy = std::abs(to.y - from.y);
    const int sx = to.x > from.x ? 1 : -1, sy = to.y > from.y ? 1 : -1;
    // A move of 3 across and 1 down goes x, y, x, x: 1 < 3 picks x, 3 < 3 fails and picks y, then
    // 3 < 9 and 5 < 9 pick x. A tie goes to y. With no distance along an axis no step is taken
    // along it, so its sign does not matter.
    for (long long stepsX = 0, stepsY = 0; stepsX < dx || stepsY < dy;)
    {
        // Along x when the line reaches the middle of the next x step before the middle
        // of the next y step.
        const bool alongX = (1 + 2 * stepsX) * dy < (1 + 2 * stepsY) * dx;
        Corner next = from;
        if (alongX)
        {
            next.x += sx;
            ++stepsX;
        }
        else
        {
            next.y += sy;
            ++stepsY;
        }
        // The image's outer border is no boundary between two pixels: nothing is drawn.
        if (alongX && from.y > 0 && from.y < height)
        {
            // The smaller x names the same pixel whichever way the run goes. The boundary on
            // corner row y is the lower flag of pixel row y - 1: going from (4, 3) to (5, 3), or
            // back, touches the lower flag of pixel (4, 2).
            const int x = std::min(from.x, next.x);
            command.SelectPixel(x, from.y - 1, true, adding);
            edges.UpdateImagePixel(x, from.y - 1);
        }
        else if (!alongX && from.x > 0 && from.x < width)
        {
            // Likewise a vertical run on corner column x is the right flag of pixel column x - 1.
            const int y = std::min(from.y, next.y);
            command.SelectPixel(from.x - 1, y, false, adding);
            edges.UpdateImagePixel(from.x - 1, y);
        }
        from = next;
    }
    // The next move starts where this one ended, which keeps the line unbroken.
    strokeCorner = to;
}

void DepthEditor::LeftMouseRelease()
{
    EndStroke();
}

void DepthEditor::EndStroke()
{
    if (!stroke)
        return;
    try
    {
        // Room is made before finalising, so that running out of memory is met while the stroke
        // can still be rolled back, and not in Record.
        ReserveHistorySlot();
        if (auto* select = dynamic_cast<DepthEditorSelect*>(stroke.get()))
            select->Finalise();
        else if (auto* edgeSelect = dynamic_cast<DepthEditorEdgeSelect*>(stroke.get()))
            edgeSelect->Finalise();
    }
    catch (...)
    {
        AbandonStroke();
        throw;
    }
    // The move leaves `stroke` null, which marks that no stroke is open.
    Record(std::move(stroke));
}

void DepthEditor::AbandonStroke()
{
    if (!stroke)
        return;
    if (auto* select = dynamic_cast<DepthEditorSelect*>(stroke.get()))
    {
        // RollBack reports the box it touched, so only that part of the picture is painted again.
        const TouchedBox box = select->RollBack();
        for (int y = box.minY; y <= box.maxY; ++y)
            for (int x = box.minX; x <= box.maxX; ++x)
                PaintSelectionPixel(x, y);
    }
    else if (auto* edgeSelect = dynamic_cast<DepthEditorEdgeSelect*>(stroke.get()))
        RepaintBox(edgeSelect->RollBack());
    // Clearing the pointer makes a repeated call harmless, which nested catch blocks rely on.
    stroke.reset();
}

void DepthEditor::RepaintBox(const TouchedBox& box)
{
    if (!box.IsEmpty())
        edges.UpdateImageBlock(box.minX, box.minY, box.Width(), box.Height());
}

void DepthEditor::Claim(std::size_t bytes) const
{
    // Allocates nothing itself: it refuses work whose estimated scratch exceeds the limit, and a
    // limit of 0 means none. Callers use it before changing values, so a refusal leaves the map as
    // it was.
    if (scratchLimit > 0 && bytes > scratchLimit)
        throw std::bad_alloc();
}

// With the current step at 4, five steps stay and one is added, so room for 6 is needed; with
// nothing done, at -1, room for 1. Record's push_back then has no need to allocate, and so cannot
// fail after a change has been applied.
void DepthEditor::ReserveHistorySlot()
{
    // Record drops the redo steps first and then adds one: the capacity covers it.
    history.reserve(static_cast<std::size_t>(historyPosition + 2));
}

// Spreads from the cursor along 4-connected paths that never cross an edge, in waves,
// counting each pixel's horizontal and vertical steps; the brush value falls off with
// the length of those steps, so it wraps around edges instead of leaking through them.
void DepthEditor::Brush(const CursorPixel& at, DepthEditorSelect& command)
{
    const int solid = Positive(solidRadius), falloff = Positive(falloffDistance);
    const int reach = solid + falloff;
    // The window is the square of side 2 * reach + 1 around the cursor, cut off at the map's
    // borders. All cell numbers below count within this window, not within the map.
    const int x0 = Clamp(at.px - reach, 0, width - 1), x1 = Clamp(at.px + reach, 0, width - 1);
    const int y0 = Clamp(at.py - reach, 0, height - 1), y1 = Clamp(at.py + reach, 0, height - 1);
    const int ww = x1 - x0 + 1;
    const std::size_t cells = static_cast<std::size_t>(ww) * static_cast<std::size_t>(y1 - y0 + 1);
    auto cell = [&](int x, int y) { return (y - y0) * ww + (x - x0); };
    // The scratch arrays are members, so their memory is reused from one dab to the next.
    stepsX.assign(cells, Unreached);
    stepsY.assign(cells, Unreached);
    queued.assign(cells, -1);
    const int start = cell(at.px, at.py);
    stepsX[static_cast<std::size_t>(start)] = stepsY[static_cast<std::size_t>(start)] = 0;
    frontier.assign(1, start);

    // A path has more steps than its length, at most about 1.41 times as many when it is diagonal.
    // With reach 8 there are 11 waves, enough for 6 across and 5 down, whose length is 7.8.
    const int waves = static_cast<int>(reach * 1.41);
    for (int k = 0; k < waves && !frontier.empty(); ++k)
    {
        nextFrontier.clear();
        for (const int c : frontier)
        {
            // Undoes cell(): the remainder is the column in the window, the quotient the row.
            const int x = x0 + c % ww, y = y0 + c / ww;
            const int dx = stepsX[static_cast<std::size_t>(c)],
                      dy = stepsY[static_cast<std::size_t>(c)];
            const int n = dx + dy + 1;
            auto step = [&](int nx, int ny, bool vertical)
            {
                const std::size_t t = static_cast<std::size_t>(cell(nx, ny));
                // Wave k hands out paths of k + 1 steps, so the first path to reach a cell is one
                // of its shortest. Unreached cells total 2000 and so give way to it.
                if (stepsX[t] + stepsY[t] <= n)
                    return; // a tie keeps the earlier path
                stepsX[t] = vertical ? dx : dx + 1;
                stepsY[t] = vertical ? dy + 1 : dy;
                if (queued[t] != k)
                {
                    queued[t] = k;
                    nextFrontier.push_back(static_cast<int>(t));
                }
            };
            // Each boundary is stored once, by the pixel above it or to its left. Going up
            // therefore asks the lower flag of the pixel above, and going left the right flag of
            // the pixel to the left.
            if (y > y0 && !edges.Lower(x, y - 1))
                step(x, y - 1, true);
            if (y < y1 && !edges.Lower(x, y))
                step(x, y + 1, true);
            if (x > x0 && !edges.Right(x - 1, y))
                step(x - 1, y, false);
            if (x < x1 && !edges.Right(x, y))
                step(x + 1, y, false);
        }
        frontier.swap(nextFrontier);
    }

    const float* level = EditableDepth();
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
        {
            const std::size_t c = static_cast<std::size_t>(cell(x, y));
            // Cells that edges shut off, or that the waves did not get to, keep their selection.
            if (stepsX[c] == Unreached)
                continue;
            // The length is taken from the steps walked, not from the cursor's straight distance:
            // 3 across and 4 down give 5, and a detour around an edge counts in full.
            const float dist =
                std::sqrt(static_cast<float>(stepsX[c] * stepsX[c] + stepsY[c] * stepsY[c]));
            // With solid radius 3 and falloff 5, a distance of 5 gives 1 - 2 / 5 = 0.6 of the
            // intensity, and 8 or more gives nothing. When the falloff is 0, reach equals the
            // solid radius and the middle branch is not entered, so there is no division by zero.
            float v;
            if (dist < static_cast<float>(solid))
                v = paintIntensity;
            else if (dist < static_cast<float>(reach))
                v = (1 - (dist - static_cast<float>(solid)) / static_cast<float>(falloff)) *
                    paintIntensity;
            else
                continue;
            // The command settles what is stored, so the value is compared afterwards and only
            // pixels that really changed are repainted.
            const float old = selection[Index(x, y)];
            command.SelectPixel(x, y, v, level ? level[Index(x, y)] : 0.0f);
            if (selection[Index(x, y)] != old)
                PaintSelectionPixel(x, y);
        }
}

void DepthEditor::PickEdge(const CursorPixel& at, DepthEditorEdgeSelect& command)
{
    const bool adding = mode == DepthEditMode::AddEdges;
    // Only the outer third on each side counts as near an edge; a click in the middle of a pixel
    // changes nothing.
    const bool nearHorizontal = at.w > 0.67 || at.w < 0.33;
    const bool nearVertical = at.u > 0.67 || at.u < 0.33;
    // Near a corner it is unclear which edge is meant; removing may clear both.
    if (adding && nearHorizontal && nearVertical)
        return;
    const int px = at.px, py = at.py;
    // The top edge belongs to the pixel above: at pixel (10, 5) with w = 0.1 and u = 0.5, the
    // lower flag of (10, 4) is changed. Row 0 has no pixel above, hence the test on py.
    if (at.w > 0.67)
        command.SelectPixel(px, py, true, adding);
    else if (at.w < 0.33 && py >= 1)
        command.SelectPixel(px, py - 1, true, adding);
    if (at.u > 0.67)
        command.SelectPixel(px, py, false, adding);
    else if (at.u < 0.33 && px >= 1)
        command.SelectPixel(px - 1, py, false, adding);
    // The clicked pixel, its left neighbour and the one above are the possible owners of a changed
    // flag.
    edges.UpdateImagePixel(px, py);
    edges.UpdateImagePixel(px - 1, py);
    edges.UpdateImagePixel(px, py - 1);
}

void DepthEditor::Record(std::unique_ptr<DepthEditorCommand> command)
{
    // A new step makes the undone ones after the current position unreachable, so they are
    // dropped.
    history.erase(history.begin() + (historyPosition + 1), history.end());
    // A command that changed nothing still takes a place in the history but does not mark the
    // depth as edited.
    if (!command->IsEmpty())
        depthEdited = handEdited = true;
    history.push_back(std::move(command));
    historyPosition = HistoryCount() - 1;
    TrimHistory();
}

std::size_t DepthEditor::HistoryBytes() const
{
    std::size_t total = 0;
    for (const auto& command : history)
        total += command->ByteSize();
    return total;
}

void DepthEditor::SetHistoryByteLimit(std::size_t bytes)
{
    historyByteLimit = bytes;
    TrimHistory();
}

void DepthEditor::TrimHistory()
{
    // With steps of 40, 30 and 50 bytes, a limit of 90 and the last one current, the first goes
    // and 80 remain. The current step stays even if it alone exceeds the limit, and nothing is
    // dropped when all steps are undone.
    std::size_t total = HistoryBytes();
    // Oldest first; the step just done and everything after it stay.
    while (total > historyByteLimit && historyPosition > 0)
    {
        // The size must be read before the erase destroys the command.
        total -= history.front()->ByteSize();
        history.erase(history.begin());
        --historyPosition;
    }
}

bool DepthEditor::Undo()
{
    // Closing the open stroke first makes it the latest step, so undoing in mid-drag takes back
    // that very stroke.
    EndStroke();
    if (historyPosition < 0)
        return false;
    DepthEditorCommand& command = *history[static_cast<std::size_t>(historyPosition)];
    command.UndoCommand(this);
    // Only the position moves; the command stays in the history for Redo.
    --historyPosition;
    if (!command.IsEmpty())
        depthEdited = handEdited = true;
    return true;
}

bool DepthEditor::Redo()
{
    EndStroke();
    if (!CanRedo())
        return false;
    ++historyPosition;
    DepthEditorCommand& command = *history[static_cast<std::size_t>(historyPosition)];
    command.ApplyCommand(this);
    if (!command.IsEmpty())
        depthEdited = handEdited = true;
    return true;
}

bool DepthEditor::ExpandSelection(float dropoff)
{
    EndStroke();
    Claim(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(float));
    // Reserved before the command is applied, so that Record cannot fail with the selection
    // already changed.
    ReserveHistorySlot();
    auto command =
        std::make_unique<DepthEditorExpand>(width, height, selection.data(), edges, dropoff);
    // Returning before Record leaves the redo steps in place when there is nothing to expand.
    if (command->IsEmpty())
        return false;
    command->ApplyCommand(this);
    Record(std::move(command));
    return true;
}

bool DepthEditor::ShiftSelection(float amount)
{
    EndStroke();
    // Without a matching depth map there is nothing to shift; an open stroke has been closed all
    // the same.
    if (!EditableDepth())
        return false;
    Claim(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(float));
    ReserveHistorySlot();
    auto command = std::make_unique<DepthEditorShift>(width, height, amount);
    command->ApplyCommand(this);
    Record(std::move(command));
    return true;
}

void DepthEditor::ClearSelection()
{
    EndStroke();
    Claim(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(float));
    ReserveHistorySlot();
    // The command is given the selection before it is applied, while the old values are still
    // there.
    auto command = std::make_unique<DepthEditorClearSelection>(width, height, selection.data());
    command->ApplyCommand(this);
    Record(std::move(command));
}

std::unique_ptr<DepthEditorEdgeSelect> DepthEditor::NewEdgeCommand()
{
    // The command works directly on the flag arrays of `edges`: SelectPixel changes them at once,
    // and the edge picture has to be refreshed separately.
    return std::make_unique<DepthEditorEdgeSelect>(width, height, edges.RightFlags(),
                                                   edges.LowerFlags());
}

void DepthEditor::RecordEdgeCommand(std::unique_ptr<DepthEditorEdgeSelect> command)
{
    // The flags have already been changed by the time a command gets here, so a failure must put
    // them back and repaint them.
    try
    {
        ReserveHistorySlot();
        command->Finalise();
    }
    catch (...)
    {
        RepaintBox(command->RollBack());
        throw;
    }
    // Has to precede Record, which takes the command away and leaves this pointer null.
    edges.UpdateImageBlock(command->BlockX(), command->BlockY(), command->BlockWidth(),
                           command->BlockHeight());
    Record(std::move(command));
}

// Detection runs on a scratch array of the editor's own size; its edges are then added
// through a command, which remembers the flags they replace.
template <typename Run>
bool DepthEditor::FindEdges(const Image& source, bool respectSelection, Run run)
{
    EndStroke();
    if (source.IsEmpty() || width == 0)
        return false;
    // One byte for each of the two flags of a pixel: 2,000,000 for a 1000 x 1000 map.
    Claim(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2);
    EdgeArray found(width, height, false);
    // A null mask means the detector is given no selection to respect.
    run(found, respectSelection ? selection.data() : nullptr);
    auto command = NewEdgeCommand();
    ChangeEdges(*command,
                [&]
                {
                    // Only flags that were found are passed on, so edges already present stay and
                    // the result is the union of both.
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < width; ++x)
                        {
                            if (found.Right(x, y))
                                command->SelectPixel(x, y, false, true);
                            if (found.Lower(x, y))
                                command->SelectPixel(x, y, true, true);
                        }
                });
    RecordEdgeCommand(std::move(command));
    // True means that detection ran, not that it found an edge.
    return true;
}

bool DepthEditor::FindDiffuseAlphaEdges(const Image& diffuse, bool respectSelection)
{
    // Capturing by reference is fine here, as FindEdges calls the detector before it returns.
    return FindEdges(diffuse, respectSelection,
                     [&](EdgeArray& found, const float* mask)
                     { found.CreateFromDiffuseMapAlpha(diffuse, mask); });
}

bool DepthEditor::FindDiffuseEdges(const Image& diffuse, float threshold, bool respectSelection)
{
    return FindEdges(diffuse, respectSelection,
                     [&](EdgeArray& found, const float* mask)
                     { found.CreateFromDiffuseMap(diffuse, threshold, mask); });
}

bool DepthEditor::FindSilhouetteEdges(const Image& silhouette, float threshold,
                                      bool respectSelection)
{
    return FindEdges(silhouette, respectSelection,
                     [&](EdgeArray& found, const float* mask)
                     { found.CreateFromSilhouette(silhouette, threshold, mask); });
}

bool DepthEditor::FindNormalEdges(const Image& normal, float threshold, bool respectSelection)
{
    return FindEdges(normal, respectSelection,
                     [&](EdgeArray& found, const float* mask)
                     { found.CreateFromNormalMap(normal, threshold, mask); });
}

void DepthEditor::ClearAllEdges()
{
    EndStroke();
    Claim(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2);
    auto command = NewEdgeCommand();
    ChangeEdges(*command,
                [&]
                {
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < width; ++x)
                        {
                            command->SelectPixel(x, y, false, false);
                            command->SelectPixel(x, y, true, false);
                        }
                });
    RecordEdgeCommand(std::move(command));
}

template <typename Change>
void DepthEditor::ChangeEdges(DepthEditorEdgeSelect& command, Change change)
{
    // Covers the time before a command is in the history, when nothing else could undo a half-made
    // change. On success the caller still has to pass the command to RecordEdgeCommand, which
    // repaints and records it.
    try
    {
        change();
    }
    catch (...)
    {
        RepaintBox(command.RollBack());
        throw;
    }
}

void DepthEditor::RemoveSpecks()
{
    EndStroke();
    Claim(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2);
    auto command = NewEdgeCommand();
    // The command is passed along so that the removal can be recorded and undone like other edge
    // changes.
    ChangeEdges(*command, [&] { edges.RemoveSpecks(command.get()); });
    RecordEdgeCommand(std::move(command));
}

// Adds no history step of its own. The block may hang over the map's borders, and the parts
// outside are skipped.
void DepthEditor::CopySelectionBlock(int x0, int y0, int w, int h, const float* block)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            const int x = x0 + i, y = y0 + j;
            if (x < 0 || y < 0 || x >= width || y >= height)
                continue;
            // The index counts skipped cells too, so the rest stay aligned: with x0 = -1, the
            // second value of each row lands at x = 0.
            selection[Index(x, y)] = block[static_cast<std::size_t>(j) * w + i];
            PaintSelectionPixel(x, y);
        }
}

void DepthEditor::CopyEdgeBlock(int x0, int y0, int w, int h, const std::uint8_t* rightBlock,
                                const std::uint8_t* lowerBlock)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            const int x = x0 + i, y = y0 + j;
            if (x < 0 || y < 0 || x >= width || y >= height)
                continue;
            // Both blocks share one layout, row by row with w entries each, and any nonzero byte
            // counts as a set edge.
            const std::size_t k = static_cast<std::size_t>(j) * w + i;
            edges.SetRight(x, y, rightBlock[k] != 0);
            edges.SetLower(x, y, lowerBlock[k] != 0);
            edges.UpdateImagePixel(x, y);
        }
}

void DepthEditor::ClearSelectionValues()
{
    // Writes the values directly without a history step; ClearSelection is the form that can be
    // undone.
    std::fill(selection.begin(), selection.end(), 0.0f);
    RepaintSelection();
}
