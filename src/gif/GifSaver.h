#pragma once

#include "GifEncoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A looping GIF recording of a fixed number of RGBA frames of one size. The file
// replaces an existing one of that name only when SaveGif completes it.
class GifSaver
{
public:
    // Hundredths of a second each frame is shown.
    static constexpr unsigned FrameDelay = 5;

    GifSaver(int frameCount, const std::string& filename, int width, int height);

    // False when the file could not be created or an earlier frame failed.
    bool IsOpen() const { return writer->file.IsOpen(); }
    // One frame of width x height pixels, red, green, blue and an ignored fourth byte,
    // rows top to bottom and bytesPerLine apart. False when nothing was written: the
    // recording is not open or already has all its frames, or writing failed.
    bool AddFrame(const std::uint8_t* rgba, std::size_t bytesPerLine);
    // Finishes the file and puts it in place. False, leaving any earlier file of that
    // name as it was, when a frame is missing or the file could not be written.
    bool SaveGif();

    // The system's reason when the file could not be created or written.
    const std::string& Error() const { return writer->file.Error(); }

    int FrameCount() const { return frameCount; }
    int FramesAdded() const { return framesAdded; }
    int Width() const { return width; }
    int Height() const { return height; }

private:
    int frameCount;
    int framesAdded = 0;
    int width;
    int height;
    std::unique_ptr<GifWriter> writer;
    std::vector<std::uint8_t> frame;
};
