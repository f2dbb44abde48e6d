// The fast PNG decoder against Qt's: whatever file it takes, it must give what Qt's
// reader gives, format, size, resolution and every byte of every row. Its check, which
// keeps no image, must take exactly the files it decodes.
#include "PngReader.h"

#include <QByteArray>
#include <QImage>

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
std::uint32_t ReadUint32(const char* p)
{
    const auto* b = reinterpret_cast<const std::uint8_t*>(p);
    return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
           static_cast<std::uint32_t>(b[2]) << 8 | b[3];
}

// Every chunk given its right CRC, so that mutations reach the decoding instead of
// stopping at the checksums.
void FixChecksums(QByteArray& file)
{
    for (std::int64_t at = 8; at + 12 <= file.size();)
    {
        const std::uint32_t length = ReadUint32(file.constData() + at);
        if (length > static_cast<std::uint64_t>(file.size() - at - 12))
            return;
        const auto* start = reinterpret_cast<const Bytef*>(file.constData() + at + 4);
        const auto crc = static_cast<std::uint32_t>(crc32(0, start, length + 4));
        char* out = file.data() + at + 8 + length;
        for (int k = 0; k < 4; ++k)
            out[k] = static_cast<char>(crc >> (24 - 8 * k));
        at += 12 + static_cast<std::int64_t>(length);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Larger than any seed and mutation needs; keeps each run short.
    if (size > 1 << 16)
        return 0;
    QByteArray file(reinterpret_cast<const char*>(data), static_cast<int>(size));
    FixChecksums(file);
    const QImage ours = PngReader::Decode(file);
    if (PngReader::WouldDecode(file) == ours.isNull() ||
        PngReader::WouldDecode(file, 0) == ours.isNull())
        std::abort();
    if (ours.isNull() || static_cast<std::int64_t>(ours.width()) * ours.height() > 1 << 22)
        return 0;
    const QImage byQt = QImage::fromData(file, "PNG");
    if (byQt.isNull() || byQt.format() != ours.format() || byQt.size() != ours.size() ||
        byQt.dotsPerMeterX() != ours.dotsPerMeterX() ||
        byQt.dotsPerMeterY() != ours.dotsPerMeterY())
        std::abort();
    const std::size_t rowBytes = static_cast<std::size_t>(ours.width()) * ours.depth() / 8;
    for (int y = 0; y < ours.height(); ++y)
        if (std::memcmp(ours.constScanLine(y), byQt.constScanLine(y), rowBytes) != 0)
            std::abort();
    return 0;
}
