#include "PngWriter.h"

#include "ParallelWork.h"
#include "PngPaeth.h"

#include <libdeflate.h>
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
// zlib's level for the bands: a little larger than its default (about 7 % on generated
// maps) at almost twice its speed; saving is a large part of a batch run.
constexpr int BandLevel = 4;
// libdeflate's level for a stream in one piece.
constexpr int WholeLevel = 6;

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
        return PngPaeth(a, b, c);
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

// Filtered rows [start, end), each led by its filter byte.
std::vector<std::uint8_t> FilteredRows(const PngWriter::RowSource& rowOf, int width, int start,
                                       int end)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * BytesPerPixel;
    const std::size_t filteredRow = rowBytes + 1;
    std::vector<std::uint8_t> filtered(filteredRow * static_cast<std::size_t>(end - start));
    std::vector<std::uint8_t> above(rowBytes, 0), row(rowBytes), trial;
    if (start > 0)
        rowOf(start - 1, above.data());
    for (int y = start; y < end; ++y)
    {
        rowOf(y, row.data());
        FilterRow(row.data(), above.data(), static_cast<int>(rowBytes),
                  filtered.data() + filteredRow * static_cast<std::size_t>(y - start), trial);
        std::swap(row, above);
    }
    return filtered;
}

// Filters and deflates rows [first, end) into one band of the stream. The filtered rows
// just before the band (its last 32 KB) prime the compressor, so it finds the matches a
// single stream would; the last band finishes the stream, the others end on a byte
// boundary so the next can follow.
void EncodeBand(const PngWriter::RowSource& rowOf, int width, int first, int end, bool last,
                Band& band)
{
    const std::size_t filteredRow = static_cast<std::size_t>(width) * BytesPerPixel + 1;
    const int context = std::min(first, static_cast<int>((Window + filteredRow - 1) / filteredRow));
    const std::vector<std::uint8_t> filtered = FilteredRows(rowOf, width, first - context, end);

    z_stream z{};
    if (deflateInit2(&z, BandLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    const std::size_t before = filteredRow * static_cast<std::size_t>(context);
    const std::size_t primed = std::min<std::size_t>(before, Window);
    if (primed > 0)
        deflateSetDictionary(&z, filtered.data() + before - primed, static_cast<uInt>(primed));
    const std::uint8_t* input = filtered.data() + before;
    const std::size_t length = filtered.size() - before;
    band.compressed.resize(deflateBound(&z, static_cast<uLong>(length)) + 16);
    z.next_in = const_cast<Bytef*>(input);
    z.avail_in = static_cast<uInt>(length);
    z.next_out = band.compressed.data();
    z.avail_out = static_cast<uInt>(band.compressed.size());
    const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok = last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0;
    band.compressed.resize(z.total_out);
    band.compressed.shrink_to_fit(); // the bound is as large as the input
    deflateEnd(&z);
    band.adler = adler32(1, input, static_cast<uInt>(length));
    band.length = static_cast<uLong>(length);
}

// The whole zlib stream of an image that is one band, by libdeflate: several times
// zlib's speed at a smaller size, but it cannot end a piece of a stream for the next
// band to continue, so it serves only here.
QByteArray WholeStream(const PngWriter::RowSource& rowOf, int width, int height)
{
    const std::vector<std::uint8_t> filtered = FilteredRows(rowOf, width, 0, height);
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(WholeLevel);
    if (!compressor)
        return {};
    QByteArray stream;
    stream.resize(static_cast<int>(libdeflate_zlib_compress_bound(compressor, filtered.size())));
    const std::size_t length =
        libdeflate_zlib_compress(compressor, filtered.data(), filtered.size(), stream.data(),
                                 static_cast<std::size_t>(stream.size()));
    libdeflate_free_compressor(compressor);
    stream.resize(static_cast<int>(length));
    return stream;
}

// The whole stream of a larger image, its bands deflated side by side.
QByteArray BandedStream(const PngWriter::RowSource& rowOf, int width, int height, int bandRows)
{
    const int bandCount = (height + bandRows - 1) / bandRows;
    std::vector<Band> bands(static_cast<std::size_t>(bandCount));
#pragma omp parallel for schedule(dynamic) if (WorthThreads(width, height))
    for (int b = 0; b < bandCount; ++b)
        EncodeBand(rowOf, width, b * bandRows, std::min(height, (b + 1) * bandRows),
                   b == bandCount - 1, bands[static_cast<std::size_t>(b)]);

    QByteArray stream("\x78\x9c", 2);
    uLong adler = 1;
    for (Band& band : bands)
    {
        if (!band.ok)
            return {};
        stream.append(reinterpret_cast<const char*>(band.compressed.data()),
                      static_cast<int>(band.compressed.size()));
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
        std::vector<std::uint8_t>().swap(band.compressed);
    }
    AppendUint32(stream, static_cast<std::uint32_t>(adler));
    return stream;
}
} // namespace

QByteArray PngWriter::Encode(const QImage& rgba)
{
    if (rgba.isNull() || rgba.format() != QImage::Format_RGBA8888)
        return {};
    const std::size_t rowBytes = static_cast<std::size_t>(rgba.width()) * BytesPerPixel;
    return Encode(
        rgba.width(), rgba.height(),
        [&rgba, rowBytes](int y, std::uint8_t* out)
        { std::copy(rgba.constScanLine(y), rgba.constScanLine(y) + rowBytes, out); },
        rgba.dotsPerMeterX(), rgba.dotsPerMeterY());
}

QByteArray PngWriter::Encode(int width, int height, const RowSource& rowOf, int dotsPerMeterX,
                             int dotsPerMeterY)
{
    if (width <= 0 || height <= 0)
        return {};
    const std::size_t filteredRow = static_cast<std::size_t>(width) * BytesPerPixel + 1;
    const int bandRows = static_cast<int>(
        std::max<std::size_t>(1, static_cast<std::size_t>(BandBytes) / filteredRow));
    const QByteArray stream = height <= bandRows ? WholeStream(rowOf, width, height)
                                                 : BandedStream(rowOf, width, height, bandRows);
    if (stream.isEmpty())
        return {};

    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    // Sized once: grown by appends, a large file would hold up to twice its size.
    const int chunks = stream.size() / IdatChunkBytes + 1;
    file.reserve(8 + 25 + 21 + stream.size() + 12 * chunks + 12);
    QByteArray header;
    AppendUint32(header, static_cast<std::uint32_t>(width));
    AppendUint32(header, static_cast<std::uint32_t>(height));
    header.append("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, adaptive, no interlace
    AppendChunk(file, "IHDR", header.constData(), header.size());
    if (dotsPerMeterX > 0 && dotsPerMeterY > 0)
    {
        QByteArray physical;
        AppendUint32(physical, static_cast<std::uint32_t>(dotsPerMeterX));
        AppendUint32(physical, static_cast<std::uint32_t>(dotsPerMeterY));
        physical.append('\x01'); // metres
        AppendChunk(file, "pHYs", physical.constData(), physical.size());
    }
    for (int at = 0; at < stream.size(); at += IdatChunkBytes)
        AppendChunk(file, "IDAT", stream.constData() + at,
                    std::min(IdatChunkBytes, stream.size() - at));
    AppendChunk(file, "IEND", nullptr, 0);
    return file;
}
