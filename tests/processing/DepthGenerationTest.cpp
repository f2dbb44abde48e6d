/*
 * Checks depth generation from normals on grids small enough to work out by hand, both stage by
 * stage and as a complete run. Relaxation nudges neighbouring pixels toward the height difference
 * their normal asks for, coarsest level first; each level is expanded to start the next finer one,
 * and level 0 is finally scaled to grey in the Depth image and the NormalDepth alpha. Tests set
 * exact normals through the fixture first, because that creates the depth levels they then read or
 * overwrite, and it also clears the recorded log.
 */
#include "ImageProcessor.h"
#include "ProcessorFixture.h"
#include "ProcessorTest.h"
#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace
{
// All three have unit length. A target is the wanted difference, right or lower neighbour minus
// pixel, taken straight from the component without dividing by z: TiltedRight asks for -0.6, not
// -0.6 / 0.8 = -0.75.
const Vector3D Flat(0, 0, 1);
const Vector3D TiltedRight(0.6f, 0, 0.8f); // horizontal target -0.6
const Vector3D TiltedUp(0, 0.6f, 0.8f);    // vertical target 0.6

class DepthGenerationTest : public ProcessorTest
{
protected:
    // Working size from a Normal image, level 0 of the pyramid exactly f, coarser levels
    // averaged from it; depth levels zero.
    void SetNormals(int w, int h, const std::function<Vector3D(int, int)>& f)
    {
        // The stored image is there to give the working size; its colours are replaced in the
        // buffers below.
        processor.StoreImage(ImageType::Normal, MakeImage(w, h,
                                                          [&](int x, int y)
                                                          {
                                                              Colour c;
                                                              c.SetFromNormal(f(x, y));
                                                              return c;
                                                          }));
        processor.InitialiseArrays();
        // Writes the normals directly, past the colour encoding, so that tests can rely on exact
        // components and can plant a NaN. This has to come before the mips, which are averaged
        // from level 0.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                processor.NormalLevel(0)[x + y * w] = f(x, y);
        processor.CalculateNormalMips();
        // Drops what the setup logged, so that tests can compare the complete list of lines.
        recorder.lines.clear();
    }

    // Alpha 0 masks a pixel out of the depth image. Use the same size as the normals so that both
    // images agree on the working size.
    void SetDiffuseAlpha(int w, int h, const std::function<float(int, int)>& alpha)
    {
        processor.StoreImage(
            ImageType::Diffuse,
            MakeImage(w, h, [&](int x, int y) { return Colour(1, 1, 1, alpha(x, y)); }));
    }

    // The row stride is the width of that level, not of the image: with 4 x 4 normals, (1, 1) is
    // index 5 at level 0 but index 3 at level 1.
    float& DepthAt(int level, int x, int y)
    {
        return processor.DepthLevel(level)[x + y * processor.LevelWidth(level)];
    }
    Colour Pixel(ImageType t, int x, int y) { return processor.GetImage(t)->GetPixel(x, y); }
};

// A bump: normals tilted away from the centre, so the depth field has real spread.
Vector3D Bump(int x, int y, int w, int h)
{
    // The slope grows with the distance from the centre: at 8 x 8, pixel (0, 0) gives (-0.5, 0.5,
    // 1) before normalising and pixel (4, 4) is flat.
    Vector3D n((x - w / 2.0f) / w, (h / 2.0f - y) / h, 1);
    n.Normalise();
    return n;
}
} // namespace

TEST_F(DepthGenerationTest, RefusesWithoutNormalMapAndChangesNothing)
{
    // Kept as a pointer to show that the refusal leaves the very same image object in place, not
    // merely an equal one.
    const Image* depthBefore = processor.GetImage(ImageType::Depth);
    processor.GenerateDepthMapFromNormals(100, false, 0.2f);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first,
              "To generate a depth map, you must have generated or loaded a normal map.");
    EXPECT_EQ(messages[0].second, "No normal map");
    EXPECT_TRUE(recorder.lines.empty());
    EXPECT_EQ(processor.GetImage(ImageType::Depth), depthBefore);
    EXPECT_FALSE(processor.IsLoaded(ImageType::Depth));
    EXPECT_FALSE(processor.IsLoaded(ImageType::NormalDepth));
    EXPECT_EQ(processor.DepthLevelCount(), 0);
}

