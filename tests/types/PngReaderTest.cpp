/*
 * Checks a PNG decoder against Qt's own: the image it returns must equal Qt's byte for byte, or be
 * null so that Qt can take over. Most inputs are made in memory, where a PngFile describes a
 * picture, Write encodes it with libpng, and Retyped or WithStream turns the result into a
 * precisely damaged variant. These helpers recompute the chunk CRC, so the reader meets the
 * intended defect rather than a checksum error. Decode and WouldDecode are run on the same bytes
 * and must agree. The later tests go through files on disk, for loading into an Image, for large
 * files and for reading the size alone.
 */
#include "PngReader.h"
#include "Image.h"
#include "ProcessorFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// A file as libpng writes it, which is how most painting programs write theirs.
struct PngFile
{
    // Becomes the suffix of the test's name in the parameterised suite, where GoogleTest requires
    // unique names of letters, digits and underscores.
    const char* name;
    int width, height;
    int colourType;
    // Must be a multiple of 8: Write divides it by 8 to get bytes per sample, so a depth of 4
    // would give 0 bytes and an empty row.
    int bitDepth = 8;
    // A mask of the filters libpng may choose from for each row; naming a single one forces it on
    // all rows.
    int filters = PNG_ALL_FILTERS;
    bool interlaced = false;
    // For a palette this adds an alpha per entry, for grey or RGB one key colour that counts as
    // transparent.
    bool transparency = false;
    bool gamma = false;
    bool resolution = false;
    // Bytes per IDAT chunk: small values split the stream over many chunks.
    std::size_t chunkBytes = 8192;
    // Whether the fast path takes the file, or leaves it to Qt.
    bool fast = true;
    // Dots per metre across; Qt keeps an axis given as zero at its default.
    png_uint_32 resolutionX = 2835;
    // A palette beside RGB data, which readers may use to quantise.
    bool suggestedPalette = false;
};

// GoogleTest finds this through argument-dependent lookup and prints the name of a failing case
// instead of the raw bytes of the struct.
void PrintTo(const PngFile& f, std::ostream* os)
{
    *os << f.name;
}

// Samples stored per pixel. A palette pixel counts as one because it holds only an index; RGBA
// falls to the default.
int SamplesOf(int colourType)
{
    switch (colourType)
    {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// Smooth ramps with grain, so that every filter wins somewhere; transparent pixels
// keep their colour.
std::uint8_t Sample(int x, int y, int s)
{
    // The sum is cut to its low byte, so the ramps wrap round at 256. The grain adds 0 to 7: at x
    // = 0, y = 1, s = 0 the result lies between 5 and 12. The extra 100 on every ninth diagonal
    // makes jumps in the fourth byte, which is alpha in 8-bit RGBA.
    return static_cast<std::uint8_t>(x * (3 + s) + y * (5 - s) + (PixelHash(x, y, s) & 7) +
                                     (s == 3 && (x + y) % 9 == 0 ? 100 : 0));
}

void Append(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer is the one Write hands to png_set_write_fn, so this cast must match the type
    // passed there.
    auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), static_cast<int>(length));
}

