/*
 * Exercises Image as a store of 8-bit pixels that is read and written as float colours, loaded
 * from files and saved to them. Tests write known or deliberately awkward colours, then compare
 * GetPixel with the bulk reads, with a second image built another way, or with what Qt decodes
 * from the same file. The planes are QImages that may be shared or kept in a compact format, so
 * several tests check that a write changes just the pixel it names. File tests work in a temporary
 * directory and also check what a failed load or save leaves behind.
 */
#include "Image.h"
#include "ProcessorFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRunnable>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <future>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <vector>

namespace
{
struct Bytes
{
    int r, g, b, a;
};

// Rounds because a byte divided by 255 and multiplied back as a float can land just under the
// whole number, which a plain cast would take one step down.
Bytes BytesOf(const Colour& c)
{
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255)), static_cast<int>(std::lround(c.a * 255))};
}

// The inverse of BytesOf; it gives the floats that ExpectSame compares for exact equality, so the
// division must stay the one the readers match.
Colour FromBytes(int r, int g, int b, int a)
{
    return Colour(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

// Exact: every reader must hand back the same float for the same byte.
void ExpectSame(const Colour& actual, const Colour& expected)
{
    EXPECT_EQ(actual.r, expected.r);
    EXPECT_EQ(actual.g, expected.g);
    EXPECT_EQ(actual.b, expected.b);
    EXPECT_EQ(actual.a, expected.a);
}

// Varied, in range and out: negative, above one, NaN and infinite channels.
Colour Awkward(int x, int y)
{
    // Seven of the 17 values of k give special pixels and the other ten ordinary ones; pixel (0,
    // 0) has k = 0 and so a NaN red. The choice depends on the position alone, so repeated calls
    // agree.
    const int k = (x * 7 + y * 13) % 17;
    const float v = ((x * 37 + y * 11) % 256) / 255.0f;
    switch (k)
    {
    case 0:
        return Colour(NAN, v, 0.5f, 1);
    case 1:
        return Colour(v, -0.2f, 0.5f, 0.7f);
    case 2:
        return Colour(1.3f, v, v, 0.2f);
    case 3:
        return Colour(v, v, v, NAN);
    case 4:
        return Colour(v, 0.25f, 0.75f, -0.5f);
    case 5:
        return Colour(INFINITY, 0, 0, 1.5f);
    case 6:
        // Just outside 0 to 1, yet still stored as 0 and 255, because quantising drops the
        // fraction of -0.5 and 255.5.
        return Colour(-0.5f / 255, 255.5f / 255, 0.5f, 0.5f);
    default:
        return Colour(v, 1 - v, (k * 15) / 255.0f, (k * 13 + 3) / 255.0f);
    }
}

// Row by row from the top, so pixel (x, y) is at x + y * width, the layout WritePixels reads.
std::vector<Colour> AwkwardPixels(int width, int height)
{
    std::vector<Colour> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(Awkward(x, y));
    return pixels;
}

void ExpectBulkReadsMatchGetPixel(const Image& image)
{
    const std::vector<float> red = image.ReadRed();
    const std::vector<float> alpha = image.ReadAlpha();
    const std::vector<Colour> pixels = image.ReadPixels();
    const std::size_t count = static_cast<std::size_t>(image.Width()) * image.Height();
    // An ASSERT here leaves this helper and not the calling test, but it keeps the loops below
    // from indexing past a short result.
    ASSERT_EQ(red.size(), count);
    ASSERT_EQ(alpha.size(), count);
    ASSERT_EQ(pixels.size(), count);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
        {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const std::size_t i =
                static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * image.Width();
            const Colour expected = image.GetPixel(x, y);
            ExpectSame(pixels[i], expected);
            EXPECT_EQ(red[i], expected.r);
            EXPECT_EQ(alpha[i], expected.a);
        }
}

std::string ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::string();
    return f.readAll().toStdString();
}

class ImageFileTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::string Path(const QString& name) const { return dir.filePath(name).toStdString(); }
    QStringList Entries() const
    {
        // Hidden files are listed too, so a temporary file left behind by a save would be seen.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Removed with its contents when the fixture goes; gtest builds a new fixture for each test,
    // so tests do not see each other's files.
    QTemporaryDir dir;
};
} // namespace

