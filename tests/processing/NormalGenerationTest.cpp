/*
 * Feeds GenerateNormals tiny profiles, mostly of constant brightness, and compares the outcome
 * with normals worked out by hand. Results are read in two places: the float vectors in the finest
 * pyramid level and the byte pixels of the normal and opacity images. Expected values start from
 * brightness truncated to bytes, because that is what the generator sees. The last tests check the
 * order of the log lines, the averaging of mip levels and the checks on which profiles are
 * present.
 */
#include "ImageProcessor.h"
#include "ProcessorFixture.h"
#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class NormalGenerationTest : public ::testing::Test
{
protected:
    NormalGenerationTest() : processor(nullptr, TestResourcePath(), &log)
    {
        log.window = &recorder;
        LoadBlanks(processor);
    }

    // Fills the four side profiles with constant brightness, so every pixel should get the same
    // normal. Calling it again replaces the images, which lets a test run several cases on one
    // processor.
    void Profiles(int w, int h, float left, float right, float top, float bottom)
    {
        processor.StoreImage(ImageType::Left, MakeProfile(w, h, [=](int, int) { return left; }));
        processor.StoreImage(ImageType::Right, MakeProfile(w, h, [=](int, int) { return right; }));
        processor.StoreImage(ImageType::Top, MakeProfile(w, h, [=](int, int) { return top; }));
        processor.StoreImage(ImageType::Bottom,
                             MakeProfile(w, h, [=](int, int) { return bottom; }));
    }

    Vector3D NormalAt(int x, int y)
    {
        // Rows are stored one after another. This is valid only after the arrays have been made,
        // and the coordinates are not checked.
        return processor.NormalLevel(0)[x + y * processor.GetWidth()];
    }
    Colour Pixel(ImageType t, int x, int y) { return processor.GetImage(t)->GetPixel(x, y); }

    RecordingLog recorder;
    LogOutput log;
    ImageProcessor processor;
};

void ExpectNear(const Vector3D& v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}
} // namespace

TEST_F(NormalGenerationTest, BalancedProfilesGiveFlatNormal)
{
    Profiles(4, 4, 0.5f, 0.5f, 0.5f, 0.5f);
    processor.GenerateNormals(1, 0, 0, false, false);
    ExpectNear(NormalAt(1, 2), 0, 0, 1);
    // A component of 0 maps to 0.5, and 0.5 * 255 = 127.5 is cut to 127. The z of 1 maps to 255.
    Colour c = Pixel(ImageType::Normal, 1, 2);
    EXPECT_FLOAT_EQ(c.r, 127 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 1);
}

TEST_F(NormalGenerationTest, FullSideLightGivesHorizontalNormal)
{
    // The horizontal slope is right minus left, here 1 - 0. That uses up the whole unit length, so
    // nothing is left for z.
    Profiles(4, 4, 0, 1, 0.5f, 0.5f);
    processor.GenerateNormals(1, 0, 0, false, false);
    ExpectNear(NormalAt(0, 0), 1, 0, 0);
    EXPECT_FLOAT_EQ(Pixel(ImageType::Normal, 0, 0).r, 1);
}

TEST_F(NormalGenerationTest, SingleProfilesStandInForTheirOpposites)
{
    const float l = 0.3f, t = 0.6f;
    processor.StoreImage(ImageType::Left, MakeProfile(4, 4, [=](int, int) { return l; }));
    processor.StoreImage(ImageType::Top, MakeProfile(4, 4, [=](int, int) { return t; }));
    processor.GenerateNormals(1, 0, 0, false, false);
    // Stored brightness is quantised to bytes before use.
    const float lq = static_cast<int>(l * 255) / 255.0f, tq = static_cast<int>(t * 255) / 255.0f;
    // A missing side is taken as one minus its opposite, so x is (1 - l) - l and y is t - (1 - t).
    // With the stored values that gives about 0.404 and 0.2.
    const float x = 1 - 2 * lq, y = 2 * tq - 1;
    // Without a front profile, z is what remains of the unit length, scaled by 0.6 before
    // normalising.
    Vector3D expected(x, y, std::sqrt(1 - x * x - y * y) * 0.6f);
    expected.Normalise();
    ExpectNear(NormalAt(2, 2), expected.x, expected.y, expected.z);
}

TEST_F(NormalGenerationTest, TransparentDiffuseStaysFlatAndTransparentEvenWhenTilted)
{
    // These profiles give clear slopes on both axes, so a flat result can only come from the mask.
    Profiles(4, 4, 0.1f, 0.9f, 0.2f, 0.7f);
    processor.StoreImage(ImageType::Diffuse,
                         MakeImage(4, 4,
                                   [](int x, int y)
                                   { return Colour(1, 1, 1, x == 1 && y == 1 ? 0.0f : 1.0f); }));
    // The flat fix and a 30 degree tilt are both on, and neither may move the transparent pixel.
    processor.GenerateNormals(1, 45, 30, true, false);
    ExpectNear(NormalAt(1, 1), 0, 0, 1);
    Colour c = Pixel(ImageType::Normal, 1, 1);
    EXPECT_FLOAT_EQ(c.r, 127 / 255.0f);
    EXPECT_FLOAT_EQ(c.g, 127 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 1);
    // The opacity image carries the diffuse alpha: 0 at the masked pixel and 1 at its neighbour.
    EXPECT_EQ(Pixel(ImageType::NormalOpacity, 1, 1).a, 0);
    EXPECT_EQ(Pixel(ImageType::NormalOpacity, 2, 1).a, 1);
}