QByteArray Write(const PngFile& f)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point. The caller then gets an empty array,
    // which the parameterised test asserts against before decoding.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(f.width), static_cast<png_uint_32>(f.height),
                 f.bitDepth, f.colourType, f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, f.filters);
    // The size of this buffer bounds how much compressed data goes into one IDAT chunk, so 64
    // spreads a 200 by 150 picture over many.
    png_set_compression_buffer_size(png, f.chunkBytes);
    std::vector<png_color> palette(256);
    std::vector<png_byte> alphas(256);
    for (int i = 0; i < 256; ++i)
    {
        // The three channels differ so that mixed-up channels would show. Values wrap at 256:
        // entry 40 is (40, 215, 24), as 40 * 7 = 280.
        palette[static_cast<std::size_t>(i)] = {
            static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)};
        alphas[static_cast<std::size_t>(i)] = static_cast<png_byte>(i * 3);
    }
    // All 256 entries are written because Sample can yield any byte, and each must be a valid
    // index.
    if (f.colourType == PNG_COLOR_TYPE_PALETTE || f.suggestedPalette)
        png_set_PLTE(png, info, palette.data(), 256);
    if (f.transparency)
    {
        // The key is 20 in all channels; libpng reads the grey field for grey images and the other
        // three for RGB.
        png_color_16 key{};
        key.red = key.green = key.blue = key.gray = 20;
        if (f.colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_tRNS(png, info, alphas.data(), 256, nullptr);
        else
            png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (f.gamma)
        png_set_gAMA(png, info, 1 / 2.2);
    // The default 2835 across differs from 5669 down, so a reader that swapped the axes would fail
    // the comparison.
    if (f.resolution)
        png_set_pHYs(png, info, f.resolutionX, 5669, PNG_RESOLUTION_METER);
    // Writes the chunks that come before the image data, so the palette, transparency, gamma and
    // resolution must be set by now.
    png_write_info(png, info);
    const int samples = SamplesOf(f.colourType), bytes = f.bitDepth / 8;
    std::vector<png_byte> row(static_cast<std::size_t>(f.width * samples * bytes));
    // Gives 7 passes for Adam7 and 1 otherwise. Each pass is handed all the full rows, and libpng
    // picks out the pixels belonging to it.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < f.height; ++y)
        {
            // Here s counts bytes, not samples: a 16-bit RGBA pixel takes s from 0 to 7, so both
            // halves of a sample get their own value.
            for (int x = 0; x < f.width; ++x)
                for (int s = 0; s < samples * bytes; ++s)
                    row[static_cast<std::size_t>(x * samples * bytes + s)] = Sample(x, y, s);
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The file with its chunk at `offset` given another four-byte type and a right CRC.
QByteArray Retyped(QByteArray file, int offset, const char* type)
{
    // A chunk is a four-byte length, a four-byte type, the data and a four-byte CRC, so the type
    // starts 4 bytes in. The array was passed by value, which leaves the caller's file untouched.
    std::memcpy(file.data() + offset + 4, type, 4);
    // The length is big-endian and counts the data alone: bytes 0, 0, 0, 13 mean 13.
    const std::uint32_t length = static_cast<std::uint8_t>(file[offset]) << 24 |
                                 static_cast<std::uint8_t>(file[offset + 1]) << 16 |
                                 static_cast<std::uint8_t>(file[offset + 2]) << 8 |
                                 static_cast<std::uint8_t>(file[offset + 3]);
    const auto* start = reinterpret_cast<const png_byte*>(file.constData() + offset + 4);
    // A chunk's CRC covers type and data but not the length field, hence the start at the type and
    // the 4 added bytes.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, start, length + 4));
    // The CRC is overwritten in place, high byte first, so the four bytes after the data must
    // already exist. For an empty chunk they are at offset + 8.
    for (int k = 0; k < 4; ++k)
        file[offset + 8 + static_cast<int>(length) + k] = static_cast<char>(crc >> (24 - 8 * k));
    return file;
}

// Offset of the chunk's length field, four bytes before its type. This is a plain byte search for
// the first match, and a missing type gives -5, so ask only for chunks known to be present.
int FirstChunk(const QByteArray& file, const char* type)
{
    return file.indexOf(type) - 4;
}

// A failed ASSERT here leaves only this helper; the calling test carries on with its next
// statement.
void ExpectSameAsQt(const QByteArray& file, const QImage& ours)
{
    const QImage byQt = QImage::fromData(file, "PNG");
    ASSERT_FALSE(byQt.isNull());
    ASSERT_FALSE(ours.isNull());
    // Format and size come before the pixels: raw rows can be compared only when both images have
    // the same layout and as many rows.
    ASSERT_EQ(ours.format(), byQt.format());
    ASSERT_EQ(ours.size(), byQt.size());
    EXPECT_EQ(ours.dotsPerMeterX(), byQt.dotsPerMeterX());
    EXPECT_EQ(ours.dotsPerMeterY(), byQt.dotsPerMeterY());
    // Only the bytes holding pixels are compared. QImage pads each line to a multiple of 4 bytes,
    // and the padding has no defined content: 67 pixels of 8 bits use 67 of 68 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(ours.width()) * ours.depth() / 8;
    for (int y = 0; y < ours.height(); ++y)
        ASSERT_EQ(std::memcmp(ours.constScanLine(y), byQt.constScanLine(y), rowBytes), 0)
            << "row " << y;
}

// Holds no state; it only gives the TEST_P below its PngFile parameter.
class PngReaderTest : public testing::TestWithParam<PngFile>
{
};

// Every colour type at eight bits, each filter alone, odd sizes, one pixel, a stream
// over many chunks, the ancillary chunks Qt keeps or ignores; and what is left to Qt.
INSTANTIATE_TEST_SUITE_P(
    Files, PngReaderTest,
    testing::Values(PngFile{"Rgba", 67, 41, PNG_COLOR_TYPE_RGBA},
                    PngFile{"Rgb", 67, 41, PNG_COLOR_TYPE_RGB},
                    PngFile{"Grey", 67, 41, PNG_COLOR_TYPE_GRAY},
                    PngFile{"GreyOddWidths", 5, 9, PNG_COLOR_TYPE_GRAY},
                    PngFile{"GreyAlpha", 33, 20, PNG_COLOR_TYPE_GRAY_ALPHA},
                    PngFile{"OnePixel", 1, 1, PNG_COLOR_TYPE_RGBA},
                    PngFile{"OneColumn", 1, 40, PNG_COLOR_TYPE_RGB},
                    PngFile{"NoneFilter", 40, 30, PNG_COLOR_TYPE_RGBA, 8, PNG_FILTER_NONE},
                    PngFile{"SubFilter", 40, 30, PNG_COLOR_TYPE_RGBA, 8, PNG_FILTER_SUB},
                    PngFile{"UpFilter", 40, 30, PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_UP},
                    PngFile{"AverageFilter", 40, 30, PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_FILTER_AVG},
                    PngFile{"AverageFilterRgba", 40, 30, PNG_COLOR_TYPE_RGBA, 8, PNG_FILTER_AVG},
                    PngFile{"PaethFilter", 40, 30, PNG_COLOR_TYPE_RGBA, 8, PNG_FILTER_PAETH},
                    PngFile{"PaethFilterGrey", 40, 30, PNG_COLOR_TYPE_GRAY, 8, PNG_FILTER_PAETH},
                    PngFile{"ManyChunks", 200, 150, PNG_COLOR_TYPE_RGBA, 8, PNG_ALL_FILTERS, false,
                            false, false, false, 64},
                    PngFile{"GammaAndResolution", 30, 20, PNG_COLOR_TYPE_RGBA, 8, PNG_ALL_FILTERS,
                            false, false, true, true},
                    PngFile{"ResolutionOfOneAxis", 30, 20, PNG_COLOR_TYPE_RGB, 8, PNG_ALL_FILTERS,
                            false, false, false, true, 8192, true, 0},
                    PngFile{"SuggestedPalette", 30, 20, PNG_COLOR_TYPE_RGB, 8, PNG_ALL_FILTERS,
                            false, false, false, false, 8192, false, 2835, true},
                    PngFile{"Interlaced", 30, 20, PNG_COLOR_TYPE_RGBA, 8, PNG_ALL_FILTERS, true,
                            false, false, false, 8192, false},
                    PngFile{"KeyedTransparency", 30, 20, PNG_COLOR_TYPE_RGB, 8, PNG_ALL_FILTERS,
                            false, true, false, false, 8192, false},
                    PngFile{"Palette", 30, 20, PNG_COLOR_TYPE_PALETTE, 8, PNG_ALL_FILTERS, false,
                            true, false, false, 8192, false},
                    PngFile{"SixteenBits", 30, 20, PNG_COLOR_TYPE_RGBA, 16, PNG_ALL_FILTERS, false,
                            false, false, false, 8192, false}),
    [](const testing::TestParamInfo<PngFile>& info) { return std::string(info.param.name); });

TEST_P(PngReaderTest, GivesWhatQtGivesOrLeavesItToQt)
{
    const QByteArray file = Write(GetParam());
    ASSERT_FALSE(file.isEmpty());
    const QImage ours = PngReader::Decode(file);
    if (GetParam().fast)
        ExpectSameAsQt(file, ours);
    else
        EXPECT_TRUE(ours.isNull());
    // Compared with what Decode really returned, not with the expectation, so the two functions
    // cannot drift apart.
    EXPECT_EQ(PngReader::WouldDecode(file), !ours.isNull());
}

// Whatever is wrong with a file, Qt's reader decides what happens to it.
TEST(PngReaderIrregularTest, LeavesDamagedFilesToQt)
{
    const QByteArray good = Write({"Rgba", 50, 40, PNG_COLOR_TYPE_RGBA});
    const int data = FirstChunk(good, "IDAT");
    QByteArray badCrc = good;
    // Flips one bit of the compressed data, 12 bytes past the chunk's 8-byte head, and leaves the
    // stored CRC as it was, so they no longer match.
    badCrc[data + 20] = static_cast<char>(badCrc[data + 20] ^ 1);
    // An upper-case first letter marks a chunk as critical, one a reader may not skip. Its CRC is
    // right, so the checksum is not what turns the file away.
    const QByteArray unknownCritical = Retyped(good, FirstChunk(good, "IEND"), "ZZZZ");
    PngFile withResolution{"Rgba", 50, 40, PNG_COLOR_TYPE_RGBA};
    withResolution.resolution = true;
    const QByteArray resolved = Write(withResolution);
    // The lower-case first letter still marks this chunk as one that may be skipped, so the
    // refusal has to come from the last byte not being a letter.
    const QByteArray badType = Retyped(resolved, FirstChunk(resolved, "pHYs"), "pHY\x0b");
    const struct
    {
        const char* name;
        // The cuts are measured in chunk parts: data + 40 keeps the 8-byte chunk head and 32 bytes
        // of the stream, while size - 12 removes the whole empty end chunk.
        QByteArray file;
    } cases[] = {
        {"empty", QByteArray()},
        {"signature only", good.left(8)},
        {"truncated in the data", good.left(data + 40)},
        {"no end chunk", good.left(good.size() - 12)},
        {"bad CRC", badCrc},
        {"unknown critical chunk", unknownCritical},
        {"chunk type not four letters", badType},
        {"not a PNG", QByteArray("GIF89a and some more bytes to read")},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(PngReader::Decode(c.file).isNull()) << c.name;
        EXPECT_FALSE(PngReader::WouldDecode(c.file)) << c.name;
    }
}

// `good` (one IDAT chunk) with its image data replaced by `stream`.
QByteArray WithStream(const QByteArray& good, const QByteArray& stream)
{
    const int data = FirstChunk(good, "IDAT");
    QByteArray chunk;
    for (int k = 0; k < 4; ++k)
        chunk.append(static_cast<char>(static_cast<std::uint32_t>(stream.size()) >> (24 - 8 * k)));
    // The four dots only hold the place of the CRC. Retyped then sets the type to the same IDAT,
    // which changes nothing but fills in the right checksum.
    chunk.append("IDAT").append(stream).append("....");
    return Retyped(good.left(data) + chunk + good.right(12), data, "IDAT");
}

QByteArray Compressed(const std::vector<std::uint8_t>& raw, int level = 6)
{
    // compressBound gives the worst-case size, so compress2 cannot run out of room.
    std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(raw.size())));
    // Goes in as the room available and comes back as the length written, which is what the
    // returned array is cut to.
    uLongf packedBytes = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &packedBytes, raw.data(), static_cast<uLong>(raw.size()), level);
    return QByteArray(reinterpret_cast<const char*>(packed.data()), static_cast<int>(packedBytes));
}

