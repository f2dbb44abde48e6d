#include "PngReader.h"

#include "PngPaeth.h"
#include "RegularFile.h"

#include <libdeflate.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
const std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t ReadUint32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

struct Layout
{
    int width = 0;
    int height = 0;
    int channels = 0;
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    // The image data, its chunks moved together inside the file's bytes.
    const std::uint8_t* stream = nullptr;
    std::size_t streamBytes = 0;
};

int ChannelsOf(std::uint8_t colourType)
{
    switch (colourType)
    {
    case 0:
        return 1;
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 0; // palette or invalid
    }
}

bool ReadHeader(const std::uint8_t* body, std::uint32_t length, Layout& layout)
{
    if (length != 13)
        return false;
    const std::uint32_t w = ReadUint32(body), h = ReadUint32(body + 4);
    const std::uint8_t depth = body[8], colourType = body[9];
    layout.channels = ChannelsOf(colourType);
    if (w == 0 || h == 0 || w > INT_MAX || h > INT_MAX || depth != 8 || layout.channels == 0 ||
        body[10] != 0 || body[11] != 0 || body[12] != 0)
        return false;
    layout.width = static_cast<int>(w);
    layout.height = static_cast<int>(h);
    return true;
}

// Qt takes the resolution of each axis given in metres and not zero.
bool ReadResolution(const std::uint8_t* body, std::uint32_t length, Layout& layout)
{
    if (length != 9)
        return false;
    const std::uint32_t x = ReadUint32(body), y = ReadUint32(body + 4);
    if (x > INT_MAX || y > INT_MAX)
        return false;
    if (body[8] == 1)
    {
        layout.dotsPerMeterX = static_cast<int>(x);
        layout.dotsPerMeterY = static_cast<int>(y);
    }
    return true;
}

// Qt's reader stops at a chunk whose type is not four ASCII letters.
bool IsChunkType(const std::uint8_t* type)
{
    return std::all_of(type, type + 4,
                       [](std::uint8_t c)
                       { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Walks the chunks, checking every CRC; false for anything the fast path leaves to Qt.
bool ReadLayout(std::uint8_t* data, std::size_t size, Layout& layout)
{
    if (size < 8 || std::memcmp(data, Signature, 8) != 0)
        return false;
    bool header = false, ended = false, afterData = false;
    std::uint8_t* stream = nullptr;
    std::size_t streamBytes = 0;
    for (std::size_t at = 8; !ended;)
    {
        if (size - at < 12)
            return false;
        const std::uint32_t length = ReadUint32(data + at);
        if (length > size - at - 12)
            return false;
        const std::uint8_t* type = data + at + 4;
        std::uint8_t* body = data + at + 8;
        if (!IsChunkType(type) || crc32(0, type, length + 4) != ReadUint32(body + length))
            return false;
        const bool isHeader = std::memcmp(type, "IHDR", 4) == 0;
        if (isHeader != !header)
            return false; // the header comes first, once
        if (isHeader)
        {
            if (!ReadHeader(body, length, layout))
                return false;
            header = true;
        }
        else if (std::memcmp(type, "IDAT", 4) == 0)
        {
            if (afterData)
                return false; // image data must be contiguous
            // Only chunks already checked lie between, so the data can move over them.
            if (!stream)
                stream = body;
            std::memmove(stream + streamBytes, body, length);
            streamBytes += length;
        }
        else
        {
            afterData = stream != nullptr;
            if (std::memcmp(type, "tRNS", 4) == 0)
                return false; // Qt turns it into alpha
            if (std::memcmp(type, "pHYs", 4) == 0 && !ReadResolution(body, length, layout))
                return false;
            ended = std::memcmp(type, "IEND", 4) == 0;
            // Any other critical chunk is Qt's to judge: an unknown one stops its reader,
            // and a suggested palette has rules of place and count (a second one stops
            // it too). Painting programs seldom write one beside RGB.
            const bool critical = (type[0] & 0x20) == 0;
            if (critical && !ended)
                return false;
        }
        at += 12 + static_cast<std::size_t>(length);
    }
    layout.stream = stream;
    layout.streamBytes = streamBytes;
    return stream != nullptr;
}

#if defined(__SSE2__)
// Rows of four bytes a pixel, back through Sub, Average or Paeth a pixel at a time: each
// pixel needs the one decoded before it, but its four bytes go together, in the low
// lanes of a vector.
inline __m128i LoadPixel(const std::uint8_t* p)
{
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

inline void StorePixel(std::uint8_t* p, __m128i v)
{
    const std::int32_t bytes = _mm_cvtsi128_si32(v);
    std::memcpy(p, &bytes, 4);
}

template <int Filter>
void UnfilterPixels(const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out,
                    std::size_t n)
{
    const __m128i zero = _mm_setzero_si128();
    // The pixel left of the first is zeros, and so is the one above it.
    __m128i a = zero, c = zero;
    for (std::size_t i = 0; i < n; i += 4)
    {
        const __m128i x = LoadPixel(in + i);
        __m128i decoded;
        if constexpr (Filter == 1)
        {
            decoded = _mm_add_epi8(x, a);
        }
        else if constexpr (Filter == 3)
        {
            const __m128i b = LoadPixel(above + i);
            decoded = _mm_add_epi8(x, PngAverage8(a, b));
        }
        else
        {
            const __m128i b = _mm_unpacklo_epi8(LoadPixel(above + i), zero);
            const __m128i a16 = _mm_unpacklo_epi8(a, zero);
            const __m128i predicted = PngPaeth16(a16, b, c);
            decoded = _mm_add_epi8(x, _mm_packus_epi16(predicted, predicted));
            c = b;
        }
        StorePixel(out + i, decoded);
        a = decoded;
    }
}
#endif

// One row back through its filter; C bytes per pixel. False for an unknown filter.
template <int C>
bool Unfilter(int filter, const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out,
              std::size_t n)
{
#if defined(__SSE2__)
    if constexpr (C == 4)
    {
        switch (filter)
        {
        case 1:
            UnfilterPixels<1>(in, above, out, n);
            return true;
        case 3:
            UnfilterPixels<3>(in, above, out, n);
            return true;
        case 4:
            UnfilterPixels<4>(in, above, out, n);
            return true;
        default:
            break;
        }
    }
#endif
    switch (filter)
    {
    case 0:
        std::memcpy(out, in, n);
        return true;
    case 1:
        std::memcpy(out, in, C);
        for (std::size_t i = C; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] + out[i - C]);
        return true;
    case 2:
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] + above[i]);
        return true;
    case 3:
        for (std::size_t i = 0; i < C; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] + (above[i] >> 1));
        for (std::size_t i = C; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] + ((out[i - C] + above[i]) >> 1));
        return true;
    case 4:
        for (std::size_t i = 0; i < C; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] + above[i]);
        for (std::size_t i = C; i < n; ++i)
            out[i] =
                static_cast<std::uint8_t>(in[i] + PngPaeth(out[i - C], above[i], above[i - C]));
        return true;
    default:
        return false;
    }
}