TEST(ImageTest, NewImageHasRgbAndOneByteAlphaPlanes)
{
    const Image image(13, 7);
    EXPECT_FALSE(image.IsEmpty());
    EXPECT_EQ(image.Width(), 13);
    EXPECT_EQ(image.Height(), 7);
    EXPECT_TRUE(image.LoadError().empty());
    EXPECT_EQ(image.GetColourPlane().format(), QImage::Format_RGB888);
    EXPECT_EQ(image.GetAlphaPlane().format(), QImage::Format_Grayscale8);
    EXPECT_EQ(image.GetAlphaPlane().size(), image.GetColourPlane().size());
    EXPECT_TRUE(image.GetVerticalWrap());
    EXPECT_FALSE(image.GetFiltering());
}

TEST(ImageTest, EmptyImageIsInert)
{
    Image image(0, 0);
    EXPECT_TRUE(image.IsEmpty());
    image.SetPixel(0, 0, Colour(1, 1, 1, 1));
    ExpectSame(image.GetPixel(0, 0), Colour(0, 0, 0, 0));
    EXPECT_TRUE(image.ReadPixels().empty());
    EXPECT_TRUE(image.ReadRed().empty());
    EXPECT_TRUE(image.ReadAlpha().empty());
    // With no pixels there is nothing to read from the pointer, so null must be accepted.
    image.WritePixels(nullptr);
    EXPECT_TRUE(image.IsEmpty());
}

// At three bytes a pixel one row needs 3 * 2^30 = 3221225472 bytes, more than an int can hold.
TEST(ImageTest, PlanesThatCannotBeAllocatedThrow)
{
    // A scan line longer than QImage can index: it gives a null image, allocating nothing.
    EXPECT_THROW(Image(1 << 30, 2), std::bad_alloc);
}

TEST(ImageTest, SetPixelQuantises)
{
    struct Case
    {
        const char* name;
        Colour in;
        Bytes expected;
    };
    const float nan = NAN, inf = INFINITY;
    // Each channel is multiplied by 255 and truncated, so 0.5 gives 127 and 0.999 gives 254. A
    // colour channel still outside 0 to 255 after that, or NaN, turns all three colour channels
    // black but leaves alpha alone: -1.5 is out, while -0.5 becomes 0. A bad alpha becomes 0 and
    // leaves the colour alone.
    const std::vector<Case> cases = {
        {"zero and one", {0, 1, 0, 1}, {0, 255, 0, 255}},
        {"half truncates", {0.5f, 0.5f, 0.5f, 0.5f}, {127, 127, 127, 127}},
        {"just under a step", {0.999f, 0.0039f, 0.2f, 0.998f}, {254, 0, 51, 254}},
        {"just below zero is zero", {-0.5f / 255, 0.1f, 0.1f, -0.9f / 255}, {0, 25, 25, 0}},
        {"just above one is 255", {255.5f / 255, 0.1f, 0.1f, 255.9f / 255}, {255, 25, 25, 255}},
        {"negative red blackens", {-1.5f / 255, 0.6f, 0.8f, 0.4f}, {0, 0, 0, 102}},
        {"large green blackens", {0.6f, 256.5f / 255, 0.8f, 0.4f}, {0, 0, 0, 102}},
        {"NaN blue blackens", {0.6f, 0.6f, nan, 1}, {0, 0, 0, 255}},
        {"infinite red blackens", {inf, 0.6f, 0.6f, 1}, {0, 0, 0, 255}},
        {"alpha above range is transparent", {0.2f, 0.4f, 0.6f, 1.5f}, {51, 102, 153, 0}},
        {"negative alpha is transparent", {0.2f, 0.4f, 0.6f, -0.1f}, {51, 102, 153, 0}},
        {"NaN alpha is transparent", {0.2f, 0.4f, 0.6f, nan}, {51, 102, 153, 0}},
        {"both bad", {-1, 0.4f, 0.6f, 2}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Image image(3, 2);
        image.SetPixel(1, 1, c.in);
        ExpectSame(image.GetPixel(1, 1),
                   FromBytes(c.expected.r, c.expected.g, c.expected.b, c.expected.a));
    }
}

TEST(ImageTest, CoordinatesClampToEdges)
{
    const int w = 5, h = 7;
    // Neighbours differ in red or green, so a coordinate clamped to the wrong pixel changes the
    // result.
    auto image = MakeImage(w, h, [](int x, int y) { return FromBytes(x * 40, y * 30, 9, 200); });

    struct Case
    {
        int x, y, nearestX, nearestY;
    };
    // INT_MIN and INT_MAX need the clamp to come before any index arithmetic, which could
    // overflow.
    const std::vector<Case> cases = {
        {-1, 0, 0, 0},
        {w, 5, w - 1, 5},
        {2, -100, 2, 0},
        {3, h, 3, h - 1},
        {-5, -5, 0, 0},
        {w + 9, h + 9, w - 1, h - 1},
        {INT_MIN, INT_MAX, 0, h - 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        ExpectSame(image->GetPixel(c.x, c.y), image->GetPixel(c.nearestX, c.nearestY));

        Image written(*image);
        written.SetPixel(c.x, c.y, FromBytes(1, 2, 3, 4));
        // The write must land on the nearest edge pixel and leave the other 34 as they were.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ExpectSame(written.GetPixel(x, y), x == c.nearestX && y == c.nearestY
                                                       ? FromBytes(1, 2, 3, 4)
                                                       : image->GetPixel(x, y));
    }
}

TEST(ImageTest, BulkAccessMatchesPixelAccess)
{
    const int w = 13, h = 7;
    const std::vector<Colour> source = AwkwardPixels(w, h);
    auto bySetPixel =
        MakeImage(w, h, [&](int x, int y) { return source[static_cast<std::size_t>(x + y * w)]; });
    ExpectBulkReadsMatchGetPixel(*bySetPixel);

    // Written in one call from the same row-major array, the image must match the one built pixel
    // by pixel, bad values included.
    Image byWritePixels(w, h);
    byWritePixels.WritePixels(source.data());
    EXPECT_TRUE(SamePixels(byWritePixels, *bySetPixel));
    ExpectBulkReadsMatchGetPixel(byWritePixels);
}

TEST(ImageTest, BulkWriteIntoSharedPlanes)
{
    // A plane copied out (e.g. for display) shares its data until written to.
    const int w = 31, h = 64;
    auto before = MakeImage(w, h, [](int, int) { return FromBytes(10, 20, 30, 40); });
    const std::vector<Colour> source = AwkwardPixels(w, h);
    auto expected =
        MakeImage(w, h, [&](int x, int y) { return source[static_cast<std::size_t>(x + y * w)]; });

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        // The copy and the held planes are made anew in each round, so WritePixels meets shared
        // planes every time rather than ones it has already separated.
        Image image(*before);
        const QImage heldColour = image.GetColourPlane();
        const QImage heldAlpha = image.GetAlphaPlane();
        image.WritePixels(source.data());

        ASSERT_TRUE(SamePixels(image, *expected));
        // The handles taken before the write must still show the old pixels, so the write has to
        // detach from them first.
        ASSERT_EQ(heldColour, before->GetColourPlane());
        ASSERT_EQ(heldAlpha, before->GetAlphaPlane());
    }
}

