#include "PngWriter.h"

#include "ParallelWork.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int BytesPerPixel = 4;
constexpr int Window = 32 * 1024;
constexpr int IdatChunkBytes = 1 << 20;

inline int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

template <int Filter> inline int Predict(int a, int b, int c)
{
    switch (Filter)
    {
    case 1:
        return a;
    case 2:
        return b;
    case 3:
        return (a + b) >> 1;
    case 4:
        return Paeth(a, b, c);
    default:
        return 0;
    }
}

// Writes the row through one filter and returns the sum of its bytes taken as signed
// values. The first pixel has no left neighbour, so the loop over the rest has no tests.
template <int Filter>
std::uint64_t FilterWith(const std::uint8_t* row, const std::uint8_t* above, int rowBytes,
                         std::uint8_t* out)
{
    std::uint64_t sum = 0;
    auto put = [&](int i, int predicted)
    {
        const std::uint8_t v = static_cast<std::uint8_t>(row[i] - predicted);
        out[i] = v;
        sum += v < 128 ? v : 256 - v;
    };
    const int first = std::min(rowBytes, BytesPerPixel);
    for (int i = 0; i < first; ++i)
        put(i, Predict<Filter>(0, above[i], 0));
    for (int i = first; i < rowBytes; ++i)
        put(i, Predict<Filter>(row[i - BytesPerPixel], above[i], above[i - BytesPerPixel]));
    return sum;
}

// One filtered row (filter byte first), chosen as libpng does by default: the filter
// whose output has the smallest sum of bytes taken as signed values. `above` is the
// previous row, or zeros for the first.
void FilterRow(const std::uint8_t* row, const std::uint8_t* above, int rowBytes, std::uint8_t* out,
               std::vector<std::uint8_t>& trial)
{
    const std::size_t n = static_cast<std::size_t>(rowBytes);
    trial.resize(5 * n);
    std::uint8_t* t = trial.data();
    const std::uint64_t sums[5] = {FilterWith<0>(row, above, rowBytes, t),
                                   FilterWith<1>(row, above, rowBytes, t + n),
                                   FilterWith<2>(row, above, rowBytes, t + 2 * n),
                                   FilterWith<3>(row, above, rowBytes, t + 3 * n),
                                   FilterWith<4>(row, above, rowBytes, t + 4 * n)};
    const int best = static_cast<int>(std::min_element(sums, sums + 5) - sums);
    out[0] = static_cast<std::uint8_t>(best);
    std::copy(t + static_cast<std::size_t>(best) * n, t + static_cast<std::size_t>(best + 1) * n,
              out + 1);
}

void AppendUint32(QByteArray& out, std::uint32_t v)
{
    const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    out.append(bytes, 4);
}

void AppendChunk(QByteArray& out, const char* type, const char* data, int length)
{
    AppendUint32(out, static_cast<std::uint32_t>(length));
    const int start = out.size();
    out.append(type, 4);
    out.append(data, length);
    const auto* crcStart = reinterpret_cast<const Bytef*>(out.constData() + start);
    AppendUint32(out,
                 static_cast<std::uint32_t>(crc32(0, crcStart, static_cast<uInt>(length + 4))));
}

struct Band
{
    std::vector<std::uint8_t> compressed;
    uLong adler = 1;
    uLong length = 0;
    bool ok = false;
};

// Raw deflate of filtered[begin, end), primed with the window before it; the last band
// finishes the stream, the others end on a byte boundary so the next can follow.
void DeflateBand(const std::uint8_t* filtered, std::size_t begin, std::size_t end, bool last,
                 Band& band)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    const std::size_t primed = std::min<std::size_t>(begin, Window);
    if (primed > 0)
        deflateSetDictionary(&z, filtered + begin - primed, static_cast<uInt>(primed));
    const std::size_t length = end - begin;
    band.compressed.resize(deflateBound(&z, static_cast<uLong>(length)) + 16);
    z.next_in = const_cast<Bytef*>(filtered + begin);
    z.avail_in = static_cast<uInt>(length);
    z.next_out = band.compressed.data();
    z.avail_out = static_cast<uInt>(band.compressed.size());
    const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok = last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0;
    band.compressed.resize(z.total_out);
    deflateEnd(&z);
    band.adler = adler32(1, filtered + begin, static_cast<uInt>(length));
    band.length = static_cast<uLong>(length);
}
} // namespace

QByteArray PngWriter::Encode(const QImage& rgba)
{
    if (rgba.isNull() || rgba.format() != QImage::Format_RGBA8888)
        return {};
    const int width = rgba.width(), height = rgba.height();
    const int rowBytes = width * BytesPerPixel;
    const std::size_t filteredRow = static_cast<std::size_t>(rowBytes) + 1;

    std::vector<std::uint8_t> filtered(filteredRow * static_cast<std::size_t>(height));
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(rowBytes), 0);
    const bool threads = WorthThreads(width, height);
#pragma omp parallel if (threads)
    {
        std::vector<std::uint8_t> trial;
#pragma omp for schedule(static)
        for (int y = 0; y < height; ++y)
            FilterRow(rgba.constScanLine(y), y > 0 ? rgba.constScanLine(y - 1) : zeros.data(),
                      rowBytes, filtered.data() + filteredRow * static_cast<std::size_t>(y), trial);
    }

    const int bandRows = std::max(1, BandBytes / static_cast<int>(filteredRow));
    const int bandCount = (height + bandRows - 1) / bandRows;
    std::vector<Band> bands(static_cast<std::size_t>(bandCount));
#pragma omp parallel for schedule(dynamic) if (threads)
    for (int b = 0; b < bandCount; ++b)
    {
        const std::size_t begin = filteredRow * static_cast<std::size_t>(b) * bandRows;
        const std::size_t end =
            filteredRow * static_cast<std::size_t>(std::min(height, (b + 1) * bandRows));
        DeflateBand(filtered.data(), begin, end, b == bandCount - 1,
                    bands[static_cast<std::size_t>(b)]);
    }

    QByteArray stream("\x78\x9c", 2);
    uLong adler = 1;
    for (const Band& band : bands)
    {
        if (!band.ok)
            return {};
        stream.append(reinterpret_cast<const char*>(band.compressed.data()),
                      static_cast<int>(band.compressed.size()));
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
    }
    AppendUint32(stream, static_cast<std::uint32_t>(adler));

    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    AppendUint32(header, static_cast<std::uint32_t>(width));
    AppendUint32(header, static_cast<std::uint32_t>(height));
    header.append("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, adaptive, no interlace
    AppendChunk(file, "IHDR", header.constData(), header.size());
    if (rgba.dotsPerMeterX() > 0 && rgba.dotsPerMeterY() > 0)
    {
        QByteArray physical;
        AppendUint32(physical, static_cast<std::uint32_t>(rgba.dotsPerMeterX()));
        AppendUint32(physical, static_cast<std::uint32_t>(rgba.dotsPerMeterY()));
        physical.append('\x01'); // metres
        AppendChunk(file, "pHYs", physical.constData(), physical.size());
    }
    for (int at = 0; at < stream.size(); at += IdatChunkBytes)
        AppendChunk(file, "IDAT", stream.constData() + at,
                    std::min(IdatChunkBytes, stream.size() - at));
    AppendChunk(file, "IEND", nullptr, 0);
    return file;
}
