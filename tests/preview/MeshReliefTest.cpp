// The mesh's relief from the depth map: tall enough to read at the default multiplier,
// and following the map's shape rather than single pixels of it.
#include "MeshDrawer.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
constexpr int points = 101;
constexpr float defaultMultiplier = 4; // the preview's and its control's start value

float At(const std::vector<float>& grid, int col, int row)
{
    return grid[static_cast<std::size_t>(col + row * points)];
}
} // namespace

TEST(MeshReliefTest, DefaultReliefStandsOutAndFollowsTheMapNotItsPixels)
{
    // A dome of depth: at the default it stands at least a tenth of the sprite's height
    // (two units) out of it.
    const auto dome = MakeImage(200, 200,
                                [](int x, int y)
                                {
                                    const float dx = (x - 99.5f) / 100, dy = (y - 99.5f) / 100;
                                    const float d = std::max(0.0f, 1 - dx * dx - dy * dy);
                                    return Colour(d, d, d, 1);
                                });
    const std::vector<float> relief = MeshDrawer::Relief(*dome, TextureWindow(), defaultMultiplier);
    EXPECT_GE(At(relief, 50, 50), 0.2f);
    EXPECT_LT(At(relief, 0, 0), At(relief, 50, 50) / 10);

    // A lone bright pixel right under a grid point, as an outline's stray pixel is: the
    // point takes its cell's mean, no spike.
    const auto speck =
        MakeImage(1001, 1001,
                  [](int x, int y)
                  { return x == 500 && y == 500 ? Colour(1, 1, 1, 1) : Colour(0, 0, 0, 1); });
    const std::vector<float> flat = MeshDrawer::Relief(*speck, TextureWindow(), 20);
    EXPECT_LT(At(flat, 50, 50), 20 * MeshDrawer::ReliefScale / 20);

    // A ramp stays a ramp: the means of a straight slope lie on it.
    const auto ramp = MakeImage(501, 50,
                                [](int x, int)
                                {
                                    const float d = x / 500.0f;
                                    return Colour(d, d, d, 1);
                                });
    const std::vector<float> slope = MeshDrawer::Relief(*ramp, TextureWindow(), 1);
    for (int col = 5; col < points - 5; col += 10)
        EXPECT_NEAR(At(slope, col, 50), col / 100.0f * MeshDrawer::ReliefScale, 0.004f) << col;
}