// What the check says of a stream is what decoding finds, without keeping the image: a
// stream of the wrong length, a bad filter or checksum fails both, bytes after the end of
// the stream fail neither. Inflated whole or piece by piece, the same.
TEST(PngReaderCheckTest, TheStreamIsJudgedAsDecodingJudgesIt)
{
    // A row is one filter byte and 9 * 4 pixel bytes, 37 in all, so a right stream inflates to 185
    // bytes.
    const int width = 9, height = 5;
    const QByteArray good = Write({"Rgba", width, height, PNG_COLOR_TYPE_RGBA});
    auto rows = [&](int count, int filter)
    {
        std::vector<std::uint8_t> raw;
        for (int y = 0; y < count; ++y)
        {
            // Row 3 carries the filter under test and the others their own number. With 5 given,
            // the bytes are 0, 1, 2, 5, 4, and PNG defines only 0 to 4.
            raw.push_back(static_cast<std::uint8_t>(y == 3 ? filter : y % 5));
            for (int x = 0; x < width * 4; ++x)
                raw.push_back(static_cast<std::uint8_t>(x * 7 + y));
        }
        return raw;
    };
    // Changed before compression, so the zlib stream itself is sound and only its inflated length
    // is wrong: 184 bytes here, 186 below, against 185.
    std::vector<std::uint8_t> shortByOne = rows(height, 4);
    shortByOne.pop_back();
    std::vector<std::uint8_t> longByOne = rows(height, 4);
    longByOne.push_back(0);
    QByteArray badAdler = Compressed(rows(height, 4));
    // A zlib stream ends in a checksum of the inflated bytes. Changing its last bit leaves the
    // image data intact, so the fault shows only at the very end.
    badAdler[badAdler.size() - 1] = static_cast<char>(badAdler[badAdler.size() - 1] ^ 1);
    // Level 0 stores the bytes without compressing them. Cutting nine off the end therefore loses
    // the four-byte checksum and five bytes before it.
    const QByteArray stored = Compressed(rows(height, 4), 0);
    const struct
    {
        const char* name;
        QByteArray stream;
        bool decodes;
    } cases[] = {
        {"every filter", Compressed(rows(height, 4)), true},
        {"stored blocks", stored, true},
        {"bytes after the stream", Compressed(rows(height, 4)) + QByteArray("tail"), true},
        {"unknown filter", Compressed(rows(height, 5)), false},
        {"a byte short", Compressed(shortByOne), false},
        {"a byte too many", Compressed(longByOne), false},
        {"a row too few", Compressed(rows(height - 1, 4)), false},
        {"bad checksum", badAdler, false},
        {"cut short", stored.left(stored.size() - 9), false},
    };
    for (const auto& c : cases)
    {
        const QByteArray file = WithStream(good, c.stream);
        EXPECT_EQ(!PngReader::Decode(file).isNull(), c.decodes) << c.name;
        EXPECT_EQ(PngReader::WouldDecode(file), c.decodes) << c.name << ", whole";
        EXPECT_EQ(PngReader::WouldDecode(file, 0), c.decodes) << c.name << ", in pieces";
    }
}