TEST_F(NormalGenerationTest, TiltTurnsFlatNormalTowardDirection)
{
    struct
    {
        // Direction is in degrees, with 0 toward +x and 90 toward +y, and amount is the angle away
        // from z. Direction 0 with amount 30 gives (sin 30, 0, cos 30) = (0.5, 0, 0.866).
        float direction, amount, x, y, z;
    } cases[] = {
        {0, 30, 0.5f, 0, 0.8660254f},
        {90, 30, 0, 0.5f, 0.8660254f},
        {180, 45, -0.7071068f, 0, 0.7071068f},
    };
    for (const auto& c : cases)
    {
        Profiles(2, 2, 0.5f, 0.5f, 0.5f, 0.5f);
        processor.GenerateNormals(1, c.direction, c.amount, false, false);
        SCOPED_TRACE(c.direction);
        ExpectNear(NormalAt(0, 0), c.x, c.y, c.z, 1e-4f);
    }
    // Reads the image left by the last case. The tolerance is a little over one byte step, about
    // 0.004.
    EXPECT_NEAR(Pixel(ImageType::Normal, 0, 0).r, 0.1464f, 0.005f); // (1 - 0.707) / 2 for 180
}

TEST_F(NormalGenerationTest, FrontProfileReplacesZAndDisablesFlatFix)
{
    // The slope is 0.2 and the front value is 0.2, so the normal lies halfway between x and z. The
    // flat fix is requested, but if it applied, x would rise to about 0.67 before normalising.
    Profiles(2, 2, 0.4f, 0.6f, 0.5f, 0.5f);
    processor.StoreImage(ImageType::Front, MakeProfile(2, 2, [](int, int) { return 0.2f; }));
    processor.GenerateNormals(1, 0, 0, true, false);
    const float x = (153 - 102) / 255.0f, z = 51 / 255.0f; // quantised 0.6 - 0.4 and 0.2
    Vector3D expected(x, 0, z);
    expected.Normalise();
    ExpectNear(NormalAt(0, 0), expected.x, expected.y, expected.z);
}

TEST_F(NormalGenerationTest, FlatFixScalesLargestSlopeTowardPointNine)
{
    // Slopes of 0.2 on one axis: the fix scales by t * F + (1 - t) with t = 0.666.
    processor.StoreImage(ImageType::Left,
                         MakeProfile(2, 2, [](int x, int) { return x ? 0.4f : 0.5f; }));
    processor.StoreImage(ImageType::Right,
                         MakeProfile(2, 2, [](int x, int) { return x ? 0.6f : 0.5f; }));
    processor.StoreImage(ImageType::Top, MakeProfile(2, 2, [](int, int) { return 0.5f; }));
    processor.StoreImage(ImageType::Bottom, MakeProfile(2, 2, [](int, int) { return 0.5f; }));
    processor.GenerateNormals(1, 0, 0, true, false);
    const float m = (153 - 102) / 255.0f;
    // With m = 0.2 the factor F is 4.5, so s is 2.997 + 0.334 = 3.331 and x becomes about 0.666,
    // short of the full 0.9.
    const float s = 0.666f * (0.9f / m) + (1 - 0.666f);
    const float x = m * s;
    Vector3D expected(x, 0, std::sqrt(1 - x * x) * 0.6f);
    expected.Normalise();
    ExpectNear(NormalAt(1, 0), expected.x, expected.y, expected.z);
    EXPECT_TRUE(recorder.Has("Maximum flat magnitude is 0.2"));
}

// The largest slope is 0, so the factor 0.9 / 0 is infinite, and infinity times a slope of 0 would
// be NaN. A NaN fails every near comparison, so checking all levels shows that none got through.
TEST_F(NormalGenerationTest, IdenticalOppositeProfilesWithFlatFixStayFlatNotNaN)
{
    Profiles(4, 4, 0.5f, 0.5f, 0.5f, 0.5f);
    processor.GenerateNormals(1, 0, 0, true, false);
    for (int level = 0; level < processor.GetMipCount(); ++level)
        for (const Vector3D& n : processor.NormalLevel(level))
            ExpectNear(n, 0, 0, 1);
    EXPECT_FLOAT_EQ(Pixel(ImageType::Normal, 3, 3).b, 1);
    // The infinite factor still appears in the log even though it must not reach the normals.
    EXPECT_TRUE(recorder.Has("Multiplying flat magnitude by inf"));
}