TEST(ImageTest, CopyIsDeepAndResetsTextureSettings)
{
    auto original = MakeImage(4, 3, [](int x, int y) { return FromBytes(x * 60, y * 90, 7, 128); });
    // Set away from the defaults, true for wrap and false for filtering, so that the reset in the
    // copy is visible.
    original->SetVerticalWrap(false);
    original->SetFiltering(true);
    ASSERT_FALSE(original->GetVerticalWrap());
    ASSERT_TRUE(original->GetFiltering());

    Image copy(*original);
    EXPECT_TRUE(SamePixels(copy, *original));
    EXPECT_TRUE(copy.GetVerticalWrap());
    EXPECT_FALSE(copy.GetFiltering());

    copy.SetPixel(2, 1, FromBytes(255, 255, 255, 255));
    ExpectSame(original->GetPixel(2, 1), FromBytes(120, 90, 7, 128));
    original->SetPixel(0, 0, FromBytes(1, 1, 1, 1));
    ExpectSame(copy.GetPixel(0, 0), FromBytes(0, 0, 7, 128));

    const Image emptyCopy{Image(0, 0)};
    EXPECT_TRUE(emptyCopy.IsEmpty());
}

TEST(ImageTest, AssignmentCopiesPixels)
{
    auto source = MakeImage(4, 3, [](int x, int y) { return FromBytes(x * 60, y * 90, 7, 128); });
    // Starts at another size, so the assignment has to bring the source's dimensions along with
    // its pixels.
    Image target(2, 2);
    target = *source;
    EXPECT_TRUE(SamePixels(target, *source));
    source->SetPixel(1, 1, FromBytes(0, 0, 0, 0));
    ExpectSame(target.GetPixel(1, 1), FromBytes(60, 90, 7, 128));
}