// An unknown filter byte is found only once inflated; the partial image must not leak out.
TEST(PngReaderIrregularTest, LeavesAnUnknownFilterToQt)
{
    const int width = 8, height = 4;
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y)
    {
        // The rows before the bad one are valid, so decoding is already under way when the filter
        // byte 9 turns up.
        raw.push_back(y == 2 ? 9 : 0);
        for (int x = 0; x < width * 4; ++x)
            raw.push_back(static_cast<std::uint8_t>(x + y));
    }
    std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(raw.size())));
    uLongf packedBytes = static_cast<uLongf>(packed.size());
    ASSERT_EQ(compress(packed.data(), &packedBytes, raw.data(), static_cast<uLong>(raw.size())),
              Z_OK);
    // The same file with a valid filter is taken, so only the filter byte decides.
    QByteArray good = Write({"Rgba", width, height, PNG_COLOR_TYPE_RGBA, 8, PNG_FILTER_NONE});
    ASSERT_FALSE(PngReader::Decode(good).isNull());
    const int data = FirstChunk(good, "IDAT");
    QByteArray bad = good.left(data);
    const QByteArray idat(reinterpret_cast<const char*>(packed.data()),
                          static_cast<int>(packedBytes));
    QByteArray chunk;
    for (int k = 0; k < 4; ++k)
        chunk.append(static_cast<char>(static_cast<std::uint32_t>(idat.size()) >> (24 - 8 * k)));
    chunk.append("IDAT").append(idat).append("....");
    // Signature and header from the good file, the new data chunk, then the 12-byte end chunk.
    bad.append(chunk).append(good.right(12));
    bad = Retyped(bad, data, "IDAT");
    EXPECT_TRUE(PngReader::Decode(bad).isNull());
}

