/*
 * Exercises ImageProcessor on its own, from loading single maps or whole sets to choosing the
 * working size, reusing the buffers and generating normals. A fixture gives each test a processor
 * whose slots already hold the blanks, a temporary folder for input images, and two separate
 * records: log lines in the recorder and user messages in a list. Where a result is too large to
 * write out by hand, a second processor is brought to the same state by a simpler path, and the
 * images and working buffers of both are compared. Buffers are often filled with junk between two
 * steps, so that a value left over from the first shows up in that comparison.
 */
#include "ImageProcessor.h"
#include "ProcessorFixture.h"
#include "RecordingLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Member order matters here. The processor is declared last, so the log and the message list it is
// given already exist when it is constructed, and they outlive it on destruction, which runs in
// reverse order.
class ImageProcessorTest : public ::testing::Test
{
protected:
    // The callback takes the message first and the title second, but stores them as "title:
    // message", which is the form the tests compare against.
    ImageProcessorTest()
        : processor([this](const std::string& m, const std::string& t)
                    { messages.push_back(t + ": " + m); },
                    TestResourcePath(), &log)
    {
        // The recorder is attached before the blanks are loaded, so anything logged while loading
        // them is recorded too. A test that compares the whole list of lines must clear it first.
        log.window = &recorder;
        LoadBlanks(processor);
    }

    // Saves the image in the temporary folder and returns its full path. A second call with the
    // same name replaces the earlier file, so load the first before writing the next. The check is
    // an EXPECT because the fatal ASSERT macros return without a value and cannot be used in a
    // function that returns one.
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

// A profile of one brightness throughout, for tests where the size of a map matters more than its
// content.
std::unique_ptr<Image> Grey(int w, int h, float v)
{
    return MakeProfile(w, h, [v](int, int) { return v; });
}
} // namespace

TEST_F(ImageProcessorTest, BlanksFillSlotsWithoutMarkingThemLoaded)
{
    for (int i = 0; i < ImageTypeCount; ++i)
    {
        // A blank gives its slot an image but leaves it unloaded, so having an image is no sign
        // that the user supplied one; IsLoaded is what tells the two apart.
        const ImageType t = ImageTypeFromIndex(i);
        ASSERT_FALSE(processor.GetImage(t)->IsEmpty()) << i;
        EXPECT_FALSE(processor.IsLoaded(t)) << i;
    }
    // The blanks are not all alike: specular has full red, emissive has none, and the normal blank
    // points straight out, with z at 1.
    EXPECT_EQ(processor.GetImage(ImageType::Specular)->GetPixel(0, 0).r, 1);
    EXPECT_EQ(processor.GetImage(ImageType::Emissive)->GetPixel(0, 0).r, 0);
    EXPECT_NEAR(processor.GetImage(ImageType::Normal)->GetPixel(0, 0).GetAsNormal().z, 1, 1e-6);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ImageProcessorTest, MissingBlankIsReportedAndLeavesAUsableImage)
{
    // This processor has its own resource path, where no blank can be found, but reports into the
    // fixture's message list. That list is still empty at this point, so exactly one entry is
    // expected.
    ImageProcessor lost([this](const std::string& m, const std::string& t)
                        { messages.push_back(t + ": " + m); },
                        "/nonexistent/", &log);
    lost.LoadDefaultImage(ImageType::Diffuse);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "Default map not found!: Error! Couldn't find one of the default (blank) textures.");
    // Even when the blank itself cannot be read the slot must hold an image with pixels, so
    // callers can use it without checking first.
    EXPECT_FALSE(lost.GetImage(ImageType::Diffuse)->IsEmpty());
}

TEST_F(ImageProcessorTest, MissingFileLeavesTheBlank)
{
    processor.LoadImageByName(ImageType::Specular, dir.path().toStdString() + "/none.png", false);
    EXPECT_FALSE(processor.IsLoaded(ImageType::Specular));
    // A red of 1 is the specular blank's value, so the failed load has not put anything else in
    // the slot.
    EXPECT_EQ(processor.GetImage(ImageType::Specular)->GetPixel(0, 0).r, 1);
}