// Steps count from 0 and those divisible by 50 are logged, so 120 steps give 0, 50 and 100, while
// 50 steps end at 49 and give only 0. Expansion follows each level but the last.
TEST_F(DepthGenerationTest, LogsLevelsCoarseToFineWithStepLinesEveryFifty)
{
    const struct
    {
        const char* name;
        int width, height, steps;
        std::vector<std::string> lines;
    } cases[] = {
        {"odd size: one level, no expansion",
         5,
         3,
         120,
         {"Generating depth map from normals...", "Refining depth mip 0...",
          "Finished refine step 0 of 120.", "Finished refine step 50 of 120.",
          "Finished refine step 100 of 120.", "Depth refinement completed.",
          "Depth map completed."}},
        {"4 x 4: levels 2 to 0",
         4,
         4,
         50,
         {"Generating depth map from normals...", "Refining depth mip 2...",
          "Finished refine step 0 of 50.", "Depth refinement completed.", "Expanding depth mip...",
          "Depth mip expansion finished.", "Refining depth mip 1...",
          "Finished refine step 0 of 50.", "Depth refinement completed.", "Expanding depth mip...",
          "Depth mip expansion finished.", "Refining depth mip 0...",
          "Finished refine step 0 of 50.", "Depth refinement completed.", "Depth map completed."}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetNormals(c.width, c.height, [&](int x, int y) { return Bump(x, y, c.width, c.height); });
        processor.GenerateDepthMapFromNormals(c.steps, false, 0.2f);
        EXPECT_EQ(recorder.lines, c.lines);
    }
}

TEST_F(DepthGenerationTest, OneStepMovesTheTiltedPixelAndItsWrappedNeighbour)
{
    // From a zero field, one step moves a pixel and its neighbour a quarter of the target
    // apart; every other pixel stays 0. 5 x 3 has one level.
    const struct
    {
        const char* name;
        int x, y;
        Vector3D normal;
        // Pixels expected to change, with their new depth; those not listed must stay 0.
        std::vector<std::pair<std::pair<int, int>, float>> moved;
    } cases[] = {
        {"flat normal: targets 0", 2, 1, Flat, {}},
        {"tilted right: pixel up, right neighbour down",
         2,
         1,
         TiltedRight,
         {{{2, 1}, 0.15f}, {{3, 1}, -0.15f}}},
        {"last column ties to the first", 4, 1, TiltedRight, {{{4, 1}, 0.15f}, {{0, 1}, -0.15f}}},
        {"tilted up: lower neighbour up", 1, 0, TiltedUp, {{{1, 0}, -0.15f}, {{1, 1}, 0.15f}}},
        {"last row ties to the first", 3, 2, TiltedUp, {{{3, 2}, -0.15f}, {{3, 0}, 0.15f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // With a single tilted pixel there is a single non-zero target, so whatever moves comes
        // from that one constraint. For the target -0.6 the pixel rises by 0.15 and its right
        // neighbour falls by 0.15, which closes half the gap in one step.
        SetNormals(5, 3, [&](int x, int y) { return x == c.x && y == c.y ? c.normal : Flat; });
        processor.RefineDepthFromNormal(1, 0, nullptr, false);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
            {
                float expected = 0;
                for (const auto& m : c.moved)
                    if (m.first == std::make_pair(x, y))
                        expected = m.second;
                EXPECT_NEAR(DepthAt(0, x, y), expected, 1e-6f) << x << "," << y;
            }
    }
}

TEST_F(DepthGenerationTest, EdgesCutOnlyMarkedConstraintsAtFullResolutionWhenRespected)
{
    // 4 x 4 has levels 4 x 4, 2 x 2 and 1 x 1; the tilted pixel is (1, 1) of the level.
    const struct
    {
        const char* name;
        int level;
        bool respect;
        std::uint8_t right, lower;
        Vector3D normal;
        bool cut;
    } cases[] = {
        {"right flag 1 cuts the horizontal constraint", 0, true, 1, 0, TiltedRight, true},
        {"right flag 2 is no cut", 0, true, 2, 0, TiltedRight, false},
        {"right flag leaves the vertical constraint", 0, true, 1, 0, TiltedUp, false},
        {"any non-zero lower flag cuts the vertical constraint", 0, true, 0, 2, TiltedUp, true},
        {"lower flag leaves the horizontal constraint", 0, true, 0, 1, TiltedRight, false},
        {"edges ignored without the flag", 0, false, 1, 1, TiltedRight, false},
        {"edges ignored at coarser levels", 1, true, 1, 1, TiltedRight, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetNormals(4, 4, [](int, int) { return Flat; });
        // Set after the mips were made, so the tilt exists at this level alone and is not averaged
        // into others.
        processor.NormalLevel(c.level)[1 + 1 * processor.LevelWidth(c.level)] = c.normal;
        // At level 0 only (1, 1) is marked; at level 1 every full-resolution pixel is.
        std::vector<std::uint8_t> right(16, c.level ? c.right : 0),
            lower(16, c.level ? c.lower : 0);
        right[1 + 1 * 4] = c.right;
        lower[1 + 1 * 4] = c.lower;
        // The flags have the full-resolution size even when level 1 is refined. The coarser row
        // marks all 16 pixels, so a level that wrongly looked at them would be cut whichever index
        // it used.
        const EdgeFlags edges{4, 4, right.data(), lower.data()};
        processor.RefineDepthFromNormal(1, c.level, &edges, c.respect);

        const bool horizontal = c.normal.x != 0;
        const int w = processor.LevelWidth(c.level), h = processor.LevelHeight(c.level);
        // The neighbour wraps at the size of the level: from column 1 it is 2 % 4 = 2 at level 0
        // but 2 % 2 = 0 at level 1.
        const int nx = horizontal ? 2 % w : 1, ny = horizontal ? 1 : 2 % h;
        // Sign follows the target: -0.6 lifts the pixel on the horizontal constraint, +0.6 lowers
        // it on the vertical one, and the neighbour moves by the opposite amount.
        const float moved = c.cut ? 0 : (horizontal ? 0.15f : -0.15f);
        EXPECT_NEAR(DepthAt(c.level, 1, 1), moved, 1e-6f);
        EXPECT_NEAR(DepthAt(c.level, nx, ny), -moved, 1e-6f);
    }
}

TEST_F(DepthGenerationTest, ZeroStepsLeaveTheLevelAsItWas)
{
    SetNormals(5, 3, [](int, int) { return TiltedRight; });
    // A lone 3 would be pulled toward its neighbours by even one step, and a reset of the level
    // would erase it.
    DepthAt(0, 2, 1) = 3;
    processor.RefineDepthFromNormal(0, 0, nullptr, false);
    EXPECT_EQ(DepthAt(0, 2, 1), 3);
    EXPECT_EQ(DepthAt(0, 0, 0), 0);
    EXPECT_FALSE(recorder.Has("Finished refine step"));
}

TEST_F(DepthGenerationTest, InflationDoublesTheCoarseLevelScaledByEmphasis)
{
    SetNormals(4, 4, [](int, int) { return Flat; });
    // The 9s must vanish entirely, which shows that expansion overwrites the finer level and does
    // not add to it.
    std::fill(processor.DepthLevel(0).begin(), processor.DepthLevel(0).end(), 9.0f);
    processor.DepthLevel(1) = {1, 2, 3, 4};
    // Each coarse value fills a 2 x 2 block after scaling: 1 becomes 0.5 in the top left block and
    // 4 becomes 2 in the bottom right.
    processor.InflateDepthMip(1, 0.5f);
    const float expected[4][4] = {
        {0.5f, 0.5f, 1, 1}, {0.5f, 0.5f, 1, 1}, {1.5f, 1.5f, 2, 2}, {1.5f, 1.5f, 2, 2}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(DepthAt(0, x, y), expected[y][x]) << x << "," << y;

    recorder.lines.clear();
    // Level 0 has no finer level to fill: the call logs its opening line, then stops without the
    // finishing line and leaves the depth alone.
    processor.InflateDepthMip(0, 0.5f);
    EXPECT_EQ(recorder.lines, std::vector<std::string>{"Expanding depth mip..."});
    EXPECT_EQ(DepthAt(0, 3, 3), 2);
}

TEST_F(DepthGenerationTest, UniformSlopePullsAgainstItselfAcrossTheWrapToMidGrey)
{
    // Every pixel gives up what its left neighbour hands it: no ramp, depth stays 0 and
    // the depth range is 0, which must not divide into NaN.
    SetNormals(6, 4, [](int, int) { return TiltedRight; });
    processor.GenerateDepthMapFromNormals(120, false, 1);
    // Each pixel gains 0.15 from its own constraint and loses 0.15 to its left neighbour's, so the
    // changes cancel exactly and no tolerance is needed.
    for (float d : processor.DepthLevel(0))
        EXPECT_EQ(d, 0);
    EXPECT_EQ(processor.GetDepthRange(), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const Colour c = Pixel(ImageType::Depth, x, y);
            // Half grey is 0.5 * 255 = 127.5, cut down to 127.
            EXPECT_FLOAT_EQ(c.r, 127 / 255.0f);
            EXPECT_FLOAT_EQ(c.g, 127 / 255.0f);
            EXPECT_FLOAT_EQ(Pixel(ImageType::NormalDepth, x, y).a, 127 / 255.0f);
        }
}

TEST_F(DepthGenerationTest, NaNNormalActsAsFlat)
{
    // Tilts alternate like a chessboard around the odd pixel, so the depth has spread and a NaN
    // that got into one constraint would reach the neighbours within a few steps. The lambda
    // copies odd because the parameter is gone once field returns.
    auto field = [](Vector3D odd)
    {
        return [odd](int x, int y)
        {
            if (x == 2 && y == 1)
                return odd;
            return (x + y) % 2 ? TiltedRight : TiltedUp;
        };
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A size of 5 x 3 has one level, so the NaN is not averaged into coarser normals and the two
    // runs differ in that one pixel alone.
    SetNormals(5, 3, field(Vector3D(nan, nan, nan)));
    processor.GenerateDepthMapFromNormals(120, false, 0.2f);
    // Copied, because the second run overwrites the level.
    const std::vector<float> withNaN = processor.DepthLevel(0);
    SetNormals(5, 3, field(Flat));
    processor.GenerateDepthMapFromNormals(120, false, 0.2f);
    for (float d : withNaN)
        EXPECT_TRUE(std::isfinite(d));
    // Bitwise equality means the NaN pixel is treated as exactly flat, not just kept finite.
    EXPECT_EQ(0, std::memcmp(withNaN.data(), processor.DepthLevel(0).data(),
                             withNaN.size() * sizeof(float)));
    EXPECT_TRUE(std::isfinite(processor.GetDepthRange()));
    EXPECT_GT(processor.GetDepthRange(), 0);
}

TEST_F(DepthGenerationTest, GenerationStartsFromZeroWhateverTheLevelsHeld)
{
    // Relaxation keeps a level's mean, so a stale coarsest level would offset the result.
    SetNormals(8, 8, [](int x, int y) { return Bump(x, y, 8, 8); });
    processor.GenerateDepthMapFromNormals(60, false, 0.5f);
    const std::vector<float> fresh = processor.DepthLevel(0);
    // Without the reset, the 7 in the 1 x 1 level would be halved by each of the three expansions
    // and shift level 0 by 7 * 0.125 = 0.875. The finer levels are overwritten by expansion in
    // either case.
    for (int level = 0; level < processor.DepthLevelCount(); ++level)
        std::fill(processor.DepthLevel(level).begin(), processor.DepthLevel(level).end(), 7.0f);
    processor.GenerateDepthMapFromNormals(60, false, 0.5f);
    EXPECT_EQ(
        0, std::memcmp(fresh.data(), processor.DepthLevel(0).data(), fresh.size() * sizeof(float)));
}

// The range is seeded from pixel (0, 0) before masking is looked at, then widened by opaque pixels
// only. So a masked 100 in the middle leaves the range at 0 to 8, while a masked -50 in the corner
// stretches it to -50 to 8.
TEST_F(DepthGenerationTest, TransparentPixelIsBlackAndOutsideTheRangeUnlessItSeedsIt)
{
    // Depth x + 3y on 3 x 3, with one transparent pixel holding an outlier.
    const struct
    {
        const char* name;
        int x, y;
        float outlier, minimum, maximum;
    } cases[] = {
        {"inner pixel left out", 1, 1, 100, 0, 8},
        {"pixel (0, 0) still seeds the minimum", 0, 0, -50, -50, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetNormals(3, 3, [](int, int) { return Flat; });
        SetDiffuseAlpha(3, 3, [&](int x, int y) { return x == c.x && y == c.y ? 0.0f : 1.0f; });
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                DepthAt(0, x, y) = static_cast<float>(x + 3 * y);
        // Replaces the ramp value after the fill, as the loop would otherwise overwrite it.
        DepthAt(0, c.x, c.y) = c.outlier;
        processor.PopulateDepthMapFromArray();

        EXPECT_EQ(processor.GetDepthMin(), c.minimum);
        EXPECT_EQ(processor.GetDepthMax(), c.maximum);
        EXPECT_EQ(processor.GetDepthRange(), c.maximum - c.minimum);
        ASSERT_TRUE(processor.IsLoaded(ImageType::Depth));
        const Colour masked = Pixel(ImageType::Depth, c.x, c.y);
        EXPECT_EQ(masked.r, 0);
        // Masked means opaque black: the transparency of the diffuse is not passed on to the depth
        // image.
        EXPECT_EQ(masked.a, 1);
        // Grey is cut down to a whole level, not rounded: depth 5 in 0 to 8 is 159.375 and gives
        // 159, and in -50 to 8 it is 55 / 58 * 255, about 241.8, and gives 241.
        const float g = (5 - c.minimum) / (c.maximum - c.minimum);
        EXPECT_FLOAT_EQ(Pixel(ImageType::Depth, 2, 1).r, static_cast<int>(g * 255) / 255.0f);
        EXPECT_FLOAT_EQ(Pixel(ImageType::Depth, 2, 2).r, 1);
        // The level itself stays unnormalised.
        EXPECT_EQ(DepthAt(0, 2, 1), 5);
    }
}

TEST_F(DepthGenerationTest, NormalDepthIsTheNormalMapWithDepthGreyInAlpha)
{
    SetNormals(8, 8, [](int x, int y) { return Bump(x, y, 8, 8); });
    // One transparent pixel away from (0, 0), so it has no say in the range and must come out
    // black.
    SetDiffuseAlpha(8, 8, [](int x, int y) { return x == 5 && y == 2 ? 0.0f : 1.0f; });
    processor.GenerateDepthMapFromNormals(100, false, 0.2f);
    ASSERT_TRUE(processor.IsLoaded(ImageType::Depth));
    ASSERT_TRUE(processor.IsLoaded(ImageType::NormalDepth));
    bool spread = false;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const Colour n = Pixel(ImageType::Normal, x, y);
            const Colour d = Pixel(ImageType::Depth, x, y);
            const Colour nd = Pixel(ImageType::NormalDepth, x, y);
            EXPECT_EQ(nd.r, n.r);
            EXPECT_EQ(nd.g, n.g);
            EXPECT_EQ(nd.b, n.b);
            EXPECT_EQ(nd.a, d.r);
            // Requires at least one middling grey, as the alpha comparison would prove little on
            // an image of pure black and white.
            spread = spread || (d.r > 0.2f && d.r < 0.8f);
        }
    EXPECT_TRUE(spread);
    EXPECT_EQ(Pixel(ImageType::NormalDepth, 5, 2).a, 0);
}

// Coordinates scale by size minus one and are cut down to a pixel, and the depth read there is
// divided by 10. At 4 x 4, (0, 0.7) gives row 2.1, so pixel (0, 2), which holds 20 and returns 2.
TEST_F(DepthGenerationTest, GetDepthAtTruncatesTowardTheTopLeftPixel)
{
    EXPECT_EQ(processor.GetDepthAt(0.5f, 0.5f), 0); // no buffers yet
    SetNormals(4, 4, [](int, int) { return Flat; });
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            DepthAt(0, x, y) = static_cast<float>(x + 10 * y);
    const struct
    {
        float u, v, expected;
    } cases[] = {
        {1, 1, 3.3f},       // (3, 3)
        {0.5f, 0.5f, 1.1f}, // (1, 1)
        {0, 0.7f, 2.0f},    // (0, 2)
        {-0.5f, 0.5f, 0},   // left of the image
        {2, 0, 0},          // right of it
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(processor.GetDepthAt(c.u, c.v), c.expected) << c.u << "," << c.v;

    // A larger Normal map widens the working size before new buffers are made: the old
    // level no longer lines up (or reaches far enough), so nothing is read from it.
    processor.StoreImage(ImageType::Normal, MakeImage(8, 8, [](int, int) { return Colour(); }));
    // Changes the working size to 8 x 8 while the depth level still holds 16 values. Index 3 + 1 *
    // 8 = 11 would lie inside it but belong to the old pixel (3, 2), so a bounds check on the
    // index alone would return 2.3; (7, 7) would be index 63.
    processor.ComputeBestDimensions();
    EXPECT_EQ(processor.GetDepthAt(0.5f, 1.5f / 7), 0); // (3, 1), read as index 11 before
    EXPECT_EQ(processor.GetDepthAt(1, 1), 0);           // (7, 7), past the end
}