// The preview's mesh cache keys on address and revision: a map generated again often
// lands where the old one was freed, and must not pass for it.
TEST(ImageTest, ReplacementAtAFreedAddressHasAnotherRevision)
{
    auto first = std::make_unique<Image>(4, 4);
    first->SetPixel(1, 1, Colour(1, 0, 0, 1));
    const std::uint64_t oldRevision = first->GetRevision();
    first.reset();
    Image second(4, 4);
    // Both images get one write of their own, so a plain count of writes per image would give
    // equal revisions and fail here.
    second.SetPixel(1, 1, Colour(0, 1, 0, 1));
    EXPECT_NE(second.GetRevision(), oldRevision);
    const Image copy(second);
    // The copy needs its own revision even though its pixels are the same.
    EXPECT_NE(copy.GetRevision(), second.GetRevision());
}

TEST_F(ImageFileTest, MissingOrUnreadableFileGivesEmptyImageWithError)
{
    {
        // The inner scope closes the file, which flushes its contents before the image is loaded.
        QFile garbage(dir.filePath("garbage.png"));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("this is not an image at all");
    }
    {
        QFile empty(dir.filePath("empty.png"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));

    for (const char* name : {"missing.png", "garbage.png", "empty.png", "folder.png", "noext"})
    {
        SCOPED_TRACE(name);
        // Failure is reported through an empty image and its message, not by an exception out of
        // the constructor.
        const Image image(Path(name));
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(image.Width(), 0);
        EXPECT_FALSE(image.LoadError().empty());
        ExpectSame(image.GetPixel(0, 0), Colour(0, 0, 0, 0));
    }
}

TEST_F(ImageFileTest, OversizedFileIsRefused)
{
    // Too many pixels, one side too long, and a 62-byte BMP header announcing 2 x 16781313
    // pixels that took seconds to decode (found by fuzzing the loader).
    const std::pair<const char*, QSize> drawn[] = {{"huge.png", {8193, 8192}},
                                                   {"sliver.png", {2, 16385}}};
    for (const auto& [name, size] : drawn)
    {
        // One bit per pixel keeps the 8193 x 8192 image at about 8 MB in memory, although it has
        // over 67 million pixels.
        QImage huge(size, QImage::Format_Mono);
        huge.fill(0);
        ASSERT_TRUE(huge.save(dir.filePath(name)));
    }
    const QByteArray sliverHeader = QByteArray::fromBase64(
        "Qk0+AAAAAAAAADYAAAAoAAAAAgAAAAEQAAEBABgAAAAAAAgAAAAAAAAAAAAAAAAAAAAAAAAAAAD//wAAAAA=");
    QFile bmp(dir.filePath("sliver.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::WriteOnly) && bmp.write(sliverHeader) == 62);
    bmp.close();

    for (const char* name : {"huge.png", "sliver.png", "sliver.bmp"})
    {
        SCOPED_TRACE(name);
        const Image image(Path(name));
        EXPECT_TRUE(image.IsEmpty());
        // The text is checked as well, since a decoder's own failure would also leave the image
        // empty.
        EXPECT_NE(image.LoadError().find("too large"), std::string::npos) << image.LoadError();
    }
}

namespace
{
struct FileCase
{
    const char* name;
    QImage::Format format;
    const char* extension;
    // Whether the source has pixels with alpha below 255; the loading test checks this both ways.
    bool semiTransparent;
};

// gtest finds this by argument-dependent lookup and prints the name in place of a dump of the
// struct's bytes.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

QImage MakeSource(const FileCase& c, int w, int h)
{
    QImage img(w, h, c.format);
    if (c.format == QImage::Format_Indexed8)
    {
        img.setColorCount(16);
        // Sixteen entries, opaque unless asked otherwise; translucent alphas run 0, 37, 74 and so
        // on, wrapping at i = 7 to 3.
        for (int i = 0; i < 16; ++i)
            img.setColor(i, qRgba(i * 17, 255 - i * 13, (i * 71) % 256,
                                  c.semiTransparent ? (i * 37) % 256 : 255));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, static_cast<uint>((x + 3 * y) % 16));
        return img;
    }
    if (c.format == QImage::Format_Grayscale8)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.scanLine(y)[x] = static_cast<uchar>((x * 37 + y * 11) % 256);
        return img;
    }
    // 16-bit values off the 8-bit grid: any narrowing must round as the decoder does.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int a = c.semiTransparent ? (x * 19 + y * 29) % 256 : 255;
            // a * 257 widens a byte exactly to 16 bits. Taking 77 off moves it from the grid: 100
            // becomes 25623, or 99.7 steps, which rounds to 100 but truncates to 99. Alphas 0 and
            // 255 stay exact, so opaque pixels remain opaque.
            QColor colour =
                QColor::fromRgba64(static_cast<quint16>((x * 3701 + y * 1103) % 65536),
                                   static_cast<quint16>((x * 509 + y * 5303 + 100) % 65536),
                                   static_cast<quint16>((x * x * 251 + y * 701) % 65536),
                                   static_cast<quint16>(a * 257 - (a > 0 && a < 255 ? 77 : 0)));
            img.setPixelColor(x, y, colour);
        }
    return img;
}

// Runs each test once per file case. SetUp writes the source with Qt and decodes it back with Qt,
// and the loading test holds Image to that decoded result rather than to the drawn one, because
// JPEG and narrowing to 8 bits change pixels.
class LoadedFileTest : public testing::TestWithParam<FileCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QString("source.") + GetParam().extension);
        ASSERT_TRUE(MakeSource(GetParam(), Width, Height).save(path));
        decoded = QImage(path);
        ASSERT_FALSE(decoded.isNull());
        ASSERT_EQ(decoded.size(), QSize(Width, Height));
    }

    static constexpr int Width = 13, Height = 7;
    QTemporaryDir dir;
    QString path;
    QImage decoded;
};
} // namespace