inline std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// A row of C-channel bytes as Qt's reader lays it out: grey as Grayscale8, the others
// as 32-bit ARGB (opaque for RGB).
template <int C> void Convert(const std::uint8_t* in, int width, std::uint8_t* out)
{
    if constexpr (C == 1)
    {
        std::memcpy(out, in, static_cast<std::size_t>(width));
        return;
    }
    for (int x = 0; x < width; ++x, in += C)
    {
        std::uint32_t v;
        if constexpr (C == 2)
            v = Argb(in[1], in[0], in[0], in[0]);
        else if constexpr (C == 3)
            v = Argb(255, in[0], in[1], in[2]);
        else
            v = Argb(in[3], in[0], in[1], in[2]);
        std::memcpy(out + 4 * static_cast<std::size_t>(x), &v, 4);
    }
}

QImage::Format FormatFor(int channels)
{
    switch (channels)
    {
    case 1:
        return QImage::Format_Grayscale8;
    case 3:
        return QImage::Format_RGB32;
    default:
        return QImage::Format_ARGB32;
    }
}

void FreeBuffer(void* buffer)
{
    std::free(buffer);
}

// Rows are read from the inflated stream at the end of `buffer` and written to the
// image at its start: a row written never reaches a row not yet read, because the
// stream is placed so that it ends where the larger of the two ends.
template <int C>
bool DecodeRows(const Layout& layout, std::uint8_t* buffer, std::size_t streamOffset,
                std::size_t stride)
{
    const std::size_t rowBytes = static_cast<std::size_t>(layout.width) * C;
    std::vector<std::uint8_t> above(rowBytes, 0), row(rowBytes);
    for (int y = 0; y < layout.height; ++y)
    {
        const std::uint8_t* in =
            buffer + streamOffset + static_cast<std::size_t>(y) * (rowBytes + 1);
        if (!Unfilter<C>(in[0], in + 1, above.data(), row.data(), rowBytes))
            return false;
        Convert<C>(row.data(), layout.width, buffer + static_cast<std::size_t>(y) * stride);
        std::swap(row, above);
    }
    return true;
}