// The loader takes the fast path for a set's files, whose image data is split over
// many chunks: the planes are what Qt's decoding of the same file gives.
TEST(PngReaderImageTest, LoadedPlanesMatchQtsDecoding)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Sprite_Left.png");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    PngFile chunked{"Rgba", 90, 70, PNG_COLOR_TYPE_RGBA};
    chunked.chunkBytes = 256;
    const QByteArray file = Write(chunked);
    out.write(file);
    // Closed before reading, since QFile may still hold written bytes in its buffer.
    out.close();
    ExpectSameAsQt(file, PngReader::DecodeFile(path));
    const Image loaded(path.toStdString());
    const Image byQt(QImage::fromData(file, "PNG"), "");
    ASSERT_FALSE(loaded.IsEmpty());
    // Samples a grid of 24 rows by 18 columns; the comparison above has already covered all the
    // pixels of the decoded file.
    for (int y = 0; y < 70; y += 3)
        for (int x = 0; x < 90; x += 5)
        {
            const Colour a = loaded.GetPixel(x, y), b = byQt.GetPixel(x, y);
            ASSERT_TRUE(a == b) << x << "," << y << ": " << a.GetAsString() << " against "
                                << b.GetAsString();
        }
}
// Files of a megabyte or more are read into pages of their own rather than the heap.
TEST(PngReaderImageTest, LargeFileFromDiskMatchesQt)
{
    QImage noise(600, 600, QImage::Format_ARGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, PixelHash(x, y));
    QTemporaryDir dir;
    const QString path = dir.filePath("Noise_Left.png");
    ASSERT_TRUE(noise.save(path, "PNG"));
    // Guards the premise: a smaller file would be read the ordinary way, and the test would pass
    // without trying the large one.
    ASSERT_GE(QFileInfo(path).size(), 1 << 20);
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ExpectSameAsQt(in.readAll(), PngReader::DecodeFile(path));
}
} // namespace

