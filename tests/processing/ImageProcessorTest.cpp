#include "ImageProcessor.h"
#include "ProcessorFixture.h"
#include "RecordingLog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
class ImageProcessorTest : public ::testing::Test
{
protected:
    ImageProcessorTest()
        : processor([this](const std::string& m, const std::string& t)
                    { messages.push_back(t + ": " + m); },
                    TestResourcePath(), &log)
    {
        log.window = &recorder;
        LoadBlanks(processor);
    }

    std::string Write(const std::string& name, const Image& image)
    {
        std::string path = dir.path().toStdString() + "/" + name;
        EXPECT_TRUE(image.SaveToDisk(path));
        return path;
    }

    QTemporaryDir dir;
    RecordingLog recorder;
    LogOutput log;
    std::vector<std::string> messages;
    ImageProcessor processor;
};

std::unique_ptr<Image> Grey(int w, int h, float v)
{
    return MakeProfile(w, h, [v](int, int) { return v; });
}
} // namespace

TEST_F(ImageProcessorTest, BlanksFillSlotsWithoutMarkingThemLoaded)
{
    for (int i = 0; i < ImageTypeCount; ++i)
    {
        const ImageType t = ImageTypeFromIndex(i);
        ASSERT_FALSE(processor.GetImage(t)->IsEmpty()) << i;
        EXPECT_FALSE(processor.IsLoaded(t)) << i;
    }
    EXPECT_EQ(processor.GetImage(ImageType::Specular)->GetPixel(0, 0).r, 1);
    EXPECT_EQ(processor.GetImage(ImageType::Emissive)->GetPixel(0, 0).r, 0);
    EXPECT_NEAR(processor.GetImage(ImageType::Normal)->GetPixel(0, 0).GetAsNormal().z, 1, 1e-6);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ImageProcessorTest, MissingBlankIsReportedAndLeavesAUsableImage)
{
    ImageProcessor lost([this](const std::string& m, const std::string& t)
                        { messages.push_back(t + ": " + m); },
                        "/nonexistent/", &log);
    lost.LoadDefaultImage(ImageType::Diffuse);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "Default map not found!: Error! Couldn't find one of the default (blank) textures.");
    EXPECT_FALSE(lost.GetImage(ImageType::Diffuse)->IsEmpty());
}

TEST_F(ImageProcessorTest, MissingFileLeavesTheBlank)
{
    processor.LoadImageByName(ImageType::Specular, dir.path().toStdString() + "/none.png", false);
    EXPECT_FALSE(processor.IsLoaded(ImageType::Specular));
    EXPECT_EQ(processor.GetImage(ImageType::Specular)->GetPixel(0, 0).r, 1);
}

TEST_F(ImageProcessorTest, WorkingSizeFollowsReferenceOrder)
{
    struct
    {
        std::vector<std::pair<ImageType, QSize>> files;
        int width, height, mips;
    } cases[] = {
        {{{ImageType::Top, {8, 8}}, {ImageType::Bottom, {8, 8}}}, 0, 0, 0},
        {{{ImageType::Left, {512, 256}}, {ImageType::Normal, {256, 128}}}, 256, 128, 8},
        {{{ImageType::Diffuse, {64, 64}}, {ImageType::Right, {1024, 768}}}, 1024, 768, 9},
        {{{ImageType::AO, {100, 60}}}, 100, 60, 3},
        {{{ImageType::Depth, {1, 1}}, {ImageType::AO, {4, 4}}}, 1, 1, 1},
    };
    for (const auto& c : cases)
    {
        ImageProcessor p(nullptr, TestResourcePath(), &log);
        LoadBlanks(p);
        for (const auto& file : c.files)
            p.LoadImageByName(
                file.first, Write("f.png", *Grey(file.second.width(), file.second.height(), 0.5f)),
                false);
        p.InitialiseArrays();
        EXPECT_EQ(p.GetWidth(), c.width);
        EXPECT_EQ(p.GetHeight(), c.height);
        EXPECT_EQ(p.GetMipCount(), c.mips);
        EXPECT_EQ(p.NormalLevelCount(), c.mips);
        EXPECT_EQ(p.BuffersAllocated(), true);
        for (int level = 0; level < c.mips; ++level)
            EXPECT_EQ(p.NormalLevel(level).size(),
                      static_cast<std::size_t>(p.LevelWidth(level) * p.LevelHeight(level)));
    }
}

