/*
 * Keeps the resolution of written pictures independent of the machine, by setting a fixed one in
 * an image or by cutting the pHYs chunks out of finished PNG bytes.
 */
#include "FileResolution.h"

#include <cstdint>
#include <cstring>

namespace FileResolution
{
QImage Fixed(QImage image)
{
    image.setDotsPerMeterX(DotsPerMeter);
    image.setDotsPerMeterY(DotsPerMeter);
    return image;
}

QByteArray WithoutPngResolution(const QByteArray& png)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (png.size() < 8 || std::memcmp(png.constData(), signature, 8) != 0)
        return png;
    QByteArray kept = png.left(8);
    kept.reserve(png.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(png.constData());
    qsizetype at = 8;
    while (at + 12 <= png.size())
    {
        const std::uint32_t length = std::uint32_t(bytes[at]) << 24 |
                                     std::uint32_t(bytes[at + 1]) << 16 |
                                     std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        // Length, type, data and CRC.
        const qsizetype chunk = qsizetype(length) + 12;
        // PNG limits a length to 2^31 - 1. A chunk that runs past the end makes the whole input
        // come back unchanged.
        if (length > 0x7fffffffu || chunk > png.size() - at)
            return png;
        // Each CRC covers only its own chunk, so the chunks kept stay valid.
        if (std::memcmp(png.constData() + at + 4, "pHYs", 4) != 0)
            kept.append(png.constData() + at, chunk);
        at += chunk;
    }
    return at == png.size() ? kept : png;
}
} // namespace FileResolution