// Each case loads a few maps of different sizes and states which one must decide the working size.
// Normal wins over Left, Right over Diffuse, and Depth over AO, whatever the order of loading or
// the larger size. Top and Bottom alone decide nothing and leave the size at 0 by 0 with no
// levels.
TEST_F(ImageProcessorTest, WorkingSizeFollowsReferenceOrder)
{
    struct
    {
        std::vector<std::pair<ImageType, QSize>> files;
        // The level counts fit halving for as long as both sides are even. 100 by 60 goes to 50 by
        // 30 and 25 by 15, which makes 3 levels; 1024 by 768 reaches 4 by 3 after eight halvings,
        // which makes 9; 1 by 1 cannot be halved and has 1.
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
        // A new processor for each case, since a map still loaded from the case before could
        // decide the size.
        ImageProcessor p(nullptr, TestResourcePath(), &log);
        LoadBlanks(p);
        // All files share one name. This works because each is loaded before the next overwrites
        // it.
        for (const auto& file : c.files)
            p.LoadImageByName(
                file.first, Write("f.png", *Grey(file.second.width(), file.second.height(), 0.5f)),
                false);
        p.InitialiseArrays();
        EXPECT_EQ(p.GetWidth(), c.width);
        EXPECT_EQ(p.GetHeight(), c.height);
        EXPECT_EQ(p.GetMipCount(), c.mips);
        EXPECT_EQ(p.NormalLevelCount(), c.mips);
        // Holds for the first case too: buffers count as allocated after initialising even when
        // the size is 0 and there are no levels.
        EXPECT_EQ(p.BuffersAllocated(), true);
        for (int level = 0; level < c.mips; ++level)
            EXPECT_EQ(p.NormalLevel(level).size(),
                      static_cast<std::size_t>(p.LevelWidth(level) * p.LevelHeight(level)));
    }
}

TEST_F(ImageProcessorTest, PaletteSlotNeverWrapsVertically)
{
    // The blank palette still wraps vertically. It is the request to load a palette that turns
    // wrapping off, and the next check shows that this happens even when the file does not exist.
    EXPECT_TRUE(processor.GetImage(ImageType::Palette)->GetVerticalWrap());
    processor.LoadImageByName(ImageType::Palette, "/nonexistent/x_Palette.png", false);
    EXPECT_FALSE(processor.GetImage(ImageType::Palette)->GetVerticalWrap());
    processor.LoadImageByName(ImageType::Palette, Write("p.png", *Grey(4, 32, 0.2f)), false);
    EXPECT_TRUE(processor.IsLoaded(ImageType::Palette));
    EXPECT_FALSE(processor.GetImage(ImageType::Palette)->GetVerticalWrap());
}

// With the flip flag set, the stored green is taken as inverted and y changes sign on its way into
// the pyramid. The same file is loaded both ways, so the second load also shows that the first
// leaves nothing behind.
TEST_F(ImageProcessorTest, LoadedNormalMapFillsThePyramidUnflipped)
{
    auto normal = MakeImage(4, 4, [](int, int) { return Colour(0.5f, 0.9f, 0.7f, 1); });
    const std::string path = Write("n.png", *normal);
    // Saving truncates to 8 bits, so the expected value has to be truncated as well: 0.9 becomes
    // 229 of 255, and y is 2 * 229 / 255 - 1, about 0.796, or -0.796 when flipped.
    const float green = static_cast<int>(0.9f * 255) / 255.0f;
    for (bool flip : {false, true})
    {
        processor.LoadImageByName(ImageType::Normal, path, flip);
        ASSERT_EQ(processor.GetMipCount(), 3);
        const float y = processor.NormalLevel(0)[5].y;
        EXPECT_FLOAT_EQ(y, flip ? -(2 * green - 1) : 2 * green - 1);
        // The finest level keeps the decoded vector as it is, here about 0.89 long. The 1 by 1
        // level must nevertheless have unit length, so the coarser levels are normalised when they
        // are built.
        EXPECT_GT(processor.NormalLevel(2)[0].GetMagnitude(), 0.99f);
    }
    EXPECT_TRUE(recorder.Has("Populating normal array from image..."));
    EXPECT_TRUE(recorder.Has("Normal array populated."));
}

