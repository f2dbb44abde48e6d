// Depth maps of more than 8 bits: a 16-bit file keeps its precision into the working
// depth and through hand edits; generated maps keep 16-bit greys beside the 8-bit plane.
#include "DepthEditor.h"
#include "ImageProcessor.h"
#include "PngWriter.h"
#include "ProcessorFixture.h"
#include "ProcessorTest.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace
{
constexpr int size = 16;

// A ramp in steps of 40 / 65535, far finer than one 8-bit level.
std::uint16_t Ramp(int x, int y)
{
    return static_cast<std::uint16_t>(20000 + 40 * (x + size * y));
}

std::string WriteGrey16(const QTemporaryDir& dir)
{
    const QByteArray file = PngWriter::Encode(
        PngWriter::Layout::Grey16, size, size,
        [](int y, std::uint8_t* row)
        {
            for (int x = 0; x < size; ++x)
            {
                row[2 * x] = static_cast<std::uint8_t>(Ramp(x, y) >> 8);
                row[2 * x + 1] = static_cast<std::uint8_t>(Ramp(x, y));
            }
        },
        0, 0);
    const QString path = dir.filePath("Ramp_Depth.png");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        return {};
    return path.toStdString();
}

std::vector<std::uint16_t> Fine(const Image& image)
{
    std::vector<std::uint16_t> values(static_cast<std::size_t>(image.Width()) * image.Height());
    for (int y = 0; y < image.Height(); ++y)
        image.ReadRed16Row(y, values.data() + static_cast<std::size_t>(y) * image.Width());
    return values;
}

class FineDepthTest : public ProcessorTest
{
};
} // namespace

TEST_F(FineDepthTest, SixteenBitFileKeepsItsPrecisionThroughEditing)
{
    QTemporaryDir dir;
    const std::string path = WriteGrey16(dir);
    ASSERT_FALSE(path.empty());
    processor.LoadImageByName(ImageType::Depth, path, false);
    const Image* loaded = processor.GetImage(ImageType::Depth);
    ASSERT_TRUE(processor.IsLoaded(ImageType::Depth));
    ASSERT_TRUE(loaded->HasFineGreys());
    const std::vector<std::uint16_t> values = Fine(*loaded);
    for (int i = 0; i < size * size; ++i)
        ASSERT_EQ(values[static_cast<std::size_t>(i)], Ramp(i % size, i / size)) << i;

    // The working depth holds every step; 8 bits would merge about six of them per level.
    const std::vector<float>& level0 = processor.DepthLevel(0);
    EXPECT_EQ(std::set<float>(level0.begin(), level0.end()).size(),
              static_cast<std::size_t>(size * size));
    EXPECT_FLOAT_EQ(level0[17], Ramp(1, 1) / 65535.0f * 2.55f);

    // A shift of the whole selection rebuilds the map from the working depth: still every
    // step apart.
    processor.PrepareDepthEditing();
    DepthEditor* editor = processor.GetDepthEditor();
    ASSERT_NE(editor, nullptr);
    editor->SetSolidRadius(40);
    editor->LeftMouseClick(Vector2D(0, 0));
    editor->LeftMouseRelease();
    ASSERT_TRUE(editor->ShiftSelection(0.01f));
    const Image* edited = processor.GetImage(ImageType::Depth);
    ASSERT_TRUE(edited->HasFineGreys());
    const std::vector<std::uint16_t> after = Fine(*edited);
    EXPECT_EQ(std::set<std::uint16_t>(after.begin(), after.end()).size(),
              static_cast<std::size_t>(size * size));
}

TEST_F(FineDepthTest, GeneratedMapsKeepFineGreysOnlyWhenAsked)
{
    processor.StoreImage(ImageType::Normal, MakeImage(size, size,
                                                      [](int x, int y)
                                                      {
                                                          Vector3D n((x - 7.5f) / size,
                                                                     (7.5f - y) / size, 1);
                                                          n.Normalise();
                                                          Colour c;
                                                          c.SetFromNormal(n);
                                                          return c;
                                                      }));
    processor.PopulateNormalArrayFromMap(false);
    for (const bool fine : {true, false})
    {
        processor.SetFineDepth(fine);
        processor.GenerateDepthMapFromNormals(20, false, 0.2f);
        const Image* depth = processor.GetImage(ImageType::Depth);
        ASSERT_EQ(depth->HasFineGreys(), fine);
        if (!fine)
            continue;
        // The 8-bit plane is the 16-bit grey truncated to its level, as 8-bit maps always were.
        const std::vector<std::uint16_t> values = Fine(*depth);
        const std::vector<std::uint8_t> bytes = depth->ReadRedBytes();
        for (std::size_t i = 0; i < bytes.size(); ++i)
            ASSERT_LE(std::abs(values[i] / 65535.0 * 255 - bytes[i]), 1.0) << i;
    }
}
