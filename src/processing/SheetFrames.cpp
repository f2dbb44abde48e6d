/*
 * Splits a sheet into frame rectangles, runs work on each and joins the resulting maps.
 * FrameLayout::Parse turns text into a layout, and Resolve turns that into rectangles: the whole
 * sheet, equal grid cells, or pieces cut along transparent gutters. Part hands out one frame's
 * share of a source image, while MapEach makes a map per frame through ForEach and puts each back
 * at its frame's position. Parse and Resolve report bad input as text for the user; ForEach passes
 * on exceptions.
 */
#include "SheetFrames.h"

#include "ParallelWork.h"

#include <cctype>
#include <cstdlib>
#include <exception>

namespace
{
// The runs of true in `empty` (indexed 0..count-1) split what lies between them: each cut
// is the middle of a run that has content on both sides. The spans tile 0..count.
std::vector<std::pair<int, int>> Spans(const std::vector<bool>& empty)
{
    const int count = static_cast<int>(empty.size());
    std::vector<int> cuts;
    bool seenContent = false;
    for (int i = 0; i < count;)
    {
        if (!empty[static_cast<std::size_t>(i)])
        {
            seenContent = true;
            ++i;
            continue;
        }
        int end = i;
        while (end < count && empty[static_cast<std::size_t>(end)])
            ++end;
        // A run at either end of the range is a margin, not a gutter, and makes no cut. With
        // content at indices 1, 2 and 6 of 8, the run 3 to 5 has end = 6 and is cut at (3 + 6) / 2
        // = 4, giving the spans 0..4 and 4..8.
        if (seenContent && end < count)
            cuts.push_back((i + end) / 2);
        i = end;
    }
    std::vector<std::pair<int, int>> spans;
    int start = 0;
    for (int cut : cuts)
    {
        spans.push_back({start, cut});
        start = cut;
    }
    // The last span is added even without cuts, so a range that is empty throughout still comes
    // back as one span.
    spans.push_back({start, count});
    return spans;
}
} // namespace

std::string FrameLayout::Text() const
{
    switch (kind)
    {
    case Kind::Grid:
        return std::to_string(columns) + "x" + std::to_string(rows);
    case Kind::Gutters:
        return "auto";
    default:
        return "single";
    }
}

// `layout` is written only on success and `error` only on failure, so a refused text leaves the
// caller's layout as it was. The two words must match exactly: "Auto" is refused.
bool FrameLayout::Parse(const std::string& text, FrameLayout& layout, std::string& error)
{
    if (text == "auto")
    {
        layout = FrameLayout{Kind::Gutters, 1, 1};
        return true;
    }
    if (text == "single")
    {
        layout = FrameLayout{};
        return true;
    }
    // The first x splits the text. In "4x2x1" the rows part is "2x1", which fails the digit test.
    const std::size_t x = text.find_first_of("xX");
    auto whole = [](const std::string& digits, int& value)
    {
        // Four digits at most keep atoi far from overflow. Signs and spaces fail the digit test,
        // but leading zeros pass.
        if (digits.empty() || digits.size() > 4)
            return false;
        for (char c : digits)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
        value = std::atoi(digits.c_str());
        return true;
    };
    int columns = 0, rows = 0;
    if (x == std::string::npos || !whole(text.substr(0, x), columns) ||
        !whole(text.substr(x + 1), rows))
    {
        error = "'" + text + "' is not <columns>x<rows> (such as 4x2), auto or single";
        return false;
    }
    // "0x2" passes the digit test and is stopped here; Resolve divides by both counts, so neither
    // may be 0.
    if (columns < 1 || rows < 1 || columns > MaxSide || rows > MaxSide)
    {
        error = "a sheet has 1 to " + std::to_string(MaxSide) + " columns and rows, not " + text;
        return false;
    }
    // "1x1" is stored as a single frame, so Text gives "single" for it.
    layout = columns == 1 && rows == 1 ? FrameLayout{} : FrameLayout{Kind::Grid, columns, rows};
    return true;
}

std::vector<FrameRect> SheetFrames::Resolve(const FrameLayout& layout, int width, int height,
                                            const Image* diffuse, std::string& problem)
{
    if (width <= 0 || height <= 0 || layout.kind == FrameLayout::Kind::Single)
        return {FrameRect{0, 0, width, height}};
    if (layout.kind == FrameLayout::Kind::Grid)
    {
        // Cells must be whole pixels: 130 pixels over 4 columns leave 2 and are refused, while 128
        // x 64 as 4x2 gives frames of 32 x 32.
        if (width % layout.columns != 0 || height % layout.rows != 0)
        {
            problem = "The sheet is " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels, which does not divide into " + std::to_string(layout.columns) +
                      " x " + std::to_string(layout.rows) + " frames of whole pixels.";
            return {};
        }
        std::vector<FrameRect> frames;
        const int w = width / layout.columns, h = height / layout.rows;
        for (int row = 0; row < layout.rows; ++row)
            for (int column = 0; column < layout.columns; ++column)
                frames.push_back({column * w, row * h, w, h});
        return frames;
    }
    // The size must match because FromGutters indexes the alpha bytes with this width and height.
    if (!diffuse || diffuse->IsEmpty() || diffuse->Width() != width || diffuse->Height() != height)
    {
        problem = "Frames are found from the diffuse map's transparent gutters: the set needs a "
                  "diffuse map of the sheet's size (" +
                  std::to_string(width) + " x " + std::to_string(height) + ").";
        return {};
    }
    const std::vector<std::uint8_t> alpha = diffuse->ReadAlphaBytes();
    return FromGutters(alpha.data(), width, height);
}

