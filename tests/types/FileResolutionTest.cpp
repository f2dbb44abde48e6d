// Written files hold no resolution of the display that wrote them: the same pixels give
// the same bytes on any machine.
#include "FileResolution.h"
#include "Image.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
QByteArray EncodedByQt(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture as a display of 150 dpi would have made it.
QImage HighDpiPicture()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(qRgb(30, 160, 90));
    image.setDotsPerMeterX(5906);
    image.setDotsPerMeterY(5906);
    return image;
}

int Uint16At(const QByteArray& bytes, int at, bool bigEndian)
{
    const auto b0 = std::uint8_t(bytes[at]), b1 = std::uint8_t(bytes[at + 1]);
    return bigEndian ? b0 << 8 | b1 : b1 << 8 | b0;
}

// The resolution a BMP or JPEG header states, in dots per inch.
int HeaderDpi(const QByteArray& file, const std::string& format)
{
    if (format == "bmp")
        return qRound(Uint16At(file, 38, false) * 0.0254);
    const int jfif = file.indexOf(QByteArray("JFIF\0", 5));
    if (jfif < 0 || file[jfif + 7] != 1) // units: dots per inch
        return -1;
    return Uint16At(file, jfif + 8, true);
}
} // namespace

TEST(FileResolutionTest, PngLosesOnlyItsResolutionChunk)
{
    const QImage picture = HighDpiPicture();
    const QByteArray withChunk = EncodedByQt(picture, "png");
    ASSERT_TRUE(withChunk.contains("pHYs"));
    const QByteArray stripped = FileResolution::WithoutPngResolution(withChunk);
    EXPECT_FALSE(stripped.contains("pHYs"));
    EXPECT_EQ(stripped.size(), withChunk.size() - 21);
    const QImage back = QImage::fromData(stripped, "png");
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture);

    // Two displays, one file.
    QImage other = picture;
    other.setDotsPerMeterX(3780);
    other.setDotsPerMeterY(3780);
    EXPECT_EQ(FileResolution::WithoutPngResolution(EncodedByQt(other, "png")), stripped);
}

TEST(FileResolutionTest, AnythingButAWholePngIsLeftAlone)
{
    const QByteArray png = EncodedByQt(HighDpiPicture(), "png");
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("BM not a png"), png.left(40), png.left(png.size() - 3)})
    {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(FileResolution::WithoutPngResolution(bytes), bytes);
    }
}

TEST(FileResolutionTest, SavedMapsHoldNoDisplayResolution)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Loaded from a file of 150 dpi, as a profile from a scanner would be.
    const QString source = dir.filePath("hero.png");
    ASSERT_TRUE(HighDpiPicture().save(source));
    const Image image(source.toStdString());
    ASSERT_FALSE(image.IsEmpty());
    for (const std::string format : {"png", "bmp", "jpg"})
    {
        SCOPED_TRACE(format);
        const QString path = dir.filePath(QString::fromStdString("out." + format));
        ASSERT_TRUE(image.SaveToDisk(path.toStdString()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (format == "png")
            EXPECT_FALSE(bytes.contains("pHYs"));
        else
            EXPECT_EQ(HeaderDpi(bytes, format), 72);
    }
}
