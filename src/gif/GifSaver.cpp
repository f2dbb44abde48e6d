/*
 * Records a fixed number of frames by copying each into a tightly packed buffer and passing it to
 * the GIF encoder. The constructor opens the file, AddFrame must succeed frameCount times, and
 * SaveGif then commits it.
 */
#include "GifSaver.h"

#include <algorithm>
#include <cstring>

namespace
{
// Any non-zero value gives the file the extension that loops it forever.
constexpr unsigned BeginDelay = 30;
constexpr int BitDepth = 8;
} // namespace

// Opening can fail without an exception; IsOpen tells the caller.
GifSaver::GifSaver(int frameCount, const std::string& filename, int width, int height)
    : frameCount(frameCount), width(width), height(height), writer(new GifWriter)
{
    if (frameCount > 0 && width > 0 && height > 0)
        GifBegin(writer.get(), filename.c_str(), static_cast<unsigned>(width),
                 static_cast<unsigned>(height), BeginDelay, BitDepth, false);
}

bool GifSaver::AddFrame(const std::uint8_t* rgba, std::size_t bytesPerLine)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    if (!IsOpen() || framesAdded >= frameCount || rgba == nullptr || bytesPerLine < rowBytes)
        return false;
    frame.resize(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
    {
        std::uint8_t* row = frame.data() + rowBytes * static_cast<std::size_t>(y);
        // Rows are copied one by one because the source may have padding after each.
        std::memcpy(row, rgba + bytesPerLine * static_cast<std::size_t>(y), rowBytes);
        for (std::size_t x = 3; x < rowBytes; x += 4)
            row[x] = 255;
    }
    // A failure here closes the file for good, so later calls return false too.
    if (!GifWriteFrame(writer.get(), frame.data(), static_cast<unsigned>(width),
                       static_cast<unsigned>(height), FrameDelay, BitDepth, false))
        return false;
    ++framesAdded;
    return true;
}

bool GifSaver::SaveGif()
{
    // An incomplete recording is dropped rather than saved short.
    if (framesAdded != frameCount)
    {
        writer->file.Discard();
        return false;
    }
    return GifEnd(writer.get());
}