TEST_P(LoadedFileTest, PixelsAgreeWithDecodedFile)
{
    const Image image(path.toStdString());
    ASSERT_FALSE(image.IsEmpty()) << image.LoadError();
    ASSERT_EQ(image.Width(), Width);
    ASSERT_EQ(image.Height(), Height);
    EXPECT_TRUE(image.LoadError().empty());

    bool anyTranslucent = false;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
        {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const QRgb p = decoded.pixel(x, y);
            ExpectSame(image.GetPixel(x, y), FromBytes(qRed(p), qGreen(p), qBlue(p), qAlpha(p)));
            anyTranslucent = anyTranslucent || qAlpha(p) != 255;
            if (!GetParam().semiTransparent)
            {
                EXPECT_EQ(image.GetPixel(x, y).a, 1.0f);
            }
        }
    // Guards the case table too: a translucent source must really hold a translucent pixel, and an
    // opaque one none.
    EXPECT_EQ(anyTranslucent, GetParam().semiTransparent);
    ExpectBulkReadsMatchGetPixel(image);
}

TEST_P(LoadedFileTest, WritesMatchAGeneratedImage)
{
    const Image loaded(path.toStdString());
    const std::vector<Colour> source = AwkwardPixels(Width, Height);
    auto expected =
        MakeImage(Width, Height,
                  [&](int x, int y) { return source[static_cast<std::size_t>(x + y * Width)]; });

    // A loaded image may hold its planes in other formats than a new one, but once all pixels are
    // written the two must read alike.
    Image bySetPixel(loaded);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            bySetPixel.SetPixel(x, y, source[static_cast<std::size_t>(x + y * Width)]);
    EXPECT_TRUE(SamePixels(bySetPixel, *expected));
    ExpectBulkReadsMatchGetPixel(bySetPixel);

    Image byWritePixels(loaded);
    byWritePixels.WritePixels(source.data());
    EXPECT_TRUE(SamePixels(byWritePixels, *expected));
    ExpectBulkReadsMatchGetPixel(byWritePixels);
}

TEST_P(LoadedFileTest, SavedPngReloadsIdentically)
{
    const Image loaded(path.toStdString());
    const std::string out = dir.filePath("resaved.png").toStdString();
    ASSERT_TRUE(loaded.SaveToDisk(out));
    // PNG is lossless, so even the JPEG sources must come back exactly as they were loaded.
    EXPECT_TRUE(SamePixels(Image(out), loaded));
}

