// Frames of any size and content through the GIF encoder, read back by Qt: every
// frame decodes at the size written and shows what the encoder says it shows.
#include "GifEncoder.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Each run writes a file; in memory when the machine has a memory file system.
std::unique_ptr<QTemporaryDir> folder;
// One writer for every run, as a recording reuses its dictionary and buffers.
GifWriter writer;

class ByteSource
{
public:
    ByteSource(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    std::uint8_t Next() { return size == 0 ? 0 : data[at++ % size]; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// After the first frame, a pixel keeps its colour when its control byte is even, so
// that frames share pixels as an orbit's frames do.
std::vector<std::uint8_t> NextFrame(ByteSource& bytes, const std::vector<std::uint8_t>& last,
                                    std::size_t pixels)
{
    std::vector<std::uint8_t> frame = last;
    frame.resize(pixels * 4);
    for (std::size_t p = 0; p < pixels; ++p)
    {
        if (!last.empty() && bytes.Next() % 2 == 0)
            continue;
        for (int c = 0; c < 4; ++c)
            frame[p * 4 + c] = bytes.Next();
    }
    return frame;
}

bool SameRgb(const QImage& decoded, const std::vector<std::uint8_t>& shown)
{
    const QImage rgba = decoded.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height(); ++y)
    {
        const std::uint8_t* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x)
            for (int c = 0; c < 3; ++c)
                if (row[x * 4 + c] !=
                    shown[(static_cast<std::size_t>(y) * rgba.width() + x) * 4 + c])
                    return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || size > 1 << 16)
        return 0;
    if (!folder)
        folder = std::make_unique<QTemporaryDir>(
            (QDir("/dev/shm").exists() ? QString("/dev/shm") : QDir::tempPath()) +
            "/fuzz_gif_XXXXXX");
    const unsigned width = 1 + data[0] % 48;
    const unsigned height = 1 + data[1] % 48;
    const int frameCount = 1 + data[2] % 4;
    const int bitDepth = 1 + data[3] % 8;
    ByteSource bytes(data + 4, size - 4);

    const std::string path = folder->filePath("fuzz.gif").toStdString();
    if (!GifBegin(&writer, path.c_str(), width, height, 30, bitDepth))
        std::abort();
    std::vector<std::uint8_t> frame;
    std::vector<std::vector<std::uint8_t>> shown;
    for (int f = 0; f < frameCount; ++f)
    {
        frame = NextFrame(bytes, frame, static_cast<std::size_t>(width) * height);
        if (!GifWriteFrame(&writer, frame.data(), width, height, 5, bitDepth))
            std::abort();
        shown.push_back(writer.previousFrame);
    }
    if (!GifEnd(&writer))
        std::abort();

    QImageReader reader(QString::fromStdString(path), "gif");
    if (reader.imageCount() != frameCount)
        std::abort();
    for (int f = 0; f < frameCount; ++f)
    {
        const QImage decoded = reader.read();
        if (decoded.isNull() || decoded.width() != static_cast<int>(width) ||
            decoded.height() != static_cast<int>(height) || !SameRgb(decoded, shown[f]))
            std::abort();
    }
    return 0;
}
