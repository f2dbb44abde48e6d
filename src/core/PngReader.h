#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>

class RegularFile;

// Decodes the PNG files painting programs usually write (8-bit grey, grey and alpha,
// RGB or RGBA, not interlaced, no transparency or palette chunk) several times faster
// than Qt's reader: the stream is inflated in one call, and each row is unfiltered and
// converted as it comes, inside the buffer it was inflated into, so no second copy of
// the image is made. The result has the format and pixels Qt's reader gives the same
// file. Anything else, or anything irregular, gives a null image: the caller then
// reads the file with Qt, which reports or repairs it as it always has.
class PngReader
{
public:
    static QImage Decode(QByteArray file);
    // The same for a file on disk, read whole; null when it cannot be read.
    static QImage DecodeFile(const QString& path);
    // The same for a file already opened, read from its start.
    static QImage DecodeFile(RegularFile& file);
    // Whether Decode would give an image for the file, found without keeping its pixels
    // and each row's filter checked. False for a broken file and also for anything Decode
    // leaves to Qt. A stream of up to `wholeUpTo` bytes is inflated whole, as Decode does,
    // several times faster; a longer one a piece at a time, so a large member costs no
    // memory to check.
    static bool WouldDecode(QByteArray file, std::size_t wholeUpTo = WholeCheckBytes);
    static bool WouldDecodeFile(RegularFile& file);
    static constexpr std::size_t WholeCheckBytes = 8u << 20;
    // The size a PNG file's header gives, from its first bytes; invalid for anything else.
    // With `bytesPerPixel`, also what a pixel decodes to: 1 for grey, 4 for the rest.
    static QSize Size(const QString& path, int* bytesPerPixel = nullptr);
    // The same from the first `count` bytes of a file (HeadBytes are enough).
    static QSize HeadSize(const std::uint8_t* head, std::size_t count,
                          int* bytesPerPixel = nullptr);
    static constexpr std::size_t HeadBytes = 26;

    // Files above this are left to Qt, which reads them in pieces.
    static constexpr std::int64_t MaxFileBytes = 1LL << 30;

private:
    // Works inside the file's bytes: the image data of several chunks is moved together.
    static QImage DecodeInPlace(std::uint8_t* file, std::size_t size);
};