// The size from the header alone, as the batch tool sizes its sets; anything that is not
// a PNG header gives no size.
TEST(PngReaderSizeTest, HeaderSizeOrNone)
{
    QTemporaryDir dir;
    const QByteArray good = Write({"Rgba", 50, 40, PNG_COLOR_TYPE_RGBA});
    QByteArray zeroWidth = good;
    // The width follows the 8-byte signature and the header chunk's length and type, 4 bytes each,
    // so it starts at byte 16.
    std::memset(zeroWidth.data() + 16, 0, 4);
    const struct
    {
        const char* name;
        QByteArray file;
        // Bytes 16 to 23 hold width and height, so 24 bytes are enough and 23 lack the last byte
        // of the height. A default QSize is -1 by -1, so a zero width must give that and not 0 by
        // 40.
        QSize size;
    } cases[] = {
        {"png", good, QSize(50, 40)},
        {"header only", good.left(24), QSize(50, 40)},
        {"cut in the header", good.left(23), QSize()},
        {"zero width", zeroWidth, QSize()},
        {"not a PNG", QByteArray("GIF89a and some more bytes to read"), QSize()},
        {"empty", QByteArray(), QSize()},
    };
    for (const auto& c : cases)
    {
        const QString path = dir.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        file.close();
        EXPECT_EQ(PngReader::Size(path), c.size) << c.name;
    }
    // A file that cannot be opened is reported the same way, as an invalid size.
    EXPECT_FALSE(PngReader::Size(dir.filePath("missing.png")).isValid());
}