bool DecodeRowsFor(const Layout& layout, std::uint8_t* buffer, std::size_t streamOffset,
                   std::size_t stride)
{
    switch (layout.channels)
    {
    case 1:
        return DecodeRows<1>(layout, buffer, streamOffset, stride);
    case 2:
        return DecodeRows<2>(layout, buffer, streamOffset, stride);
    case 3:
        return DecodeRows<3>(layout, buffer, streamOffset, stride);
    default:
        return DecodeRows<4>(layout, buffer, streamOffset, stride);
    }
}

// A large file's bytes get pages of their own, given back the moment the image is
// decoded: a heap block that size would stay with the decoding thread's arena and add
// to the peak. Small files stay on the heap, where a map and unmap each would cost more.
class FileBytes
{
public:
    explicit FileBytes(std::size_t size) : size(size)
    {
        if (size < OwnPagesFrom)
        {
            heap.resize(size);
            data = heap.data();
            return;
        }
        void* pages =
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        mapped = pages != MAP_FAILED;
        data = mapped ? static_cast<std::uint8_t*>(pages) : nullptr;
    }
    ~FileBytes()
    {
        if (mapped)
            munmap(data, size);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    std::uint8_t* data = nullptr;

private:
    static constexpr std::size_t OwnPagesFrom = 1 << 20;
    std::size_t size;
    std::vector<std::uint8_t> heap;
    bool mapped = false;
};

bool Inflate(const Layout& layout, std::uint8_t* out, std::size_t bytes)
{
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater)
        return false;
    const libdeflate_result result = libdeflate_zlib_decompress(
        inflater, layout.stream, layout.streamBytes, out, bytes, nullptr);
    libdeflate_free_decompressor(inflater);
    return result == LIBDEFLATE_SUCCESS;
}
} // namespace

QImage PngReader::Decode(QByteArray file)
{
    return DecodeInPlace(reinterpret_cast<std::uint8_t*>(file.data()),
                         static_cast<std::size_t>(file.size()));
}

QImage PngReader::DecodeFile(const QString& path)
{
    RegularFile file;
    std::string error;
    if (!file.Open(path.toStdString(), error))
        return {};
    return DecodeFile(file);
}

QImage PngReader::DecodeFile(RegularFile& file)
{
    const std::int64_t size = file.Size();
    if (size <= 0 || size > MaxFileBytes || ::lseek(file.Descriptor(), 0, SEEK_SET) != 0)
        return {};
    const FileBytes bytes(static_cast<std::size_t>(size));
    if (!bytes.data || file.Read(bytes.data, static_cast<std::size_t>(size)) != size)
        return {};
    return DecodeInPlace(bytes.data, static_cast<std::size_t>(size));
}

bool PngReader::WouldDecode(QByteArray file, std::size_t wholeUpTo)
{
    Layout layout;
    if (!ReadLayout(reinterpret_cast<std::uint8_t*>(file.data()),
                    static_cast<std::size_t>(file.size()), layout))
        return false;
    const std::size_t width = static_cast<std::size_t>(layout.width);
    const std::size_t height = static_cast<std::size_t>(layout.height);
    const std::size_t stride = layout.channels == 1 ? (width + 3) / 4 * 4 : width * 4;
    const std::size_t streamRow = width * static_cast<std::size_t>(layout.channels) + 1;
    if (stride > INT_MAX / height || streamRow > INT_MAX / height)
        return false;
    const std::size_t rowsBytes = streamRow * height;
    if (rowsBytes <= wholeUpTo)
        if (const std::unique_ptr<std::uint8_t[]> rows(new (std::nothrow) std::uint8_t[rowsBytes]);
            rows)
        {
            if (!Inflate(layout, rows.get(), rowsBytes))
                return false;
            for (std::size_t at = 0; at < rowsBytes; at += streamRow)
                if (rows[at] > 4)
                    return false;
            return true;
        }
    // As the whole-buffer inflate judges it: exactly the rows' bytes, whatever follows.
    // Inflated into a small buffer again and again: only each row's filter byte is looked at.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    const std::uint64_t total = static_cast<std::uint64_t>(streamRow) * height;
    std::uint64_t produced = 0, nextFilter = 0;
    std::uint8_t chunk[1 << 14];
    stream.next_in = const_cast<Bytef*>(layout.stream);
    std::size_t unread = layout.streamBytes;
    bool fine = true;
    for (;;)
    {
        if (stream.avail_in == 0 && unread > 0)
        {
            stream.avail_in = static_cast<uInt>(std::min<std::size_t>(unread, 1u << 30));
            unread -= stream.avail_in;
        }
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        const int status = inflate(&stream, Z_NO_FLUSH);
        const std::uint64_t got = sizeof chunk - stream.avail_out;
        for (; nextFilter < produced + got && fine; nextFilter += streamRow)
            fine = chunk[nextFilter - produced] <= 4;
        produced += got;
        fine = fine && produced <= total;
        if (!fine || status == Z_STREAM_END)
            break;
        // No progress with room to write: the stream is cut short (or broken).
        const bool stuck = got == 0 && stream.avail_in == 0 && unread == 0;
        if ((status != Z_OK && status != Z_BUF_ERROR) || stuck)
        {
            fine = false;
            break;
        }
    }
    inflateEnd(&stream);
    return fine && produced == total;
}

