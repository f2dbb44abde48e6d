/*
 * Checks the anisotropy generator on flow maps simple enough to know the direction of their
 * contours. The fixture stores a grey profile as the flow map, runs the generator with a number of
 * averaging passes and an output format, then reads both the stored map and the float buffer
 * behind it. Some facts show in the buffer alone, since a zero vector and a horizontal contour
 * look the same in the standard format. Expected colours go through the same byte storage as the
 * map before they are compared. The log and the message box are captured to check the order of
 * stages and the refusal without a flow map.
 */
#include "ImageProcessor.h"
#include "ProcessorFixture.h"
#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using Flow = std::function<float(int, int)>;

float FlatGrey(int, int)
{
    return 0.5f;
}
// The ramps climb 0.1 per pixel. With nine rows this one runs from 0 to 0.8, and BrighterUp falls
// from 0.9 to 0.1, so their gradients are opposite.
float BrighterDown(int, int y)
{
    return 0.1f * y;
}
float BrighterUp(int, int y)
{
    return 0.9f - 0.1f * y;
}
float BrighterRight(int x, int)
{
    return 0.1f * x;
}

// What a pixel holds once c has been written: bytes truncated from c * 255.
Colour Stored(const Colour& c)
{
    // Writing and reading one pixel gives the value the map can really hold: 0.5 becomes byte 127
    // and reads back as about 0.498, so a comparison with plain 0.5 would fail.
    Image one(1, 1);
    one.SetPixel(0, 0, c);
    return one.GetPixel(0, 0);
}

class AnisotropyGenerationTest : public ::testing::Test
{
protected:
    AnisotropyGenerationTest() : processor(nullptr, TestResourcePath(), &log)
    {
        log.window = &recorder;
        LoadBlanks(processor);
    }

    void LoadFlow(int w, int h, const Flow& f)
    {
        processor.StoreImage(ImageType::Flow, MakeProfile(w, h, f));
    }
    Colour Pixel(int x, int y) { return processor.GetImage(ImageType::Anisotropy)->GetPixel(x, y); }
    // The buffer is row by row with the flow map's width. The reference is good only until the
    // next run, which may resize the buffer.
    const Vector2D& Field(int x, int y)
    {
        return processor.AnisotropyBuffer()[x + y * processor.GetImage(ImageType::Flow)->Width()];
    }

    // Every pixel with x < xEnd and y < yEnd holds the stored form of expected.
    void ExpectRegion(int xEnd, int yEnd, const Colour& expected)
    {
        const Colour e = Stored(expected);
        for (int y = 0; y < yEnd; ++y)
            for (int x = 0; x < xEnd; ++x)
            {
                const Colour c = Pixel(x, y);
                // The assertion leaves this helper at the first wrong pixel, so a bad region gives
                // one message instead of one per pixel.
                ASSERT_TRUE(c.r == e.r && c.g == e.g && c.b == e.b && c.a == e.a)
                    << "at (" << x << ", " << y << "): " << c.GetAsString() << " not "
                    << e.GetAsString();
            }
    }

    // The order matters: log is declared before processor because the processor is constructed
    // with its address, and members are destroyed in reverse, so the log outlives the processor.
    RecordingLog recorder;
    LogOutput log;
    ImageProcessor processor;
};

// Compares the text forms, so a failure prints both colours in readable form.
void ExpectSameColour(const Colour& a, const Colour& b)
{
    EXPECT_EQ(a.GetAsString(), b.GetAsString());
}
} // namespace

// Vector components are stored as v * 0.5 + 0.5. Horizontal contours point along (1, 0) and give
// (1, 0.5). Vertical ones point along (0, -1) and give (0.5, 0); doubling their angle turns that
// to (-1, 0), stored as (0, 0.5). The angle format stores a quarter turn as 0.25. Flat ground has
// no direction: doubled shows the zero vector as (0.5, 0.5), while the other two formats show it
// as angle 0.
TEST_F(AnisotropyGenerationTest, SimpleFlowsGiveTheirOrientationInEveryFormat)
{
    // The last row or column reads itself as its neighbour, so a ramp is flat there.
    struct
    {
        const char* name;
        Flow flow;
        bool skipLastRow, skipLastColumn;
        int format;
        Colour expected;
    } cases[] = {
        {"flat standard", FlatGrey, false, false, 0, Colour(1, 0.5f, 0, 1)},
        {"flat doubled", FlatGrey, false, false, 1, Colour(0.5f, 0.5f, 0, 1)},
        {"flat angle", FlatGrey, false, false, 2, Colour(0, 0, 0, 1)},
        {"horizontal contours standard", BrighterDown, true, false, 0, Colour(1, 0.5f, 0, 1)},
        {"horizontal contours doubled", BrighterDown, true, false, 1, Colour(1, 0.5f, 0, 1)},
        {"horizontal contours angle", BrighterDown, true, false, 2, Colour(0, 0, 0, 1)},
        {"vertical contours standard", BrighterRight, false, true, 0, Colour(0.5f, 0, 0, 1)},
        {"vertical contours doubled", BrighterRight, false, true, 1, Colour(0, 0.5f, 0, 1)},
        {"vertical contours angle", BrighterRight, false, true, 2, Colour(0.25f, 0.25f, 0.25f, 1)},
    };
    const int w = 8, h = 7;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoadFlow(w, h, c.flow);
        processor.GenerateAnisotropyMap(0, c.format);
        ExpectRegion(c.skipLastColumn ? w - 1 : w, c.skipLastRow ? h - 1 : h, c.expected);
    }
}