// The case names become part of the gtest test names, so they have to be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Formats, LoadedFileTest,
    testing::Values(FileCase{"Indexed8", QImage::Format_Indexed8, "png", false},
                    FileCase{"Indexed8Translucent", QImage::Format_Indexed8, "png", true},
                    FileCase{"Grayscale8", QImage::Format_Grayscale8, "png", false},
                    FileCase{"RGB32", QImage::Format_RGB32, "png", false},
                    FileCase{"ARGB32", QImage::Format_ARGB32, "png", true},
                    FileCase{"RGB888", QImage::Format_RGB888, "png", false},
                    FileCase{"Grayscale16", QImage::Format_Grayscale16, "png", false},
                    FileCase{"RGBA64", QImage::Format_RGBA64, "png", true},
                    FileCase{"Bmp", QImage::Format_RGB32, "bmp", false},
                    FileCase{"Jpeg", QImage::Format_RGB32, "jpg", false},
                    FileCase{"GreyJpeg", QImage::Format_Grayscale8, "jpg", false}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(ImageFileTest, SavedPngKeepsColourUnderAlpha)
{
    const int w = 9, h = 5;
    auto image = MakeImage(w, h,
                           [](int x, int y) {
                               return FromBytes((x * 29) % 256, (y * 53) % 256, (x * y * 17) % 256,
                                                (x * 31 + y * 7) % 256);
                           });
    // Fully transparent but coloured: a save through premultiplied alpha would reduce this pixel
    // to black.
    image->SetPixel(0, 0, FromBytes(200, 100, 50, 0));
    const std::string out = Path("hero.png");
    ASSERT_TRUE(image->SaveToDisk(out));

    // Read with Qt first, so that an error made alike in saving and loading cannot cancel out.
    const QImage back = QImage(QString::fromStdString(out)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(back.size(), QSize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const QRgb p = back.pixel(x, y);
            ExpectSame(FromBytes(qRed(p), qGreen(p), qBlue(p), qAlpha(p)), image->GetPixel(x, y));
        }
    EXPECT_TRUE(SamePixels(Image(out), *image));
}

TEST_F(ImageFileTest, SaveChoosesFormatFromExtension)
{
    struct Case
    {
        const char* name;
        // The opening bytes of each format, which show what was written regardless of the file's
        // name.
        std::string magic;
    };
    const std::vector<Case> cases = {
        {"out.png", "\x89PNG"},
        {"out.jpg", "\xFF\xD8\xFF"},
        {"out.bmp", "BM"},
    };
    auto image = MakeImage(8, 6, [](int, int) { return FromBytes(40, 120, 200, 255); });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(image->SaveToDisk(Path(c.name)));
        EXPECT_EQ(ReadAll(dir.filePath(c.name)).substr(0, c.magic.size()), c.magic);

        const Image back(Path(c.name));
        ASSERT_FALSE(back.IsEmpty()) << back.LoadError();
        EXPECT_EQ(back.Width(), 8);
        EXPECT_EQ(back.Height(), 6);
        const Bytes p = BytesOf(back.GetPixel(3, 3));
        // The margin is for JPEG, which is lossy; one flat colour keeps its error small. PNG and
        // BMP go through the same check.
        EXPECT_NEAR(p.r, 40, 4);
        EXPECT_NEAR(p.g, 120, 4);
        EXPECT_NEAR(p.b, 200, 4);
        EXPECT_EQ(p.a, 255);
    }
}

TEST_F(ImageFileTest, SaveOverwritesExistingFile)
{
    auto first = MakeImage(3, 3, [](int, int) { return FromBytes(10, 10, 10, 255); });
    // Differs from the first in size and alpha, so leftovers of the old file would show.
    auto second = MakeImage(5, 2, [](int x, int) { return FromBytes(x * 50, 0, 0, 128); });
    ASSERT_TRUE(first->SaveToDisk(Path("hero.png")));
    ASSERT_TRUE(second->SaveToDisk(Path("hero.png")));
    EXPECT_TRUE(SamePixels(Image(Path("hero.png")), *second));
    // A single entry also means that no temporary file stays behind.
    EXPECT_EQ(Entries(), QStringList{"hero.png"});
}

TEST_F(ImageFileTest, FailedSaveWritesNothing)
{
    {
        QFile blocker(dir.filePath("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("a regular file");
    }
    // The dot in the directory name must not be taken for the start of an extension when
    // "folder.d/out" has none.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.d"));
    const QStringList before = Entries();

    auto image = MakeImage(4, 4, [](int x, int y) { return FromBytes(x * 60, y * 60, 0, 255); });
    for (const char* name : {"missing/out.png", "blocker/out.png", "out.notaformat", "out",
                             "folder.d/out", "folder.d/.png", "out."})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(image->SaveToDisk(Path(name)));
        EXPECT_EQ(Entries(), before);
        // Entries lists just the top level, so the subdirectory needs a check of its own.
        EXPECT_TRUE(QDir(dir.filePath("folder.d")).isEmpty());
    }
    EXPECT_EQ(ReadAll(dir.filePath("blocker")), "a regular file");

    EXPECT_FALSE(Image(0, 0).SaveToDisk(Path("empty.png")));
    EXPECT_EQ(Entries(), before);
}

TEST_F(ImageFileTest, FailedSaveKeepsExistingTarget)
{
    const std::string precious = "earlier contents";
    {
        QFile existing(dir.filePath("hero.notaformat"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write(precious.data(), static_cast<qint64>(precious.size()));
    }
    auto image = MakeImage(4, 4, [](int, int) { return FromBytes(1, 2, 3, 4); });
    // The unknown extension makes the save fail, and the target must keep its contents, so it
    // cannot be truncated before that is known.
    EXPECT_FALSE(image->SaveToDisk(Path("hero.notaformat")));
    EXPECT_EQ(ReadAll(dir.filePath("hero.notaformat")), precious);
    EXPECT_EQ(Entries(), QStringList{"hero.notaformat"});
}

TEST_F(ImageFileTest, SaveLeavesPlanesUntouched)
{
    const int w = 7, h = 5;
    const std::vector<Colour> source = AwkwardPixels(w, h);
    Image image(w, h);
    image.WritePixels(source.data());
    const std::vector<Colour> before = image.ReadPixels();

    for (const char* name : {"a.png", "a.jpg", "a.bmp", "a.notaformat"})
    {
        SCOPED_TRACE(name);
        // The result is not checked, as the last name has no known format. What matters is the
        // planes afterwards, also for JPEG, which has no alpha, and after a failed save.
        image.SaveToDisk(Path(name));
        EXPECT_EQ(image.GetColourPlane().format(), QImage::Format_RGB888);
        EXPECT_EQ(image.GetAlphaPlane().format(), QImage::Format_Grayscale8);
        const std::vector<Colour> after = image.ReadPixels();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            ExpectSame(after[i], before[i]);
    }
}

// A conversion Qt would split over its thread pool must not wait for threads it cannot
// get: with every pool thread taken, as when none could be started, it still completes.
TEST(ImageTest, ConversionNeedsNoPoolThreads)
{
    QImage grey8(1024, 768, QImage::Format_Grayscale8);
    for (int y = 0; y < grey8.height(); ++y)
        for (int x = 0; x < grey8.width(); ++x)
            grey8.scanLine(y)[x] = static_cast<uchar>((x * 7 + y * 3) & 0xff);
    // 8-bit grey is kept as it is; 16-bit grey is converted.
    const QImage grey = grey8.convertToFormat(QImage::Format_Grayscale16);

    QThreadPool* pool = QThreadPool::globalInstance();
    const int oldMax = pool->maxThreadCount();
    // With the limit at one, the single runnable below takes up the whole pool until release is
    // given.
    pool->setMaxThreadCount(1);
    QSemaphore release;
    QSemaphore started;
    pool->start(QRunnable::create(
        [&]
        {
            started.release();
            release.acquire();
        }));
    // Waits until the runnable really holds the thread; otherwise the conversion could start with
    // the pool still free.
    started.acquire();

    // std::async with launch::async runs outside Qt's pool, so this thread is left to watch the
    // time.
    auto converted = std::async(std::launch::async, [&] { return Image(grey, ""); });
    const bool finished = converted.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
    // This has to come before the assertion. Freeing the thread lets a stuck conversion finish,
    // without which the future's destructor would block; waitForDone keeps the two semaphores
    // alive while the runnable uses them; and the global pool gets its old limit back even if the
    // test fails.
    release.release();
    pool->waitForDone();
    pool->setMaxThreadCount(oldMax);
    ASSERT_TRUE(finished) << "the conversion waited for a pool thread";

    const Image image = converted.get();
    const QImage expected = grey.convertToFormat(QImage::Format_RGB32);
    // Strides of 37 and 13 sample the image instead of reading all 786432 pixels.
    for (int y = 0; y < grey.height(); y += 37)
        for (int x = 0; x < grey.width(); x += 13)
        {
            const QRgb want = expected.pixel(x, y);
            const Bytes got = BytesOf(image.GetPixel(x, y));
            EXPECT_EQ(got.r, qRed(want));
            EXPECT_EQ(got.g, qGreen(want));
            EXPECT_EQ(got.b, qBlue(want));
            EXPECT_EQ(got.a, 255);
        }
}

// Opaque grey maps are kept in one byte per pixel: the values read back are those the
// full write of the same greys gives, out-of-range and NaN ones included.
TEST(ImageTest, GreyWriteMatchesFullWrite)
{
    const int w = 11, h = 6;
    std::vector<float> greys;
    std::vector<Colour> colours;
    for (const Colour& c : AwkwardPixels(w, h))
    {
        greys.push_back(c.r);
        // The same grey as three equal channels with full alpha: a NaN red makes a NaN grey, which
        // both ways of writing must turn into the same byte.
        colours.emplace_back(c.r, c.r, c.r, 1.0f);
    }
    Image full(w, h), grey(w, h);
    full.WritePixels(colours.data());
    grey.WriteGreys(greys.data());
    EXPECT_EQ(grey.GetColourPlane().format(), QImage::Format_Grayscale8);
    // No alpha plane is stored for an opaque image; ReadAlpha and ReadAlphaBytes must still report
    // full alpha.
    EXPECT_TRUE(grey.StoredAlphaPlane().isNull());
    EXPECT_TRUE(SamePixels(grey, full));
    ExpectBulkReadsMatchGetPixel(grey);

    const std::vector<std::uint8_t> red = grey.ReadRedBytes(), alpha = grey.ReadAlphaBytes();
    for (std::size_t i = 0; i < red.size(); ++i)
    {
        // Index i is turned back into a position: with w = 11, i = 25 is x = 3, y = 2.
        const Bytes expected =
            BytesOf(full.GetPixel(static_cast<int>(i) % w, static_cast<int>(i) / w));
        EXPECT_EQ(red[i], expected.r);
        EXPECT_EQ(alpha[i], expected.a);
    }
}

// A compactly stored image (grey plane, alpha inside the colour plane or none) widens only
// what a write needs, and every other pixel reads as before.
TEST(ImageTest, CompactPlanesWidenOnWrite)
{
    struct Case
    {
        const char* name;
        QImage::Format format;
        Colour written;
        QImage::Format colourAfter;
        bool alphaPlaneAfter;
    };
    // An opaque write of equal channels keeps the grey plane, unequal channels widen it to RGB888,
    // and an alpha below 255 adds a separate plane. For ARGB32 the plane is added even by an
    // opaque write, while the colour format stays.
    const Case cases[] = {
        {"grey kept for grey", QImage::Format_Grayscale8, FromBytes(9, 9, 9, 255),
         QImage::Format_Grayscale8, false},
        {"grey widened for colour", QImage::Format_Grayscale8, FromBytes(9, 20, 30, 255),
         QImage::Format_RGB888, false},
        {"grey gets alpha", QImage::Format_Grayscale8, FromBytes(9, 9, 9, 40),
         QImage::Format_Grayscale8, true},
        {"colour gets alpha", QImage::Format_RGB32, FromBytes(1, 2, 3, 4), QImage::Format_RGB32,
         true},
        {"alpha in colour plane", QImage::Format_ARGB32, FromBytes(1, 2, 3, 255),
         QImage::Format_ARGB32, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QImage decoded(5, 3, QImage::Format_ARGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
            {
                const int v = x * 40 + y * 7;
                // Equal channels survive the conversion to grey; v goes up to 174, so alpha runs
                // from 255 down to 81, and the formats without alpha drop it.
                decoded.setPixel(x, y, qRgba(v, v, v, 255 - v));
            }
        Image image(decoded.convertToFormat(c.format), "");
        ASSERT_EQ(image.GetColourPlane().format(), c.format);
        const Image before(image);
        image.SetPixel(2, 1, c.written);
        EXPECT_EQ(image.GetColourPlane().format(), c.colourAfter);
        EXPECT_EQ(!image.StoredAlphaPlane().isNull(), c.alphaPlaneAfter);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                ExpectSame(image.GetPixel(x, y),
                           x == 2 && y == 1 ? c.written : before.GetPixel(x, y));
        ExpectBulkReadsMatchGetPixel(image);
    }
}

// Maps built over another map's plane (the opacity map over the normal map's colours)
// share it until one of them is written.
TEST(ImageTest, SharedPlanesSeparateOnWrite)
{
    const int w = 4, h = 3;
    Image colours(w, h);
    colours.WritePixels(AwkwardPixels(w, h).data());
    QImage alpha(w, h, QImage::Format_Grayscale8);
    alpha.fill(7);
    Image shared(colours.GetColourPlane(), alpha);
    // constBits does not detach, unlike bits, so equal pointers show that the two images use the
    // same memory.
    EXPECT_EQ(shared.GetColourPlane().constBits(), colours.GetColourPlane().constBits());
    EXPECT_EQ(BytesOf(shared.GetPixel(1, 1)).a, 7);

    const Colour old = colours.GetPixel(1, 1);
    shared.SetPixel(1, 1, FromBytes(10, 20, 30, 40));
    ExpectSame(colours.GetPixel(1, 1), old);
    ExpectSame(shared.GetPixel(1, 1), FromBytes(10, 20, 30, 40));
}
