#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <functional>

// PNG encoding that spreads the work over threads: rows are filtered independently
// and deflated in fixed bands, each on its own, whose pieces join into one zlib stream
// (see DeflatePiece). The bands depend only on the image size, so the bytes
// written are the same for any number of threads. An image of one band is deflated
// whole by libdeflate.
class PngWriter
{
public:
    // 8-bit RGBA file contents for an image in QImage::Format_RGBA8888; empty when the
    // image is of another format or zlib fails.
    static QByteArray Encode(const QImage& rgba);

    // What the rows hold: 8-bit RGBA, or 16-bit grey or RGBA with each value's high byte
    // first (the order the file stores).
    enum class Layout
    {
        Rgba8,
        Grey16,
        Rgba16
    };
    static int BytesPerPixel(Layout layout);

    // Writes row y's bytes in the layout; called from several threads at once.
    using RowSource = std::function<void(int y, std::uint8_t* row)>;
    // The same from rows made on demand, so no full copy of the image is needed.
    static QByteArray Encode(int width, int height, const RowSource& rowOf, int dotsPerMeterX,
                             int dotsPerMeterY);
    static QByteArray Encode(Layout layout, int width, int height, const RowSource& rowOf,
                             int dotsPerMeterX, int dotsPerMeterY);

    // Raw bytes per band at most; small images are a single band.
    static constexpr int BandBytes = 256 * 1024;
};