TEST_F(ImageProcessorTest, LoadedDepthMapScalesRedAndResetsStatistics)
{
    // A ramp of six reds from 0 to 1. The height of 3 is odd, so the map cannot be halved and
    // there is only one level.
    auto depth = MakeImage(6, 3, [](int x, int) { return Colour(x / 5.0f, 0, 0, 1); });
    processor.LoadImageByName(ImageType::Depth, Write("d.png", *depth), false);
    ASSERT_EQ(processor.DepthLevelCount(), 1);
    const std::vector<float>& level0 = processor.DepthLevel(0);
    // Reads the second row, hence x + 6. The red byte is scaled so that 255 becomes a depth of
    // 2.55: at x = 1 the byte is 51, which gives 0.51.
    for (int x = 0; x < 6; ++x)
        EXPECT_FLOAT_EQ(level0[x + 6], static_cast<int>(x / 5.0f * 255) / 255.0f * 2.55f);
    // The ramp contains both black and full red, so the statistics must span the whole scale from
    // 0 to 2.55.
    EXPECT_FLOAT_EQ(processor.GetDepthMin(), 0);
    EXPECT_FLOAT_EQ(processor.GetDepthMax(), 2.55f);
    EXPECT_FLOAT_EQ(processor.GetDepthRange(), 2.55f);
}

TEST_F(ImageProcessorTest, EmptyDepthMapIsMadeOnlyWhenNoneIsLoaded)
{
    // The left profile is the only loaded map, so it decides the size of the empty depth map: 8 by
    // 4, then 4 by 2 and 2 by 1, which makes the three levels expected below.
    processor.StoreImage(ImageType::Left, Grey(8, 4, 0.5f));
    processor.CreateEmptyDepthMapIfNeeded();
    ASSERT_TRUE(processor.IsLoaded(ImageType::Depth));
    EXPECT_EQ(processor.GetImage(ImageType::Depth)->Width(), 8);
    EXPECT_EQ(processor.GetImage(ImageType::Depth)->GetPixel(3, 3).r, 0);
    ASSERT_EQ(processor.DepthLevelCount(), 3);

    // The same pointer after the second call shows that the existing map was kept and not replaced
    // by another black one.
    Image* before = processor.GetImage(ImageType::Depth);
    processor.CreateEmptyDepthMapIfNeeded();
    EXPECT_EQ(processor.GetImage(ImageType::Depth), before);
}

TEST_F(ImageProcessorTest, ReinitialisingClearsEveryBuffer)
{
    processor.StoreImage(ImageType::Left, Grey(4, 4, 0.5f));
    processor.InitialiseArrays();
    // Leaves a mark in each kind of buffer, in both a fine and a coarse level. The size stays 4 by
    // 4, so the second initialising cannot rely on new memory to get its zeros.
    processor.NormalLevel(0)[3] = Vector3D(1, 2, 3);
    processor.DepthLevel(1)[0] = 5;
    processor.AnisotropyBuffer().assign(16, Vector2D(1, 1));
    processor.InitialiseArrays();
    EXPECT_EQ(processor.NormalLevel(0)[3].x, 0);
    EXPECT_EQ(processor.DepthLevel(1)[0], 0);
    // The flow buffer is made only by anisotropy generation: none after initialising.
    EXPECT_TRUE(processor.AnisotropyBuffer().empty());
}

