/*
 * Encodes generated pictures with PngWriter and checks that the files decode to the same pixels,
 * byte for byte. A PngCase pairs a size with a pixel function; Fill turns it into an RGBA8888
 * image, which goes through PngWriter::Encode and is then read back by Qt and by libpng. The
 * parameterised tests run over the listed shapes and also cover thread counts and the 16-bit
 * layouts, which are fed row by row through a callback instead of an image. Two plain tests cover
 * file size and refused formats.
 */
#include "PngWriter.h"
#include "ProcessorFixture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct PngCase
{
    const char* name;
    int width, height;
    // The bytes R, G, B, A of pixel (x, y).
    std::uint32_t (*pixel)(int x, int y);
};

// R goes in the lowest byte, so Rgba(1, 2, 3, 4) is 0x04030201. Each argument must be in 0..255,
// or it would spill into its neighbour's bits.
std::uint32_t Rgba(int r, int g, int b, int a)
{
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b) << 16 | static_cast<std::uint32_t>(a) << 24;
}

// Every byte value in every channel, colour under zero alpha included.
std::uint32_t Noise(int x, int y)
{
    const unsigned h = PixelHash(x, y);
    return Rgba(h & 255, (h >> 8) & 255, (h >> 16) & 255, (h >> 24) & 255);
}

// Smooth, as generated maps are: where the filters matter for the size.
std::uint32_t Gradient(int x, int y)
{
    // The masks wrap each ramp into a byte: at x = 86 red is 258 & 255 = 2. Alpha stays within
    // 128..255, so no pixel here is fully transparent.
    return Rgba((x * 3) & 255, (y * 5) & 255, ((x + y) / 4) & 255, 255 - ((x / 7) & 127));
}

QImage Fill(const PngCase& c)
{
    QImage image(c.width, c.height, QImage::Format_RGBA8888);
    for (int y = 0; y < c.height; ++y)
    {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < c.width; ++x)
        {
            const std::uint32_t v = c.pixel(x, y);
            // Bytes are written singly, lowest first, so memory holds R, G, B, A on a machine of
            // either byte order.
            auto* bytes = reinterpret_cast<std::uint8_t*>(row + x);
            for (int k = 0; k < 4; ++k)
                bytes[k] = static_cast<std::uint8_t>(v >> (8 * k));
        }
    }
    return image;
}

// Decoded by libpng itself, as RGBA bytes; empty when libpng refuses the file.
std::vector<std::uint8_t> ReadWithLibpng(const QByteArray& file, int& width, int& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.constData(),
                                          static_cast<std::size_t>(file.size())))
        return {};
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, whose result depends on it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    // The caller's size is written only once decoding has succeeded.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

// Valid only for formats with four bytes a pixel. Rows are compared one by one over width * 4
// bytes, so different strides do not matter.
bool SameBytes(const QImage& expected, const QImage& actual)
{
    if (expected.size() != actual.size())
        return false;
    for (int y = 0; y < expected.height(); ++y)
        if (std::memcmp(expected.constScanLine(y), actual.constScanLine(y),
                        static_cast<std::size_t>(expected.width()) * 4) != 0)
            return false;
    return true;
}

class PngWriterTest : public testing::TestWithParam<PngCase>
{
};