TEST_F(AnisotropyGenerationTest, OppositeGradientsGiveTheSameOrientation)
{
    // theta = pi (brighter toward row 0) is the same undirected value as theta = 0.
    for (int expansions : {0, 1})
        for (int format : {0, 1, 2})
        {
            SCOPED_TRACE(testing::Message() << expansions << " passes, format " << format);
            LoadFlow(9, 9, BrighterDown);
            processor.GenerateAnisotropyMap(expansions, format);
            // Copied, because the next run writes its result under the same image type.
            const Image down(*processor.GetImage(ImageType::Anisotropy));
            LoadFlow(9, 9, BrighterUp);
            processor.GenerateAnisotropyMap(expansions, format);
            EXPECT_TRUE(SamePixels(down, *processor.GetImage(ImageType::Anisotropy)));
        }
}

TEST_F(AnisotropyGenerationTest, FormatsOutsideTheThreeAreWrittenAsStandard)
{
    LoadFlow(9, 9, BrighterRight);
    // One pass is used so that the map holds both cleared border pixels and real directions.
    processor.GenerateAnisotropyMap(1, 0);
    const Image standard(*processor.GetImage(ImageType::Anisotropy));
    for (int format : {-1, 3, 42})
    {
        processor.GenerateAnisotropyMap(1, format);
        EXPECT_TRUE(SamePixels(standard, *processor.GetImage(ImageType::Anisotropy))) << format;
    }
}

// A single pass would clear both pixels checked here and turn them to (0.5, 0.5) in the doubled
// format.
TEST_F(AnisotropyGenerationTest, WithoutExpansionTheBorderKeepsItsDirection)
{
    LoadFlow(8, 8, BrighterDown);
    processor.GenerateAnisotropyMap(0, 1);
    ExpectSameColour(Pixel(0, 0), Stored(Colour(1, 0.5f, 0, 1)));
    ExpectSameColour(Pixel(7, 1), Stored(Colour(1, 0.5f, 0, 1)));
    // The stage line that is logged even without passes says "Expanding values...", which does not
    // contain this word.
    EXPECT_FALSE(recorder.Has("Expansion"));
}

TEST_F(AnisotropyGenerationTest, OnePassClearsTheTwoOutermostRowsAndColumns)
{
    const int w = 10, h = 9;
    for (int format : {0, 1})
    {
        SCOPED_TRACE(format);
        LoadFlow(w, h, BrighterDown);
        processor.GenerateAnisotropyMap(1, format);
        // A cleared vector reads as angle 0 in the standard format and as the centre value in the
        // doubled one.
        const Colour zero = Stored(format == 0 ? Colour(1, 0.5f, 0, 1) : Colour(0.5f, 0.5f, 0, 1));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // For 10 x 9 the inside is columns 2 to 7 and rows 2 to 6.
                const bool border = x < 2 || y < 2 || x > w - 3 || y > h - 3;
                if (!border)
                    continue;
                ExpectSameColour(Pixel(x, y), zero);
                // In the standard format a cleared pixel has the same colour as these horizontal
                // contours, so only the buffer can prove the clearing.
                EXPECT_EQ(Field(x, y).x, 0) << x << ", " << y;
                EXPECT_EQ(Field(x, y).y, 0) << x << ", " << y;
            }
        // Inside, the horizontal contours survive (row h - 3 averages in the flat last row).
        ExpectSameColour(Pixel(4, 3), Stored(Colour(1, 0.5f, 0, 1)));
        // Likewise, the colour alone would not show in the standard format that this vector
        // survived.
        EXPECT_GT(Field(4, 3).x, 0);
    }
}

// Calls the pass directly on a buffer of its own, so no flow map is needed. The mean must use the
// values from before the pass: the window of column 2 reads column 1, which ends up cleared, and
// still has to average to the old uniform value.
TEST_F(AnisotropyGenerationTest, ExpandIsAThreeByThreeMeanInsideTheBorder)
{
    const int w = 7, h = 8;
    std::vector<Vector2D> buffer(w * h, Vector2D(5, -5));
    // The outlier is 9 above the rest in both components, so each mean that includes it rises by 9
    // / 9: (8 * 5 + 14) / 9 = 6 and (8 * -5 + 4) / 9 = -4.
    buffer[3 + 4 * w] = Vector2D(14, 4); // the rest is uniform, so this spreads as +1, +1
    processor.ExpandAnisotropyArray(buffer.data(), w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool inside = x >= 2 && x <= w - 3 && y >= 2 && y <= h - 3;
            // The inside is columns 2 to 4 and rows 2 to 5, so only row 2 lies out of the
            // outlier's reach and keeps (5, -5).
            const bool near = inside && x >= 2 && x <= 4 && y >= 3 && y <= 5;
            const Vector2D expected = !inside ? Vector2D()
                                      : near  ? Vector2D(6, -4)
                                              : Vector2D(5, -5);
            EXPECT_FLOAT_EQ(buffer[x + y * w].x, expected.x) << x << ", " << y;
            EXPECT_FLOAT_EQ(buffer[x + y * w].y, expected.y) << x << ", " << y;
        }
}

