#pragma once

#include "Image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One frame of a sprite sheet, in pixels of the sheet.
struct FrameRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const FrameRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// How a set's pictures divide into frames: one sprite, a grid of columns x rows, or the
// cells between the diffuse map's fully transparent rows and columns.
struct FrameLayout
{
    enum class Kind
    {
        Single,
        Grid,
        Gutters
    };
    Kind kind = Kind::Single;
    int columns = 1;
    int rows = 1;

    bool operator==(const FrameLayout& other) const
    {
        return kind == other.kind && columns == other.columns && rows == other.rows;
    }
    // "4x2", "auto", or "single"; Parse reads these back (and "1x1" as single).
    std::string Text() const;
    static bool Parse(const std::string& text, FrameLayout& layout, std::string& error);
    static constexpr int MaxSide = 256;
};

// Runs the generators a frame at a time: each frame's maps are made from that frame's part
// of the inputs alone, exactly as if it were cut out and generated on its own, and the parts
// are joined in the sheet's layout. A single sprite is one frame covering it, run as before
// with no copies.
class SheetFrames
{
public:
    // The frames of a width x height sheet; one covering it for a single sprite. Empty,
    // with the reason, when the layout does not fit (a grid that does not divide the size,
    // gutters without a diffuse map of the sheet's size).
    static std::vector<FrameRect> Resolve(const FrameLayout& layout, int width, int height,
                                          const Image* diffuse, std::string& problem);
    // Rows split at the fully transparent rows, then each band at its fully transparent
    // columns, every cut in the middle of its gutter: the cells tile the sheet, row by row,
    // left to right.
    static std::vector<FrameRect> FromGutters(const std::uint8_t* alpha, int width, int height);
    // The same, leaving out cells with no opaque pixel (for stepping through the frames).
    static std::vector<FrameRect> Occupied(const std::vector<FrameRect>& frames,
                                           const std::uint8_t* alpha, int width);

    static bool IsWhole(const std::vector<FrameRect>& frames, int width, int height)
    {
        return frames.size() == 1 && frames[0] == FrameRect{0, 0, width, height};
    }

    // Runs frame(i) for each frame: side by side, one thread each, when they are small,
    // else one after another with every thread. Frames are independent, so the results
    // are the same either way.
    static void ForEach(const std::vector<FrameRect>& frames,
                        const std::function<void(std::size_t)>& frame);

    // An image's part for a frame: the image itself when the frame is all of it or the image
    // is not of the sheet's size (a blank, a map of another size, read as generators read
    // such maps), else a copy of the frame's rectangle. Null for a null image.
    class Part
    {
    public:
        Part(const Image* image, const FrameRect& frame, int sheetWidth, int sheetHeight);
        const Image* get() const { return image; }

    private:
        std::unique_ptr<Image> copy;
        const Image* image = nullptr;
    };

    // The sheet's map made of one map per frame, each frame's made by make(frame). A whole
    // single frame's map is returned as made.
    static std::unique_ptr<Image>
    MapEach(const std::vector<FrameRect>& frames, int width, int height,
            const std::function<std::unique_ptr<Image>(const FrameRect&)>& make);

    // The sheet's plane made of one plane per frame, each made by make(frame); a whole
    // single frame's plane is returned as made.
    template <typename T>
    static std::vector<T> PlaneEach(const std::vector<FrameRect>& frames, int width, int height,
                                    const std::function<std::vector<T>(const FrameRect&)>& make)
    {
        if (IsWhole(frames, width, height))
            return make(frames[0]);
        std::vector<T> plane(static_cast<std::size_t>(width) * height);
        ForEach(frames,
                [&](std::size_t i)
                {
                    const std::vector<T> part = make(frames[i]);
                    Paste(part.data(), frames[i], plane.data(), width);
                });
        return plane;
    }

    // A plane's rectangle, row-major, and back.
    template <typename T>
    static std::vector<T> Cut(const T* plane, int width, const FrameRect& frame)
    {
        std::vector<T> part(static_cast<std::size_t>(frame.width) * frame.height);
        for (int y = 0; y < frame.height; ++y)
        {
            const T* in = plane + static_cast<std::size_t>(frame.y + y) * width + frame.x;
            std::copy(in, in + frame.width,
                      part.data() + static_cast<std::size_t>(y) * frame.width);
        }
        return part;
    }
    template <typename T>
    static void Paste(const T* part, const FrameRect& frame, T* plane, int width)
    {
        for (int y = 0; y < frame.height; ++y)
        {
            const T* in = part + static_cast<std::size_t>(y) * frame.width;
            std::copy(in, in + frame.width,
                      plane + static_cast<std::size_t>(frame.y + y) * width + frame.x);
        }
    }
};