// One row, one column, odd sizes, a single band, many bands with a short last one,
// and rows longer than a band.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PngWriterTest,
    testing::Values(PngCase{"OnePixel", 1, 1, Noise}, PngCase{"Row", 37, 1, Gradient},
                    PngCase{"Column", 1, 53, Noise}, PngCase{"OddNoise", 31, 17, Noise},
                    PngCase{"BandsNoise", 300, 700, Noise},
                    PngCase{"BandsGradient", 600, 450, Gradient},
                    PngCase{"RowLongerThanABand", 70000, 3, Gradient}),
    [](const testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

TEST_P(PngWriterTest, QtAndLibpngReadBackTheSameBytes)
{
    const QImage source = Fill(GetParam());
    const QByteArray file = PngWriter::Encode(source);
    ASSERT_FALSE(file.isEmpty());

    QImage byQt;
    ASSERT_TRUE(byQt.loadFromData(file, "PNG"));
    EXPECT_TRUE(SameBytes(source, byQt.convertToFormat(QImage::Format_RGBA8888)));

    int width = 0, height = 0;
    const std::vector<std::uint8_t> byLibpng = ReadWithLibpng(file, width, height);
    ASSERT_FALSE(byLibpng.empty());
    ASSERT_EQ(width, source.width());
    ASSERT_EQ(height, source.height());
    // This QImage borrows the vector's memory, so byLibpng must outlive it. The stride is passed
    // because libpng packed the rows tightly.
    const QImage wrapped(byLibpng.data(), width, height, width * 4, QImage::Format_RGBA8888);
    EXPECT_TRUE(SameBytes(source, wrapped));
}

TEST_P(PngWriterTest, SameBytesForAnyThreadCount)
{
    const QImage source = Fill(GetParam());
    QByteArray one, many;
    WithThreads(1, [&] { one = PngWriter::Encode(source); });
    WithThreads(7, [&] { many = PngWriter::Encode(source); });
    // Compares whole files, not decoded pixels, so even the way the data was compressed must not
    // depend on the thread count.
    EXPECT_EQ(one, many);
}

// 16-bit grey and RGBA: every value back exactly, in the formats Qt reads them to.
TEST_P(PngWriterTest, SixteenBitLayoutsReadBackExactly)
{
    const PngCase& c = GetParam();
    auto value = [&c](int x, int y, int k)
    {
        const std::uint32_t v = c.pixel(x, y) ^ PixelHash(y, x + 7 * k);
        // The cast keeps the low 16 bits. The gradient gives 970 + 62 + 5000 = 6032 at x = 10, y =
        // 2, k = 1, and wraps past 65535 in the long rows.
        return static_cast<std::uint16_t>(c.pixel == Gradient ? (x * 97 + y * 31 + k * 5000) : v);
    };
    for (const auto layout : {PngWriter::Layout::Grey16, PngWriter::Layout::Rgba16})
    {
        const int channels = layout == PngWriter::Layout::Grey16 ? 1 : 4;
        const QByteArray file = PngWriter::Encode(
            layout, c.width, c.height,
            [&](int y, std::uint8_t* row)
            {
                for (int x = 0; x < c.width; ++x)
                    for (int k = 0; k < channels; ++k)
                    {
                        const std::uint16_t v = value(x, y, k);
                        // PNG stores 16-bit samples high byte first, so 0x1234 is written as 0x12,
                        // 0x34. In Rgba16, channel 1 of pixel 2 lands at bytes 18 and 19.
                        row[2 * (x * channels + k)] = static_cast<std::uint8_t>(v >> 8);
                        row[2 * (x * channels + k) + 1] = static_cast<std::uint8_t>(v);
                    }
            },
            0, 0);
        QImage byQt;
        ASSERT_TRUE(byQt.loadFromData(file, "PNG")) << channels;
        // Must hold before the rows are read below as native 16-bit values with this many
        // channels.
        ASSERT_EQ(byQt.format(),
                  channels == 1 ? QImage::Format_Grayscale16 : QImage::Format_RGBA64);
        ASSERT_EQ(byQt.size(), QSize(c.width, c.height));
        // Mismatches are counted, so a broken layout gives one failure instead of one for each
        // sample.
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
        {
            const auto* row = reinterpret_cast<const std::uint16_t*>(byQt.constScanLine(y));
            for (int x = 0; x < c.width; ++x)
                for (int k = 0; k < channels; ++k)
                    wrong += row[x * channels + k] != value(x, y, k);
        }
        EXPECT_EQ(wrong, 0) << channels << " channels";
    }
}

TEST(PngWriterSizeTest, NoMoreThanAFewPercentAboveQtsWriter)
{
    const QImage source = Fill(PngCase{"Gradient", 1024, 512, Gradient});
    QByteArray byQt;
    QBuffer buffer(&byQt);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QImageWriter(&buffer, "png").write(source.convertToFormat(QImage::Format_ARGB32)));
    const QByteArray ours = PngWriter::Encode(source);
    // Integer arithmetic allows 15 percent more: against 1000 bytes from Qt, up to 1150 pass.
    EXPECT_LE(ours.size(), byQt.size() * 115 / 100);
}

TEST(PngWriterFormatTest, RefusesOtherFormats)
{
    EXPECT_TRUE(PngWriter::Encode(QImage()).isEmpty());
    EXPECT_TRUE(PngWriter::Encode(QImage(4, 4, QImage::Format_ARGB32)).isEmpty());
}
} // namespace
