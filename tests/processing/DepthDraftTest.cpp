// Depth drafts while a live slider is held: a likeness of the map, cheap because the
// large levels start from the last result; the map made on release is exactly the one a
// fresh generation makes.
#include "ImageProcessor.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Large enough that the finest levels are drafted, not relaxed in full.
constexpr int Size = 1024;

// A lit dome with a ridge across it, so the depth has detail at every scale.
void LoadDome(ImageProcessor& p)
{
    LoadBlanks(p);
    auto profile = [](float lx, float ly)
    {
        return MakeProfile(Size, Size,
                           [lx, ly](int x, int y)
                           {
                               const float u = 2.0f * x / Size - 1, v = 1 - 2.0f * y / Size;
                               const float ridge = 0.3f * std::sin(9 * u) * std::cos(7 * v);
                               const float lit = 0.5f + 0.5f * ((u + ridge) * lx + v * ly);
                               return u * u + v * v < 1 ? std::fmin(1.0f, std::fmax(0.0f, lit))
                                                        : 0.0f;
                           });
    };
    p.StoreImage(ImageType::Left, profile(-1, 0));
    p.StoreImage(ImageType::Right, profile(1, 0));
    p.StoreImage(ImageType::Top, profile(0, 1));
    p.StoreImage(ImageType::Bottom, profile(0, -1));
}

struct Setting
{
    float rotation = 0;
    float emphasis = 0.2f;
};

std::vector<std::uint8_t> DepthBytes(const ImageProcessor& p)
{
    return p.GetImage(ImageType::Depth)->ReadRedBytes();
}

// The depth map a fresh processor makes for the setting.
std::vector<std::uint8_t> Fresh(const Setting& s)
{
    ImageProcessor p(nullptr, TestResourcePath(), nullptr);
    LoadDome(p);
    p.GenerateNormals(1, 0, s.rotation, true, false);
    p.GenerateDepthMapFromNormals(100, false, s.emphasis);
    return DepthBytes(p);
}

double MeanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / static_cast<double>(a.size());
}
} // namespace

TEST(DepthDraftTest, DraftsLookLikeTheMapAndTheReleaseMakesItExactly)
{
    ImageProcessor p(nullptr, TestResourcePath(), nullptr);
    LoadDome(p);
    p.SetDepthDrafts(true);
    p.GenerateNormals(1, 0, 0, true, false);
    p.GenerateDepthMapFromNormals(100, false, 0.2f);
    // A depth slider's drag, then a normal dial's: the normals are made again each step
    // and the depth drafted from the last result.
    std::vector<Setting> drag;
    for (int step = 1; step <= 6; ++step)
        drag.push_back({0, 0.2f + 0.05f * step});
    for (int step = 1; step <= 6; ++step)
        drag.push_back({3.0f * step, 0.5f});
    // Each draft keeps a little error for the next to start from: every few drafts in a row
    // the map is exact, so the error never grows past that of a few steps.
    for (std::size_t step = 0; step < drag.size(); ++step)
    {
        const Setting& s = drag[step];
        SCOPED_TRACE(step);
        if (s.rotation != 0)
            p.GenerateNormals(1, 0, s.rotation, true, false);
        p.DraftDepthMapFromNormals(100, false, s.emphasis);
        const std::vector<std::uint8_t> exact = Fresh(s);
        const std::vector<std::uint8_t> draft = DepthBytes(p);
        if ((step + 1) % (ImageProcessor::DepthDraftsInARow + 1) == 0)
        {
            EXPECT_EQ(draft, exact);
            continue;
        }
        EXPECT_NE(draft, exact); // a draft, not the map
        EXPECT_LT(MeanDifference(draft, exact), 1.0);
    }
    // Let go: the map and the pyramid are what a fresh generation makes.
    p.GenerateDepthMapFromNormals(100, false, drag.back().emphasis);
    EXPECT_EQ(DepthBytes(p), Fresh(drag.back()));
    ImageProcessor fresh(nullptr, TestResourcePath(), nullptr);
    LoadDome(fresh);
    fresh.GenerateNormals(1, 0, drag.back().rotation, true, false);
    fresh.GenerateDepthMapFromNormals(100, false, drag.back().emphasis);
    for (int level = 0; level < p.DepthLevelCount(); ++level)
        EXPECT_EQ(p.DepthLevel(level), fresh.DepthLevel(level)) << level;
}

// Without drafts, or with nothing to start from, a draft is the map itself.
TEST(DepthDraftTest, WithNothingToStartFromADraftIsTheMap)
{
    for (bool drafts : {false, true})
    {
        SCOPED_TRACE(drafts);
        ImageProcessor p(nullptr, TestResourcePath(), nullptr);
        LoadDome(p);
        p.SetDepthDrafts(drafts);
        p.GenerateNormals(1, 0, 10, true, false);
        p.DraftDepthMapFromNormals(100, false, 0.4f);
        EXPECT_EQ(DepthBytes(p), Fresh({10, 0.4f}));
    }
}
