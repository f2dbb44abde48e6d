/*
 * Checks ambient occlusion on small depth maps whose outcome can be worked out by hand. A test
 * stores a depth profile, sets up its levels, adds a diffuse map if transparency matters, runs the
 * generator and reads the red channel back. The cases cover normalisation of equal counts,
 * progress lines, sampling across opposite borders, masking by transparent pixels, and refusal
 * when no depth levels exist. Cases looped inside one test share a processor, so each one must
 * replace the inputs it depends on.
 */
#include "ImageProcessor.h"
#include "ProcessorFixture.h"
#include "ProcessorTest.h"
#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
class AOGenerationTest : public ProcessorTest
{
protected:
    // Stores a depth map of the given red values and gives the set its depth levels.
    void SetDepth(int w, int h, const std::function<float(int, int)>& red)
    {
        processor.StoreImage(ImageType::Depth, MakeProfile(w, h, red));
        processor.InitialiseArrays();
    }

    // Builds a white image whose alpha is 0 where the predicate holds and 1 elsewhere. Its size is
    // free, because a diffuse map that does not match the working size must not mask.
    void SetDiffuse(int w, int h, const std::function<bool(int, int)>& transparent)
    {
        processor.StoreImage(ImageType::Diffuse,
                             MakeImage(w, h,
                                       [&](int x, int y) {
                                           return Colour(1, 1, 1, transparent(x, y) ? 0.0f : 1.0f);
                                       }));
    }

    // The defaults sample up to five pixels away in each direction. Flatness stays at 0 throughout
    // these tests.
    void Generate(float coneGradient = 0.01f, int boxSize = 5, int stepSize = 1)
    {
        processor.GenerateAOFromDepth(coneGradient, boxSize, stepSize, 0);
    }

    float AO(int x, int y) const { return processor.GetImage(ImageType::AO)->GetPixel(x, y).r; }
};

const auto Flat = [](int, int) { return 0.5f; };
} // namespace

// Box 5 with step 1 covers 11 x 11 pixels less the centre, which gives 120; box 4 gives 9 x 9 - 1
// = 80. A count of 80 pulls the minimum down to itself, so the range is 0 and a plain division
// would yield NaN.
TEST_F(AOGenerationTest, EqualCountsGiveWhiteNotNaN)
{
    // Flat ground: every pixel has the same count, whether above the starting minimum
    // of 100 (the defaults: 120) or not (range 0).
    struct
    {
        const char* name;
        float coneGradient;
        int boxSize, stepSize;
    } cases[] = {
        {"DefaultsCount120", 0.01f, 5, 1},
        {"NegativeConeCountsNothing", -0.1f, 5, 1},
        {"BoxFourCounts80", 0.01f, 4, 1},
        {"StepNotDividingBox", 0.01f, 5, 2},
        {"BoxHundredWrapsManyTimes", 0.01f, 100, 1},
    };
    SetDepth(8, 8, Flat);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Generate(c.coneGradient, c.boxSize, c.stepSize);
        ASSERT_TRUE(processor.IsLoaded(ImageType::AO));
        const Image& ao = *processor.GetImage(ImageType::AO);
        ASSERT_EQ(ao.Width(), 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const Colour p = ao.GetPixel(x, y);
                // Exact comparison works because a full byte reads back as exactly 1, and a NaN
                // would fail it too.
                ASSERT_TRUE(p.r == 1 && p.g == 1 && p.b == 1 && p.a == 1) << x << "," << y;
            }
    }
}

// Percentages are cut, not rounded: column 50 of 256 is 19.5% and logs 19, column 250 is 97.7% and
// logs 97.
TEST_F(AOGenerationTest, LogsProgressEveryFiftyColumns)
{
    SetDepth(256, 1, Flat);
    // Drops anything logged during set-up, since the whole list is compared below.
    recorder.lines.clear();
    Generate();
    const std::vector<std::string> expected = {
        "Generating AO map...",
        "Precalculations complete.",
        "0% finished.",
        "19% finished.",
        "39% finished.",
        "58% finished.",
        "78% finished.",
        "97% finished.",
        "Ambient occlusion map complete.",
    };
    EXPECT_EQ(recorder.lines, expected);
}