bool PngReader::WouldDecodeFile(RegularFile& file)
{
    const std::int64_t size = file.Size();
    if (size <= 0 || size > MaxFileBytes || ::lseek(file.Descriptor(), 0, SEEK_SET) != 0)
        return false;
    QByteArray bytes(static_cast<int>(size), Qt::Uninitialized);
    if (file.Read(bytes.data(), static_cast<std::size_t>(size)) != size)
        return false;
    return WouldDecode(bytes);
}

QSize PngReader::Size(const QString& path, int* bytesPerPixel)
{
    RegularFile file;
    std::string error;
    std::uint8_t head[HeadBytes] = {};
    if (!file.Open(path.toStdString(), error))
        return {};
    const std::int64_t got = file.Read(head, sizeof head);
    return got < 0 ? QSize() : HeadSize(head, static_cast<std::size_t>(got), bytesPerPixel);
}

QSize PngReader::HeadSize(const std::uint8_t* head, std::size_t count, int* bytesPerPixel)
{
    // The size ends at byte 24; the colour type, two bytes on, is wanted only for the cost.
    if (count < 24 || std::memcmp(head, "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) != 0)
        return {};
    auto word = [head](int at)
    {
        return static_cast<std::uint32_t>(head[at]) << 24 |
               static_cast<std::uint32_t>(head[at + 1]) << 16 |
               static_cast<std::uint32_t>(head[at + 2]) << 8 | head[at + 3];
    };
    const std::uint32_t width = word(16), height = word(20);
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX)
        return {};
    if (bytesPerPixel)
        *bytesPerPixel = count > 25 && head[25] == 0 ? 1 : 4; // colour type 0 is grey
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

QImage PngReader::DecodeInPlace(std::uint8_t* file, std::size_t size)
{
    Layout layout;
    if (!ReadLayout(file, size, layout))
        return {};
    const QImage::Format format = FormatFor(layout.channels);
    const std::size_t width = static_cast<std::size_t>(layout.width);
    const std::size_t height = static_cast<std::size_t>(layout.height);
    const std::size_t stride = layout.channels == 1 ? (width + 3) / 4 * 4 : width * 4;
    const std::size_t streamRow = width * static_cast<std::size_t>(layout.channels) + 1;
    // QImage holds at most INT_MAX bytes; larger files are Qt's to refuse.
    if (stride > INT_MAX / height || streamRow > INT_MAX / height)
        return {};
    const std::size_t imageBytes = stride * height, streamBytes = streamRow * height;
    const std::size_t total = std::max(imageBytes, streamBytes);
    auto* buffer = static_cast<std::uint8_t*>(std::malloc(total));
    if (!buffer)
        return {};
    const std::size_t streamOffset = total - streamBytes;
    if (!Inflate(layout, buffer + streamOffset, streamBytes) ||
        !DecodeRowsFor(layout, buffer, streamOffset, stride))
    {
        std::free(buffer);
        return {};
    }
    QImage image(buffer, layout.width, layout.height, static_cast<int>(stride), format, FreeBuffer,
                 buffer);
    if (image.isNull())
    {
        std::free(buffer);
        return {};
    }
    if (layout.dotsPerMeterX > 0)
        image.setDotsPerMeterX(layout.dotsPerMeterX);
    if (layout.dotsPerMeterY > 0)
        image.setDotsPerMeterY(layout.dotsPerMeterY);
    return image;
}