std::vector<FrameRect> SheetFrames::FromGutters(const std::uint8_t* alpha, int width, int height)
{
    auto at = [&](int x, int y) { return alpha[static_cast<std::size_t>(y) * width + x]; };
    std::vector<bool> emptyRows(static_cast<std::size_t>(height), true);
    // A row's scan stops at its first pixel with alpha above 0, so even alpha 1 counts as content.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width && emptyRows[static_cast<std::size_t>(y)]; ++x)
            emptyRows[static_cast<std::size_t>(y)] = at(x, y) == 0;
    std::vector<FrameRect> frames;
    for (const auto& [top, bottom] : Spans(emptyRows))
    {
        // Columns are judged within one band of rows, so bands may hold different numbers of
        // frames and a gutter need not run the full height of the sheet.
        std::vector<bool> emptyColumns(static_cast<std::size_t>(width), true);
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y) != 0)
                    emptyColumns[static_cast<std::size_t>(x)] = false;
        for (const auto& [left, right] : Spans(emptyColumns))
            frames.push_back({left, top, right - left, bottom - top});
    }
    return frames;
}

std::vector<FrameRect> SheetFrames::Occupied(const std::vector<FrameRect>& frames,
                                             const std::uint8_t* alpha, int width)
{
    std::vector<FrameRect> occupied;
    for (const FrameRect& f : frames)
    {
        // Frames keep their order and size, and the result is empty when the whole sheet is
        // transparent. `width` is the sheet's row length, not the frame's.
        bool any = false;
        for (int y = f.y; y < f.y + f.height && !any; ++y)
            for (int x = f.x; x < f.x + f.width && !any; ++x)
                any = alpha[static_cast<std::size_t>(y) * width + x] != 0;
        if (any)
            occupied.push_back(f);
    }
    return occupied;
}

void SheetFrames::ForEach(const std::vector<FrameRect>& frames,
                          const std::function<void(std::size_t)>& frame)
{
    // Frames share out the threads only if none is large enough to use threads itself. One large
    // frame makes them all run in turn, leaving the threads to the loops inside each.
    bool small = true;
    for (const FrameRect& f : frames)
        small = small && !WorthThreads(f.width, f.height);
    const long long count = static_cast<long long>(frames.size());
    // An exception may not leave a parallel region: the first is kept and thrown after it.
    std::exception_ptr failure;
#pragma omp parallel for schedule(dynamic) if (small && count > 1)
    // Calls may overlap and finish in any order, so `frame` may write only to what belongs to its
    // index. The remaining frames still run after one has failed.
    for (long long i = 0; i < count; ++i)
    {
        try
        {
            frame(static_cast<std::size_t>(i));
        }
        catch (...)
        {
#pragma omp critical(sheet_frames_failure)
            // Two threads can fail at once, hence the critical section. The failure kept is the
            // first to arrive, not the one with the lowest index.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

SheetFrames::Part::Part(const Image* source, const FrameRect& frame, int sheetWidth,
                        int sheetHeight)
    : image(source)
{
    // In these cases `image` stays the caller's own pointer, which may be null, and must outlive
    // this object. A source of another size is passed on uncropped.
    if (!source || source->IsEmpty() || source->Width() != sheetWidth ||
        source->Height() != sheetHeight ||
        (frame.width == sheetWidth && frame.height == sheetHeight))
        return;
    copy = std::make_unique<Image>(source->Cropped(frame.x, frame.y, frame.width, frame.height));
    image = copy.get();
}

std::unique_ptr<Image>
SheetFrames::MapEach(const std::vector<FrameRect>& frames, int width, int height,
                     const std::function<std::unique_ptr<Image>(const FrameRect&)>& make)
{
    if (IsWhole(frames, width, height))
        return make(frames[0]);
    // One slot per frame, sized beforehand, lets overlapping calls store their results without a
    // lock.
    std::vector<std::unique_ptr<Image>> maps(frames.size());
    ForEach(frames, [&](std::size_t i) { maps[i] = make(frames[i]); });
    // The parts hold plain pointers into `maps`, which must stay alive until Joined has run.
    // Frames whose map is null or empty are left out.
    std::vector<Image::Part> parts;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (maps[i] && !maps[i]->IsEmpty())
            parts.push_back({frames[i].x, frames[i].y, maps[i].get()});
    return Image::Joined(width, height, parts);
}