TEST_F(NormalGenerationTest, FlipYInvertsGreenInImagesOnly)
{
    processor.StoreImage(ImageType::Left, MakeProfile(2, 2, [](int, int) { return 0.5f; }));
    processor.StoreImage(ImageType::Right, MakeProfile(2, 2, [](int, int) { return 0.5f; }));
    processor.StoreImage(ImageType::Top, MakeProfile(2, 2, [](int, int) { return 0.7f; }));
    processor.StoreImage(ImageType::Bottom, MakeProfile(2, 2, [](int, int) { return 0.3f; }));
    processor.GenerateNormals(1, 0, 0, false, false);
    const Vector3D up = NormalAt(0, 0);
    const float green = Pixel(ImageType::Normal, 0, 0).g;
    processor.GenerateNormals(1, 0, 0, false, true);
    // The tolerance is 0: flipping may change the image, but the stored vector must stay exactly
    // the same.
    ExpectNear(NormalAt(0, 0), up.x, up.y, up.z, 0);
    EXPECT_GT(up.y, 0);
    // Both greens are cut down to bytes, so together they can fall a step short of 1.
    EXPECT_NEAR(Pixel(ImageType::Normal, 0, 0).g, 1 - green, 1.5f / 255);
}

TEST_F(NormalGenerationTest, LogsEveryStageInOrder)
{
    // A 256x256 image has nine levels, so eight new ones are reported below the full-size level.
    Profiles(256, 256, 0.4f, 0.6f, 0.5f, 0.5f);
    processor.GenerateNormals(1, 0, 0, true, false);
    const std::vector<std::string> expected = {
        "Generating normals from lighting profiles...",
        "Maximum flat magnitude is 0.2",
        "Multiplying flat magnitude by 4.5",
        "Calculating normal mips for resolution: 256x256",
        "New mip levels generated: 8",
        "Creating normal map from normal array...",
        "Normal map created.",
        "Normal map calculations completed.",
    };
    ASSERT_EQ(recorder.lines.size(), expected.size());
    // Each line is matched by its start only, so extra text after the expected words is accepted.
    // The count checked above rules out extra lines.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(recorder.lines[i].rfind(expected[i], 0), 0u) << recorder.lines[i];
}

TEST_F(NormalGenerationTest, OddSizeLogsNoMipLine)
{
    // An odd size cannot be halved, so the full-size level is the only one and no new levels are
    // reported.
    Profiles(255, 255, 0.4f, 0.6f, 0.5f, 0.5f);
    processor.GenerateNormals(1, 0, 0, true, false);
    EXPECT_TRUE(recorder.Has("Calculating normal mips for resolution: 255x255"));
    EXPECT_FALSE(recorder.Has("New mip levels generated"));
}

TEST_F(NormalGenerationTest, MipLevelsAverageTheirChildren)
{
    // The left half faces +x and the right half -x. The border falls between two 2x2 blocks, so
    // each pixel of the 2x1 level averages four equal normals and must keep their direction.
    processor.StoreImage(ImageType::Left,
                         MakeProfile(4, 2, [](int x, int) { return x < 2 ? 0.0f : 1.0f; }));
    processor.StoreImage(ImageType::Right,
                         MakeProfile(4, 2, [](int x, int) { return x < 2 ? 1.0f : 0.0f; }));
    processor.StoreImage(ImageType::Top, MakeProfile(4, 2, [](int, int) { return 0.5f; }));
    processor.StoreImage(ImageType::Bottom, MakeProfile(4, 2, [](int, int) { return 0.5f; }));
    processor.GenerateNormals(1, 0, 0, false, false);
    ASSERT_EQ(processor.GetMipCount(), 2);
    ExpectNear(processor.NormalLevel(1)[0], 1, 0, 0);
    ExpectNear(processor.NormalLevel(1)[1], -1, 0, 0);
}

// One profile is not enough, but one from each axis is: Right for horizontal and Bottom for
// vertical. The front profile takes part in the size check too, and a different height alone makes
// it fail.
TEST_F(NormalGenerationTest, ProfileChecks)
{
    EXPECT_FALSE(processor.SufficientLightingProfiles());
    processor.StoreImage(ImageType::Right, MakeProfile(8, 8, [](int, int) { return 0.5f; }));
    EXPECT_FALSE(processor.SufficientLightingProfiles());
    processor.StoreImage(ImageType::Bottom, MakeProfile(8, 8, [](int, int) { return 0.5f; }));
    EXPECT_TRUE(processor.SufficientLightingProfiles());
    EXPECT_TRUE(processor.DoLightingProfilesMatch());
    processor.StoreImage(ImageType::Front, MakeProfile(8, 4, [](int, int) { return 0.5f; }));
    EXPECT_FALSE(processor.DoLightingProfilesMatch());
}