TEST_F(ImageProcessorTest, UnreadableFileLeavesTheBlankAndSaysWhy)
{
    // Unlike a missing file, this one exists but cannot be decoded. The reason goes to the log
    // only; the message list must stay empty, so the user is not interrupted.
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

namespace
{
// Every working buffer of two processors, compared exactly.
void ExpectSameBuffers(ImageProcessor& a, ImageProcessor& b)
{
    // The counts and sizes are asserted before any element is read, so a mismatch ends the
    // comparison instead of indexing past the shorter buffer. An ASSERT here returns only from
    // this helper, and the calling test goes on.
    ASSERT_EQ(a.NormalLevelCount(), b.NormalLevelCount());
    ASSERT_EQ(a.DepthLevelCount(), b.DepthLevelCount());
    for (int level = 0; level < a.NormalLevelCount(); ++level)
    {
        SCOPED_TRACE("level " + std::to_string(level));
        const auto& na = a.NormalLevel(level);
        const auto& nb = b.NormalLevel(level);
        ASSERT_EQ(na.size(), nb.size());
        // Components are compared with == and no tolerance: both processors are expected to do the
        // same arithmetic in the same order, so even a difference in rounding counts as a failure.
        for (std::size_t i = 0; i < na.size(); ++i)
            ASSERT_TRUE(na[i].x == nb[i].x && na[i].y == nb[i].y && na[i].z == nb[i].z) << i;
        EXPECT_EQ(a.DepthLevel(level), b.DepthLevel(level));
    }
    const auto& va = a.AnisotropyBuffer();
    const auto& vb = b.AnisotropyBuffer();
    ASSERT_EQ(va.size(), vb.size());
    for (std::size_t i = 0; i < va.size(); ++i)
        ASSERT_TRUE(va[i].x == vb[i].x && va[i].y == vb[i].y) << i;
}

// What an earlier step could have left behind in the buffers.
void Scribble(ImageProcessor& p)
{
    // None of the values written is 0, so an element that is not cleared or overwritten afterwards
    // differs from the one in a fresh processor. The sizes are left alone, and an anisotropy
    // buffer that has not been made stays empty.
    for (int level = 0; level < p.NormalLevelCount(); ++level)
    {
        std::fill(p.NormalLevel(level).begin(), p.NormalLevel(level).end(), Vector3D(7, 8, 9));
        std::fill(p.DepthLevel(level).begin(), p.DepthLevel(level).end(), 5.0f);
    }
    std::fill(p.AnisotropyBuffer().begin(), p.AnisotropyBuffer().end(), Vector2D(3, 4));
}
} // namespace

// A member name that is there but unusable is named with its reason; a missing one is not.
TEST_F(ImageProcessorTest, UnusableMembersAreNamedWithTheirReason)
{
    const QString folder = dir.path();
    std::vector<std::string> paths;
    for (int i = 0; i < ImageTypeCount; ++i)
        paths.push_back(folder.toStdString() + "/Set_" + std::to_string(i) + ".png");
    auto at = [&paths](ImageType type)
    { return QString::fromStdString(paths[static_cast<std::size_t>(ToIndex(type))]); };
    // A folder with an image's name exists as a path but cannot be read as a file.
    QDir().mkdir(at(ImageType::Left));
    // A link whose target was never created. The link itself is there, so the member is reported
    // as unusable and not passed over as missing.
    QFile::link(folder + "/gone.png", at(ImageType::Right));
    // Top points to Bottom and Bottom back to Top, so following either never reaches a file. The
    // first link dangles until the second is made.
    QFile::link(at(ImageType::Bottom), at(ImageType::Top));
    QFile::link(at(ImageType::Top), at(ImageType::Bottom));
    {
        // The inner block closes the file, and so writes out its bytes, before the set is loaded.
        QFile garbage(at(ImageType::Diffuse));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("not an image");
    }
    // In slot order; every other member is simply missing and not reported.
    const struct
    {
        ImageType type;
        const char* reason;
    } expected[] = {{ImageType::Top, "loop"},
                    {ImageType::Bottom, "loop"},
                    {ImageType::Left, "folder"},
                    {ImageType::Right, "target is missing"},
                    {ImageType::Diffuse, ""}};

    processor.LoadImagesByName(paths, false);
    const std::vector<std::string>& problems = processor.LoadProblems();
    ASSERT_EQ(problems.size(), std::size(expected));
    for (std::size_t i = 0; i < problems.size(); ++i)
    {
        const std::string path = at(expected[i].type).toStdString();
        // A result of 0 from rfind with start position 0 means the text begins with the path.
        EXPECT_EQ(problems[i].rfind(path + ": ", 0), 0u) << problems[i];
        EXPECT_NE(problems[i].find(expected[i].reason), std::string::npos) << problems[i];
        EXPECT_TRUE(recorder.Has("Couldn't read " + path)) << path;
    }
    EXPECT_TRUE(messages.empty());
}

// The allocation count is a running total. Repeating 512 by 256 leaves it at 1, going to 24 by 40
// makes it 2, and returning to 512 by 256 makes it 3, since the larger buffers are not kept aside
// for later.
TEST_F(ImageProcessorTest, WorkingBuffersAreReusedWhileTheSizeStaysAndClearedLikeNewOnes)
{
    // Large enough for the parallel clearing, then small, then back.
    const struct
    {
        int width, height, allocations;
    } steps[] = {{512, 256, 1}, {512, 256, 1}, {24, 40, 2}, {512, 256, 3}, {512, 256, 3}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.width) + "x" + std::to_string(step.height));
        processor.StoreImage(ImageType::Left, Grey(step.width, step.height, 0.5f));
        processor.InitialiseArrays();
        EXPECT_EQ(processor.BufferAllocations(), step.allocations);

        // A processor that has never held another size shows what newly made buffers contain, and
        // the reused ones must match it exactly.
        ImageProcessor fresh(nullptr, TestResourcePath(), nullptr);
        LoadBlanks(fresh);
        fresh.StoreImage(ImageType::Left, Grey(step.width, step.height, 0.5f));
        fresh.InitialiseArrays();
        ExpectSameBuffers(processor, fresh);
        // Done after the comparison, so the junk is what the next step finds. When that step has
        // the same size, only the clearing can remove it.
        Scribble(processor);
    }
}

