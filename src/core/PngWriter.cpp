#include "PngWriter.h"

#include "DeflatePiece.h"
#include "ParallelWork.h"
#include "PngPaeth.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace
{
constexpr int IdatChunkBytes = 1 << 20;
// libdeflate's level for the bands: on generated maps, as small in all as zlib's level 4
// was (each band on its own, not primed with the one before) at three times its speed.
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

// A byte taken as a signed value, by size: what libpng's filter choice adds up.
inline unsigned SignedSize(std::uint8_t v)
{
    return v < 128 ? v : 256u - v;
}

// Bytes [from, to) of a row through one filter, with the sum of their signed sizes. The
// row and the one above start with a pixel of zeros, the missing left neighbours, so
// no byte needs a test; `out` may be null when only the sum is wanted.
template <int Filter, int BytesPerPixel>
std::uint64_t FilterBytes(const std::uint8_t* row, const std::uint8_t* above, int from, int to,
                          std::uint8_t* out)
{
    std::uint64_t sum = 0;
    for (int i = from; i < to; ++i)
    {
        const std::uint8_t v = static_cast<std::uint8_t>(
            row[i] - Predict<Filter>(row[i - BytesPerPixel], above[i], above[i - BytesPerPixel]));
        if (out)
            out[i] = v;
        sum += SignedSize(v);
    }
    return sum;
}

#if defined(__SSE2__)
// Sixteen bytes at a time, exactly as FilterBytes computes them.
template <int Filter, int BytesPerPixel>
inline __m128i FilterVector(const std::uint8_t* row, const std::uint8_t* above)
{
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    if constexpr (Filter == 0)
        return x;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row - BytesPerPixel));
    if constexpr (Filter == 1)
        return _mm_sub_epi8(x, a);
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above));
    if constexpr (Filter == 2)
        return _mm_sub_epi8(x, b);
    if constexpr (Filter == 3)
        return _mm_sub_epi8(x, PngAverage8(a, b));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above - BytesPerPixel));
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = PngPaeth16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero),
                                   _mm_unpacklo_epi8(c, zero));
    const __m128i high = PngPaeth16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero),
                                    _mm_unpackhi_epi8(c, zero));
    return _mm_sub_epi8(x, _mm_packus_epi16(low, high));
}

// Signed sizes of sixteen bytes, added into the two halves of `sum`.
inline __m128i AddSignedSizes(__m128i sum, __m128i v)
{
    const __m128i zero = _mm_setzero_si128();
    return _mm_add_epi64(sum, _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero));
}
#endif

// The whole row through one filter: vectors first, the bytes that do not fill one after.
template <int Filter, int BytesPerPixel>
std::uint64_t FilterWith(const std::uint8_t* row, const std::uint8_t* above, int rowBytes,
                         std::uint8_t* out)
{
    int i = 0;
    std::uint64_t sum = 0;
#if defined(__SSE2__)
    __m128i sums = _mm_setzero_si128();
    for (; i + 16 <= rowBytes; i += 16)
    {
        const __m128i v = FilterVector<Filter, BytesPerPixel>(row + i, above + i);
        if (out)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
        sums = AddSignedSizes(sums, v);
    }
    sum = static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
          static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
    return sum + FilterBytes<Filter, BytesPerPixel>(row, above, i, rowBytes, out);
}

// One filtered row (filter byte first), chosen as libpng does by default: the filter
// whose output has the smallest sum of bytes taken as signed values, the first such on
// a tie. Sums first, then only the chosen filter is written. `row` and `above` start
// with a pixel of zeros (see FilterBytes); `above` is all zeros for the first row.
template <int BytesPerPixel>
void FilterRow(const std::uint8_t* row, const std::uint8_t* above, int rowBytes, std::uint8_t* out)
{
    const std::uint64_t sums[5] = {FilterWith<0, BytesPerPixel>(row, above, rowBytes, nullptr),
                                   FilterWith<1, BytesPerPixel>(row, above, rowBytes, nullptr),
                                   FilterWith<2, BytesPerPixel>(row, above, rowBytes, nullptr),
                                   FilterWith<3, BytesPerPixel>(row, above, rowBytes, nullptr),
                                   FilterWith<4, BytesPerPixel>(row, above, rowBytes, nullptr)};
    const int best = static_cast<int>(std::min_element(sums, sums + 5) - sums);
    out[0] = static_cast<std::uint8_t>(best);
    std::uint8_t* bytes = out + 1;
    switch (best)
    {
    case 0:
        std::copy(row, row + rowBytes, bytes);
        break;
    case 1:
        FilterWith<1, BytesPerPixel>(row, above, rowBytes, bytes);
        break;
    case 2:
        FilterWith<2, BytesPerPixel>(row, above, rowBytes, bytes);
        break;
    case 3:
        FilterWith<3, BytesPerPixel>(row, above, rowBytes, bytes);
        break;
    default:
        FilterWith<4, BytesPerPixel>(row, above, rowBytes, bytes);
        break;
    }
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
    AppendUint32(out, libdeflate_crc32(0, crcStart, static_cast<std::size_t>(length) + 4));
}

struct Band
{
    std::vector<std::uint8_t> compressed;
    uLong adler = 1;
    uLong length = 0;
    bool ok = false;
};

