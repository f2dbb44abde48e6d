// Depth generation called directly, as the depth editor will call it: with edges the
// processor never passes, and with a pyramid it does not own.
#include "DepthGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr int Size = 8;

// Normals tilted away from the centre at every level, so each level has depth to relax.
NormalPyramid Bumps(int levels)
{
    NormalPyramid normals(static_cast<std::size_t>(levels));
    for (int level = 0; level < levels; ++level)
    {
        const int w = Size >> level, h = Size >> level;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                Vector3D n((x - w / 2.0f) / w, (h / 2.0f - y) / h, 1);
                n.Normalise();
                normals[static_cast<std::size_t>(level)].push_back(n);
            }
    }
    return normals;
}

// Cut and uncut constraints are summed in another order, so "no change" allows rounding.
float MaxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

struct Generated
{
    std::vector<float> level0;
    DepthMap map;
};

Generated Generate(bool respectEdges, const EdgeFlags* edges)
{
    NormalPyramid normals = Bumps(4);
    DepthPyramid depth;
    depth.Allocate(Size, Size, 4);
    Generated run;
    run.map = DepthGenerator::Generate(normals, depth, Size, Size, {20, respectEdges, 0.2f}, edges,
                                       nullptr, nullptr);
    run.level0 = depth.Level(0);
    return run;
}
} // namespace

TEST(DepthGeneratorTest, EdgesChangeTheWholeGenerationOnlyWhenRespectedAndOfTheWorkingSize)
{
    const std::size_t count = Size * Size;
    // A wall between columns 3 and 4, and one between rows 3 and 4.
    std::vector<std::uint8_t> right(count, 0), lower(count, 0), none(count, 0);
    for (int i = 0; i < Size; ++i)
    {
        right[static_cast<std::size_t>(3 + i * Size)] = 1;
        lower[static_cast<std::size_t>(i + 3 * Size)] = 1;
    }
    const EdgeFlags walls{Size, Size, right.data(), lower.data()};
    const EdgeFlags blank{Size, Size, none.data(), none.data()};
    const EdgeFlags otherSize{Size / 2, Size / 2, right.data(), lower.data()};
    const struct
    {
        const char* name;
        bool respect;
        const EdgeFlags* edges;
        bool changes;
    } cases[] = {
        {"walls respected", true, &walls, true},
        {"walls not respected", false, &walls, false},
        {"no edges", true, nullptr, false},
        {"edges with no flag set", true, &blank, false},
        {"edges of another size", true, &otherSize, false},
    };
    const Generated plain = Generate(false, nullptr);
    ASSERT_TRUE(plain.map.image);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Generated run = Generate(c.respect, c.edges);
        ASSERT_TRUE(run.map.image);
        ASSERT_EQ(run.level0.size(), plain.level0.size());
        EXPECT_EQ(MaxDifference(run.level0, plain.level0) > 1e-4f, c.changes);
        EXPECT_EQ(std::fabs(run.map.statistics.Range() - plain.map.statistics.Range()) > 1e-4f,
                  c.changes);
    }
}

// The batch tool frees the coarse levels before the finest is relaxed; level 0 reads
// neither, so nothing it makes may change.
TEST(DepthGeneratorTest, FreeingTheCoarseLevelsChangesNoDepth)
{
    const Generated kept = Generate(false, nullptr);
    NormalPyramid normals = Bumps(4);
    const std::vector<Vector3D> finestNormals = normals[0];
    DepthPyramid depth;
    depth.Allocate(Size, Size, 4);
    const DepthMap map = DepthGenerator::Generate(
        normals, depth, Size, Size, {20, false, 0.2f, true}, nullptr, nullptr, nullptr);
    ASSERT_TRUE(map.image);
    EXPECT_EQ(depth.Level(0), kept.level0);
    EXPECT_EQ(map.image->ReadRedBytes(), kept.map.image->ReadRedBytes());
    EXPECT_EQ(depth.LevelCount(), 1);
    ASSERT_EQ(normals.size(), 4u);
    EXPECT_EQ(normals[0].size(), finestNormals.size());
    for (std::size_t level = 1; level < normals.size(); ++level)
        EXPECT_TRUE(normals[level].empty()) << level;
}

TEST(DepthGeneratorTest, APyramidOfAnotherSizeIsClearedButNotRelaxedAndGivesNoMap)
{
    NormalPyramid normals = Bumps(4);
    DepthPyramid depth;
    depth.Allocate(Size, Size, 4);
    for (int level = 0; level < depth.LevelCount(); ++level)
        depth.Level(level).assign(depth.Level(level).size(), 3.0f);

    const DepthMap map = DepthGenerator::Generate(normals, depth, Size * 2, Size, {20, false, 0.2f},
                                                  nullptr, nullptr, nullptr);
    EXPECT_FALSE(map.image);
    for (int level = 0; level < depth.LevelCount(); ++level)
        for (float d : depth.Level(level))
            ASSERT_EQ(d, 0.0f) << "level " << level;
}