TEST_F(ImageProcessorTest, RegeneratedNormalsReuseTheBuffersAndMatchAFirstGeneration)
{
    // Left brightens to the right and Top brightens upwards, so both directions contribute and the
    // normals are not simply flat.
    auto load = [](ImageProcessor& p)
    {
        p.StoreImage(ImageType::Left, MakeProfile(96, 64, [](int x, int) { return x / 95.0f; }));
        p.StoreImage(ImageType::Top, MakeProfile(96, 64, [](int, int y) { return 1 - y / 63.0f; }));
    };
    load(processor);
    processor.GenerateNormals(1.0f, 30.0f, 10.0f, true, false);
    // The second generation gets the same settings but starts from junk, so any input it takes
    // from the old buffers would change its result.
    Scribble(processor);
    processor.GenerateNormals(1.0f, 30.0f, 10.0f, true, false);
    // Two generations at one size must share a single allocation.
    EXPECT_EQ(processor.BufferAllocations(), 1);

    ImageProcessor fresh(nullptr, TestResourcePath(), nullptr);
    LoadBlanks(fresh);
    load(fresh);
    fresh.GenerateNormals(1.0f, 30.0f, 10.0f, true, false);
    ExpectSameBuffers(processor, fresh);
    for (ImageType type : {ImageType::Normal, ImageType::NormalOpacity})
        EXPECT_TRUE(SamePixels(*processor.GetImage(type), *fresh.GetImage(type)));
}