TEST_F(AOGenerationTest, OppositeBordersSeeEachOther)
{
    // A near ridge along one border darkens the far border, not the middle.
    struct
    {
        const char* name;
        bool ridgeIsColumn;
        int nearX, nearY; // across the seam from the ridge
    } cases[] = {
        {"LeftRidgeReachesRightBorder", true, 23, 12},
        {"TopRidgeReachesBottomBorder", false, 12, 23},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool column = c.ridgeIsColumn;
        SetDepth(24, 24, [column](int x, int y) { return (column ? x : y) == 0 ? 1.0f : 0.0f; });
        Generate();
        // The middle is 12 pixels from the ridge whichever way round, beyond the reach of 5, so it
        // stays white. The pixel at 23 is one step from the ridge across the seam.
        EXPECT_EQ(AO(12, 12), 1);
        EXPECT_LT(AO(c.nearX, c.nearY), AO(12, 12));
    }
}

TEST_F(AOGenerationTest, TransparentPixelCountsNoOpaqueSamples)
{
    // A lone transparent pixel on flat ground: its opaque surroundings are all nearer,
    // while its neighbour sees it as infinitely far. Only a diffuse map of the working
    // size masks.
    struct
    {
        const char* name;
        // One extra column is enough to switch the masking off.
        int diffuseWidth;
        bool masks;
    } cases[] = {
        {"DiffuseOfWorkingSize", 40, true},
        {"DiffuseOfAnotherSize", 41, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetDepth(40, 40, Flat);
        SetDiffuse(c.diffuseWidth, 40, [](int x, int y) { return x == 20 && y == 20; });
        Generate();
        EXPECT_EQ(AO(0, 0), 1);
        if (c.masks)
        {
            // None of its samples counts, so this pixel sets the minimum and becomes black.
            EXPECT_EQ(AO(20, 20), 0);
            // Strictly between black and white: one transparent sample changes the neighbour's
            // count but does not empty it.
            EXPECT_GT(AO(19, 20), 0);
            EXPECT_LT(AO(19, 20), 1);
        }
        else
        {
            EXPECT_EQ(AO(20, 20), 1);
            EXPECT_EQ(AO(19, 20), 1);
        }
    }
}

TEST_F(AOGenerationTest, TransparentRegionBrightensAwayFromOpaqueGround)
{
    // The transparent square spans 10 to 29 both ways. Row 20 is far enough from its top and
    // bottom that only the columns to the left matter: x = 10 reaches opaque columns 5 to 9, x =
    // 15 reaches none.
    SetDepth(40, 40, Flat);
    SetDiffuse(40, 40, [](int x, int y) { return x >= 10 && x < 30 && y >= 10 && y < 30; });
    Generate();
    // Along row 20 the opaque columns within reach go from five to none.
    for (int x = 10; x < 15; ++x)
        EXPECT_LE(AO(x, 20), AO(x + 1, 20)) << x;
    // The loop above would also accept a constant row, so this demands a real rise.
    EXPECT_LT(AO(10, 20), AO(15, 20));
    EXPECT_EQ(AO(20, 20), AO(0, 0));
    EXPECT_EQ(AO(20, 20), 1);
}

TEST_F(AOGenerationTest, WithoutDepthLevelsRefusesAndChangesNothing)
{
    processor.StoreImage(ImageType::Depth, MakeProfile(8, 8, Flat)); // no levels allocated
    // The pointer is kept to show that a refusal does not even replace the image object.
    const Image* before = processor.GetImage(ImageType::AO);
    Generate();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first,
              "To generate ambient occlusion, you must have generated or loaded a depth map.");
    EXPECT_EQ(messages[0].second, "No depth map");
    EXPECT_EQ(processor.GetImage(ImageType::AO), before);
    EXPECT_FALSE(processor.IsLoaded(ImageType::AO));
    EXPECT_TRUE(recorder.lines.empty());

    // Without a message handler the refusal has to work silently and still leave the map alone.
    processor.SetMessageBox(nullptr);
    Generate();
    EXPECT_EQ(processor.GetImage(ImageType::AO), before);
}