TEST_F(ImageProcessorTest, PaletteSlotNeverWrapsVertically)
{
    EXPECT_TRUE(processor.GetImage(ImageType::Palette)->GetVerticalWrap());
    processor.LoadImageByName(ImageType::Palette, "/nonexistent/x_Palette.png", false);
    EXPECT_FALSE(processor.GetImage(ImageType::Palette)->GetVerticalWrap());
    processor.LoadImageByName(ImageType::Palette, Write("p.png", *Grey(4, 32, 0.2f)), false);
    EXPECT_TRUE(processor.IsLoaded(ImageType::Palette));
    EXPECT_FALSE(processor.GetImage(ImageType::Palette)->GetVerticalWrap());
}

TEST_F(ImageProcessorTest, LoadedNormalMapFillsThePyramidUnflipped)
{
    auto normal = MakeImage(4, 4, [](int, int) { return Colour(0.5f, 0.9f, 0.7f, 1); });
    const std::string path = Write("n.png", *normal);
    const float green = static_cast<int>(0.9f * 255) / 255.0f;
    for (bool flip : {false, true})
    {
        processor.LoadImageByName(ImageType::Normal, path, flip);
        ASSERT_EQ(processor.GetMipCount(), 3);
        const float y = processor.NormalLevel(0)[5].y;
        EXPECT_FLOAT_EQ(y, flip ? -(2 * green - 1) : 2 * green - 1);
        EXPECT_GT(processor.NormalLevel(2)[0].GetMagnitude(), 0.99f);
    }
    EXPECT_TRUE(recorder.Has("Populating normal array from image..."));
    EXPECT_TRUE(recorder.Has("Normal array populated."));
}

TEST_F(ImageProcessorTest, LoadedDepthMapScalesRedAndResetsStatistics)
{
    auto depth = MakeImage(6, 3, [](int x, int) { return Colour(x / 5.0f, 0, 0, 1); });
    processor.LoadImageByName(ImageType::Depth, Write("d.png", *depth), false);
    ASSERT_EQ(processor.DepthLevelCount(), 1);
    const std::vector<float>& level0 = processor.DepthLevel(0);
    for (int x = 0; x < 6; ++x)
        EXPECT_FLOAT_EQ(level0[x + 6], static_cast<int>(x / 5.0f * 255) / 255.0f * 2.55f);
    EXPECT_FLOAT_EQ(processor.GetDepthMin(), 0);
    EXPECT_FLOAT_EQ(processor.GetDepthMax(), 2.55f);
    EXPECT_FLOAT_EQ(processor.GetDepthRange(), 2.55f);
}

TEST_F(ImageProcessorTest, EmptyDepthMapIsMadeOnlyWhenNoneIsLoaded)
{
    processor.StoreImage(ImageType::Left, Grey(8, 4, 0.5f));
    processor.CreateEmptyDepthMapIfNeeded();
    ASSERT_TRUE(processor.IsLoaded(ImageType::Depth));
    EXPECT_EQ(processor.GetImage(ImageType::Depth)->Width(), 8);
    EXPECT_EQ(processor.GetImage(ImageType::Depth)->GetPixel(3, 3).r, 0);
    ASSERT_EQ(processor.DepthLevelCount(), 3);

    Image* before = processor.GetImage(ImageType::Depth);
    processor.CreateEmptyDepthMapIfNeeded();
    EXPECT_EQ(processor.GetImage(ImageType::Depth), before);
}

TEST_F(ImageProcessorTest, ReinitialisingClearsEveryBuffer)
{
    processor.StoreImage(ImageType::Left, Grey(4, 4, 0.5f));
    processor.InitialiseArrays();
    processor.NormalLevel(0)[3] = Vector3D(1, 2, 3);
    processor.DepthLevel(1)[0] = 5;
    processor.AnisotropyBuffer()[2] = Vector2D(1, 1);
    processor.InitialiseArrays();
    EXPECT_EQ(processor.NormalLevel(0)[3].x, 0);
    EXPECT_EQ(processor.DepthLevel(1)[0], 0);
    EXPECT_EQ(processor.AnisotropyBuffer()[2].x, 0);
    EXPECT_EQ(processor.AnisotropyBuffer().size(), 16u);
}

TEST_F(ImageProcessorTest, UnreadableFileLeavesTheBlankAndSaysWhy)
{
    const std::string path = dir.path().toStdString() + "/broken_Left.png";
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    processor.LoadImageByName(ImageType::Left, path, false);
    EXPECT_FALSE(processor.IsLoaded(ImageType::Left));
    EXPECT_FALSE(processor.GetImage(ImageType::Left)->IsEmpty());
    EXPECT_TRUE(recorder.Has("Couldn't read " + path + ": "));
    EXPECT_TRUE(messages.empty());
}