// Filtered rows [start, end), each led by its filter byte.
template <int BytesPerPixel>
std::vector<std::uint8_t> FilteredRows(const PngWriter::RowSource& rowOf, int width, int start,
                                       int end)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * BytesPerPixel;
    const std::size_t filteredRow = rowBytes + 1;
    std::vector<std::uint8_t> filtered(filteredRow * static_cast<std::size_t>(end - start));
    // Each row behind a pixel of zeros: its missing left neighbours.
    std::vector<std::uint8_t> aboveBytes(rowBytes + BytesPerPixel, 0),
        rowBytesHere(rowBytes + BytesPerPixel, 0);
    std::uint8_t* above = aboveBytes.data() + BytesPerPixel;
    std::uint8_t* row = rowBytesHere.data() + BytesPerPixel;
    if (start > 0)
        rowOf(start - 1, above);
    for (int y = start; y < end; ++y)
    {
        rowOf(y, row);
        FilterRow<BytesPerPixel>(row, above, static_cast<int>(rowBytes),
                                 filtered.data() +
                                     filteredRow * static_cast<std::size_t>(y - start));
        std::swap(row, above);
    }
    return filtered;
}

// Filters and deflates rows [first, end) into one band of the stream (see DeflatePiece):
// the last band finishes the stream, the others end on a byte so the next can follow.
template <int BytesPerPixel>
void EncodeBand(const PngWriter::RowSource& rowOf, int width, int first, int end, bool last,
                Band& band)
{
    const std::vector<std::uint8_t> filtered =
        FilteredRows<BytesPerPixel>(rowOf, width, first, end);
    band.compressed = DeflatePiece::Compress(filtered.data(), filtered.size(), BandLevel, last);
    band.compressed.shrink_to_fit(); // made in a buffer as large as the input
    band.ok = !band.compressed.empty();
    // libdeflate's checksums are zlib's values, several times faster.
    band.adler = libdeflate_adler32(1, filtered.data(), filtered.size());
    band.length = static_cast<uLong>(filtered.size());
}

// The whole zlib stream of an image that is one band, by libdeflate.
template <int BytesPerPixel>
QByteArray WholeStream(const PngWriter::RowSource& rowOf, int width, int height)
{
    const std::vector<std::uint8_t> filtered = FilteredRows<BytesPerPixel>(rowOf, width, 0, height);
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
template <int BytesPerPixel>
QByteArray BandedStream(const PngWriter::RowSource& rowOf, int width, int height, int bandRows)
{
    const int bandCount = (height + bandRows - 1) / bandRows;
    std::vector<Band> bands(static_cast<std::size_t>(bandCount));
#pragma omp parallel for schedule(dynamic) if (WorthThreads(width, height))
    for (int b = 0; b < bandCount; ++b)
        EncodeBand<BytesPerPixel>(rowOf, width, b * bandRows, std::min(height, (b + 1) * bandRows),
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
    const std::size_t rowBytes = static_cast<std::size_t>(rgba.width()) * 4;
    return Encode(
        rgba.width(), rgba.height(),
        [&rgba, rowBytes](int y, std::uint8_t* out)
        { std::copy(rgba.constScanLine(y), rgba.constScanLine(y) + rowBytes, out); },
        rgba.dotsPerMeterX(), rgba.dotsPerMeterY());
}

QByteArray PngWriter::Encode(int width, int height, const RowSource& rowOf, int dotsPerMeterX,
                             int dotsPerMeterY)
{
    return Encode(Layout::Rgba8, width, height, rowOf, dotsPerMeterX, dotsPerMeterY);
}

int PngWriter::BytesPerPixel(Layout layout)
{
    switch (layout)
    {
    case Layout::Grey16:
        return 2;
    case Layout::Rgba16:
        return 8;
    default:
        return 4;
    }
}

QByteArray PngWriter::Encode(Layout layout, int width, int height, const RowSource& rowOf,
                             int dotsPerMeterX, int dotsPerMeterY)
{
    if (width <= 0 || height <= 0)
        return {};
    const int bytesPerPixel = BytesPerPixel(layout);
    const std::size_t filteredRow = static_cast<std::size_t>(width) * bytesPerPixel + 1;
    const int bandRows = static_cast<int>(
        std::max<std::size_t>(1, static_cast<std::size_t>(BandBytes) / filteredRow));
    // The pixel size is a template argument, so the 8-bit loops stay as they were.
    auto streamOf = [&](auto pixelBytes)
    {
        constexpr int Bpp = decltype(pixelBytes)::value;
        return height <= bandRows ? WholeStream<Bpp>(rowOf, width, height)
                                  : BandedStream<Bpp>(rowOf, width, height, bandRows);
    };
    QByteArray stream;
    switch (layout)
    {
    case Layout::Grey16:
        stream = streamOf(std::integral_constant<int, 2>());
        break;
    case Layout::Rgba16:
        stream = streamOf(std::integral_constant<int, 8>());
        break;
    default:
        stream = streamOf(std::integral_constant<int, 4>());
        break;
    }
    if (stream.isEmpty())
        return {};

    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    // Sized once: grown by appends, a large file would hold up to twice its size.
    const int chunks = stream.size() / IdatChunkBytes + 1;
    file.reserve(8 + 25 + 21 + stream.size() + 12 * chunks + 12);
    QByteArray header;
    AppendUint32(header, static_cast<std::uint32_t>(width));
    AppendUint32(header, static_cast<std::uint32_t>(height));
    // Bit depth and colour type (grey 0, RGBA 6); deflate, adaptive filters, no interlace.
    const char depthAndType[2] = {layout == Layout::Rgba8 ? '\x08' : '\x10',
                                  layout == Layout::Grey16 ? '\x00' : '\x06'};
    header.append(depthAndType, 2);
    header.append("\x00\x00\x00", 3);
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