TEST_F(ImageProcessorTest, SetReadTogetherMatchesMembersReadOneByOne)
{
    // Large enough to be decoded side by side; the set's own normal and depth maps are
    // both read, and one member is a file that cannot be decoded.
    const int w = 256, h = 192;
    std::vector<std::string> paths;
    // Every slot gets a path, but only the files written below exist. The rest are missing
    // members, whose handling must also agree between the two ways of loading.
    for (int i = 0; i < ImageTypeCount; ++i)
        paths.push_back(dir.path().toStdString() + "/Hero_" + std::to_string(i) + ".png");
    auto noise = [](int seed)
    {
        // Each channel has its own seed, so channels that are mixed up or maps that land in the
        // wrong slot are very likely to show in the comparison.
        return [seed](int x, int y)
        {
            return Colour(PixelNoise(x, y, seed), PixelNoise(x, y, seed + 1),
                          PixelNoise(x, y, seed + 2), 1);
        };
    };
    for (ImageType type : {ImageType::Left, ImageType::Right, ImageType::Top, ImageType::Bottom,
                           ImageType::Normal, ImageType::Depth})
        MakeImage(w, h, noise(ToIndex(type)))
            ->SaveToDisk(paths[static_cast<std::size_t>(ToIndex(type))]);
    {
        QFile broken(
            QString::fromStdString(paths[static_cast<std::size_t>(ToIndex(ImageType::Flow))]));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not an image");
    }

    RecordingLog oneByOneLog;
    LogOutput oneByOneOutput;
    oneByOneOutput.window = &oneByOneLog;
    // The blanks are not loaded here beforehand, so for the images to match, loading a missing or
    // broken member must itself put the blank in the slot.
    ImageProcessor oneByOne(nullptr, TestResourcePath(), &oneByOneOutput);
    for (int i = 0; i < ImageTypeCount; ++i)
        oneByOne.LoadImageByName(ImageTypeFromIndex(i), paths[static_cast<std::size_t>(i)], false);

    // Removes what the fixture logged while loading its blanks; the other log has no such lines,
    // and the two lists are compared whole.
    recorder.lines.clear();
    processor.LoadImagesByName(paths, false);

    // The order of the lines counts as well: decoding members side by side must not let their
    // reports arrive in a different order from the one-by-one loop.
    EXPECT_EQ(recorder.lines, oneByOneLog.lines);
    EXPECT_TRUE(
        recorder.Has("Couldn't read " + paths[static_cast<std::size_t>(ToIndex(ImageType::Flow))]));
    for (int i = 0; i < ImageTypeCount; ++i)
    {
        const ImageType type = ImageTypeFromIndex(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(processor.IsLoaded(type), oneByOne.IsLoaded(type));
        EXPECT_TRUE(SamePixels(*processor.GetImage(type), *oneByOne.GetImage(type)));
    }
    ExpectSameBuffers(processor, oneByOne);
    // The normal and the depth map both fill working buffers, yet the set must allocate them only
    // once.
    EXPECT_EQ(processor.BufferAllocations(), 1);
    EXPECT_FLOAT_EQ(processor.GetDepthMax(), oneByOne.GetDepthMax());
}

// A member read for one channel gives the generators exactly what a whole read gives
// them; one only checked leaves its blank and is told of when broken, as a read would be.
TEST_F(ImageProcessorTest, MembersReadForOneChannelOrOnlyChecked)
{
    const int w = 36, h = 20;
    // Slots not assigned below keep an empty path. They count as absent, as the single expected
    // problem at the end shows.
    std::vector<std::string> paths(ImageTypeCount);
    auto path = [&](ImageType type) -> std::string&
    { return paths[static_cast<std::size_t>(ToIndex(type))]; };
    auto colourful = [](int seed)
    {
        return [seed](int x, int y)
        {
            // Every third column is fully transparent, so the alpha reading meets exact zeros as
            // well as noise.
            return Colour(PixelNoise(x, y, seed), PixelNoise(x, y, seed + 1),
                          PixelNoise(x, y, seed + 2),
                          x % 3 == 0 ? 0.0f : PixelNoise(x, y, seed + 3));
        };
    };
    for (ImageType type : {ImageType::Left, ImageType::Diffuse, ImageType::Specular,
                           ImageType::Normal, ImageType::Depth})
        path(type) = Write("Hero_" + std::to_string(ToIndex(type)) + ".png",
                           *MakeImage(w, h, colourful(ToIndex(type))));
    path(ImageType::Emissive) = dir.path().toStdString() + "/broken.png";
    {
        QFile broken(QString::fromStdString(path(ImageType::Emissive)));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // The text starts with the PNG signature, so a check that looked only at the first bytes
        // would accept it. The reading has to go further to find the member broken.
        broken.write("\x89PNG\r\n\x1a\n not an image");
    }
    // Begins with a whole reading for each slot, then narrows only the ones under test.
    ImageProcessor::MemberReadings readings = ImageProcessor::WholeMembers();
    auto reading = [&](ImageType type) -> MemberReading&
    { return readings[static_cast<std::size_t>(ToIndex(type))]; };
    reading(ImageType::Left) = MemberReading::Red;
    reading(ImageType::Diffuse) = MemberReading::Alpha;
    reading(ImageType::Specular) = MemberReading::Check;
    reading(ImageType::Emissive) = MemberReading::Check;
    reading(ImageType::Normal) = MemberReading::Skip;
    reading(ImageType::Depth) = MemberReading::Check;

    // Reads the same paths in full and serves as the reference for the pixels, the mask and the
    // wording of the problems.
    ImageProcessor whole(nullptr, TestResourcePath(), nullptr);
    whole.LoadImagesByName(paths, false);
    recorder.lines.clear();
    processor.LoadImagesByName(paths, false, readings);

    const Image& left = *processor.GetImage(ImageType::Left);
    EXPECT_TRUE(processor.IsLoaded(ImageType::Left));
    // One byte a pixel is enough for a profile, and its red bytes must equal those taken from the
    // full colour image.
    EXPECT_EQ(left.GetColourPlane().format(), QImage::Format_Grayscale8);
    EXPECT_EQ(left.ReadRedBytes(), whole.GetImage(ImageType::Left)->ReadRedBytes());
    const Image& diffuse = *processor.GetImage(ImageType::Diffuse);
    EXPECT_TRUE(processor.IsLoaded(ImageType::Diffuse));
    EXPECT_EQ(diffuse.ReadAlphaBytes(), whole.GetImage(ImageType::Diffuse)->ReadAlphaBytes());
    EXPECT_EQ(processor.DiffuseMask(), whole.DiffuseMask());
    // One byte a pixel: the alpha is the only plane.
    EXPECT_EQ(diffuse.GetColourPlane().constBits(), diffuse.StoredAlphaPlane().constBits());

    ImageProcessor blanks(nullptr, TestResourcePath(), nullptr);
    LoadBlanks(blanks);
    for (ImageType type :
         {ImageType::Specular, ImageType::Emissive, ImageType::Normal, ImageType::Depth})
    {
        SCOPED_TRACE(ToIndex(type));
        EXPECT_FALSE(processor.IsLoaded(type));
        EXPECT_TRUE(SamePixels(*processor.GetImage(type), *blanks.GetImage(type)));
    }
    // A checked member keeps its blank and is not loaded, so IsMemberReadable is the only one of
    // the two that tells a good file from a broken one.
    EXPECT_TRUE(processor.IsMemberReadable(ImageType::Specular));
    EXPECT_TRUE(processor.IsMemberReadable(ImageType::Depth));
    EXPECT_FALSE(processor.IsMemberReadable(ImageType::Emissive));
    // This file is sound, but it was skipped and therefore never examined. False means "not known
    // to be readable" and not necessarily "broken".
    EXPECT_FALSE(processor.IsMemberReadable(ImageType::Normal));
    // Neither the skipped normal map nor the checked depth map filled a buffer; the
    // broken member is told of as a whole read tells of it.
    EXPECT_EQ(processor.NormalLevelCount(), 0);
    EXPECT_EQ(processor.DepthLevelCount(), 0);
    ASSERT_EQ(processor.LoadProblems().size(), 1u);
    EXPECT_EQ(processor.LoadProblems(), whole.LoadProblems());
    EXPECT_TRUE(recorder.Has("Couldn't read " + path(ImageType::Emissive)));
    // Without the normal map the working size is the profile's.
    EXPECT_EQ(processor.GetWidth(), w);
}

// A normal map read with the set sets the working size, but normals made from the
// profiles take the profiles' size: at the old map's size they were read past their ends.
TEST_F(ImageProcessorTest, NormalsAreMadeAtTheProfilesSizeWhateverTheOldNormalMap)
{
    auto load = [](ImageProcessor& p)
    {
        p.StoreImage(ImageType::Left, MakeProfile(40, 24, [](int x, int) { return x / 39.0f; }));
        p.StoreImage(ImageType::Top, MakeProfile(40, 24, [](int, int y) { return 1 - y / 23.0f; }));
    };
    // One old normal map is larger than the 40 by 24 profiles and one smaller, so neither keeping
    // the old size nor taking the larger of the two would pass.
    for (const auto& [w, h] : {std::pair{80, 48}, std::pair{20, 12}})
    {
        SCOPED_TRACE(w);
        ImageProcessor stale(nullptr, TestResourcePath(), nullptr);
        LoadBlanks(stale);
        load(stale);
        stale.StoreImage(ImageType::Normal, Grey(w, h, 0.5f));
        stale.ComputeBestDimensions();
        // Confirms that the old map really has set the working size; without this the generation
        // below would have nothing to correct.
        ASSERT_EQ(stale.GetWidth(), w);
        stale.GenerateNormals(1.0f, 0, 0, true, false);

        ImageProcessor fresh(nullptr, TestResourcePath(), nullptr);
        LoadBlanks(fresh);
        load(fresh);
        fresh.GenerateNormals(1.0f, 0, 0, true, false);
        EXPECT_EQ(stale.GetWidth(), 40);
        EXPECT_EQ(stale.GetHeight(), 24);
        ExpectSameBuffers(stale, fresh);
        EXPECT_TRUE(
            SamePixels(*stale.GetImage(ImageType::Normal), *fresh.GetImage(ImageType::Normal)));
    }
}