// With fewer than five rows or columns the two cleared lines from each side meet, so no pixel is
// left to average.
TEST_F(AnisotropyGenerationTest, SmallMapsBecomeZeroAfterOnePass)
{
    struct
    {
        int w, h;
    } sizes[] = {{4, 9}, {9, 4}, {3, 3}, {1, 1}};
    for (const auto& s : sizes)
    {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        LoadFlow(s.w, s.h, [](int x, int y) { return 0.1f * x + 0.05f * y; });
        processor.GenerateAnisotropyMap(1, 1);
        for (const Vector2D& v : processor.AnisotropyBuffer())
            ASSERT_TRUE(v.x == 0 && v.y == 0);
        // The zero vector in the doubled format, checked up to the last row and column because
        // nothing of the ramp remains.
        ExpectRegion(s.w, s.h, Colour(0.5f, 0.5f, 0, 1));
    }
}

// The second map is smaller, so a buffer that only ever grew would fail: 5 x 3 must leave exactly
// 15 vectors. It runs without a pass, which would clear a map only three rows high.
TEST_F(AnisotropyGenerationTest, BufferAndMapFollowTheFlowMapSize)
{
    LoadFlow(12, 10, BrighterRight);
    processor.GenerateAnisotropyMap(2, 0);
    LoadFlow(5, 3, BrighterDown);
    processor.GenerateAnisotropyMap(0, 1);
    EXPECT_EQ(processor.AnisotropyBuffer().size(), 15u);
    const Image* map = processor.GetImage(ImageType::Anisotropy);
    EXPECT_EQ(map->Width(), 5);
    EXPECT_EQ(map->Height(), 3);
    EXPECT_TRUE(processor.IsLoaded(ImageType::Anisotropy));
    // Doubled-vector output leaves the buffer normalised.
    EXPECT_FLOAT_EQ(Field(1, 0).x, 1);
    EXPECT_FLOAT_EQ(Field(1, 0).y, 0);
}

// The line about expanding values appears even with no passes; only the numbered lines depend on
// the count.
TEST_F(AnisotropyGenerationTest, LogsEveryStageInOrder)
{
    struct
    {
        int expansions;
        std::vector<std::string> lines;
    } cases[] = {
        {3,
         {"Beginning generation of anisotropy map...", "Initial flow analysis complete.",
          "Anisotropy reduction complete. Expanding values...", "Expansion 1 of 3 completed.",
          "Expansion 2 of 3 completed.", "Expansion 3 of 3 completed.",
          "Anisotropy map completed."}},
        {0,
         {"Beginning generation of anisotropy map...", "Initial flow analysis complete.",
          "Anisotropy reduction complete. Expanding values...", "Anisotropy map completed."}},
    };
    for (const auto& c : cases)
    {
        // Each case compares the full list, so lines of the previous run must go first.
        recorder.lines.clear();
        LoadFlow(6, 6, BrighterDown);
        processor.GenerateAnisotropyMap(c.expansions, 0);
        EXPECT_EQ(recorder.lines, c.lines);
    }
}

TEST_F(AnisotropyGenerationTest, WithoutFlowMapRefusesAndChangesNothing)
{
    std::vector<std::pair<std::string, std::string>> told;
    processor.SetMessageBox([&told](const std::string& message, const std::string& title)
                            { told.emplace_back(message, title); });
    // Fills the buffer with recognisable values, so that a refusal which cleared, resized or
    // overwrote it would show below.
    processor.AnisotropyBuffer().assign(4, Vector2D(1, 2));
    const Image* before = processor.GetImage(ImageType::Anisotropy);

    processor.GenerateAnisotropyMap(3, 0);

    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, "To generate an anisotropy map, you need to load a flow map.");
    EXPECT_EQ(told[0].second, "No flow map");
    EXPECT_EQ(processor.GetImage(ImageType::Anisotropy), before);
    EXPECT_FALSE(processor.IsLoaded(ImageType::Anisotropy));
    ASSERT_EQ(processor.AnisotropyBuffer().size(), 4u);
    EXPECT_EQ(processor.AnisotropyBuffer()[3].y, 2);
    // The check for a flow map has to come before the first progress line is logged.
    EXPECT_TRUE(recorder.lines.empty());
}
