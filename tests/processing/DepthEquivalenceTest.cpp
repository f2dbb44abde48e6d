// The fast depth generator against the literal constraint-list reference: depth levels
// equal within float rounding, images within one grey level, and results identical for
// any thread count.
#include "ImageProcessor.h"
#include "ProcessorFixture.h"
#include "ReferenceDepth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// One run of both generators: edges decides whether edge flags are handed to the generator at all,
// respect whether it may cut along them, so a case can pass flags that must have no effect.
struct DepthCase
{
    const char* name;
    int width, height;
    bool maskedDiffuse;
    float emphasis;
    int steps;
    bool edges, respect;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case rather
// than the raw bytes of the struct.
void PrintTo(const DepthCase& c, std::ostream* os)
{
    *os << c.name;
}

unsigned Hash(int x, int y, int seed)
{
    return PixelHash(x, y, seed);
}

// A lit dome with noise on top, so the normals have broad shape and local detail.
float Lit(int x, int y, int w, int h, float lx, float ly, int seed)
{
    // Pixel centres mapped to -1..1 with v pointing up: for w = 16, column 0 gives 1/16 - 1 =
    // -0.9375. A strip one pixel wide gives u = 0.
    const float u = (2.0f * x + 1) / w - 1, v = 1 - (2.0f * y + 1) / h;
    // The noise adds 0 to 0.1, so with a light along one axis the value stays between about 0.15
    // and 0.95 and the clamp below hardly matters.
    const float b = 0.5f + 0.35f * (u * lx + v * ly) + 0.1f * (Hash(x, y, seed) % 256u) / 255.0f;
    return std::min(1.0f, std::max(0.0f, b));
}

// Pixels depend on position and seed alone, so two calls with the same case give equal inputs and
// a difference in depth can only come from the generation that follows.
std::unique_ptr<ImageProcessor> MakeSet(const DepthCase& c)
{
    auto p = std::make_unique<ImageProcessor>(nullptr, TestResourcePath(), nullptr);
    LoadBlanks(*p);
    const int w = c.width, h = c.height;
    const struct
    {
        ImageType type;
        float lx, ly;
    } profiles[] = {{ImageType::Left, -1, 0},
                    {ImageType::Right, 1, 0},
                    {ImageType::Top, 0, 1},
                    {ImageType::Bottom, 0, -1}};
    // Each profile takes its own seed, 1 to 4, so the four do not share one noise pattern.
    int seed = 0;
    for (const auto& profile : profiles)
    {
        ++seed;
        p->StoreImage(profile.type,
                      MakeProfile(w, h,
                                  [=](int x, int y)
                                  { return Lit(x, y, w, h, profile.lx, profile.ly, seed); }));
    }
    // Roughly one pixel in six becomes fully transparent, which exercises the masking in the depth
    // range and the images.
    if (c.maskedDiffuse)
        p->StoreImage(ImageType::Diffuse, MakeImage(w, h,
                                                    [](int x, int y)
                                                    {
                                                        float a =
                                                            Hash(x, y, 9) % 6u == 0 ? 0.0f : 1.0f;
                                                        return Colour(0.3f, 0.6f, 0.9f, a);
                                                    }));
    p->GenerateNormals(1, 0, 0, true, false);
    return p;
}

// Right flags 0, 1 or 2 (only 1 cuts); lower flags 0, 1 or 2 (both non-zero ones cut).
struct Edges
{
    std::vector<std::uint8_t> right, lower;
    // Points into the two vectors above, so the Edges object must outlive every run that uses the
    // flags, and a copy would still point at the original's storage.
    EdgeFlags flags;

    // Sizing lower from right works because right is declared first and is therefore already
    // constructed.
    Edges(int w, int h) : right(static_cast<std::size_t>(w * h)), lower(right.size())
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // One hash feeds both directions through coprime moduli, so every pairing of flags
                // can occur: r = 10 gives right 1 and lower 2, r = 6 gives right 0 and lower 1.
                const unsigned r = Hash(x, y, 21);
                right[x + y * w] = static_cast<std::uint8_t>(r % 3u);
                lower[x + y * w] = static_cast<std::uint8_t>(r % 5u == 0 ? 2 : (r % 5u == 1));
            }
        flags = {w, h, right.data(), lower.data()};
    }
};

// Generation drives its stages itself once edges come from a depth editor; until then a
// run with edges goes through the stages by hand (and builds no NormalDepth image).
void FastGenerate(ImageProcessor& p, const DepthCase& c, const EdgeFlags* edges)
{
    if (!edges)
    {
        p.GenerateDepthMapFromNormals(c.steps, c.respect, c.emphasis);
        return;
    }
    // Depth starts from zero, as in a complete run, since values left in the coarsest level would
    // carry through to the result.
    for (int level = 0; level < p.DepthLevelCount(); ++level)
        std::fill(p.DepthLevel(level).begin(), p.DepthLevel(level).end(), 0.0f);
    // Coarsest level first: each is relaxed and then expanded to become the starting point of the
    // next finer one, so the two calls cannot be swapped. Level 0 has nothing finer to fill and is
    // relaxed on its own afterwards.
    for (int level = p.GetMipCount() - 1; level >= 1; --level)
    {
        p.RefineDepthFromNormal(c.steps, level, edges, c.respect);
        p.InflateDepthMip(level, c.emphasis);
    }
    p.RefineDepthFromNormal(c.steps, 0, edges, c.respect);
    p.PopulateDepthMapFromArray();
}

// Largest difference in whole grey levels between two images' channels.
int LargestByteDifference(const Image& a, const Image& b, bool colour, bool alpha)
{
    int largest = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
        {
            const Colour p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            // Rounding to whole levels forgives float noise below half a level: a difference of
            // 0.001 is 0.255 of a level and counts as 0.
            auto bytes = [](float u, float v)
            { return static_cast<int>(std::lround(std::fabs(u - v) * 255)); };
            if (colour)
                largest = std::max({largest, bytes(p.r, q.r), bytes(p.g, q.g), bytes(p.b, q.b)});
            if (alpha)
                largest = std::max(largest, bytes(p.a, q.a));
        }
    return largest;
}

// The depth levels are compared before the images, so a failure shows whether relaxation or the
// conversion to grey went astray. Pass normalDepth as false when the run built no NormalDepth
// image.
void ExpectEquivalent(ImageProcessor& fast, ImageProcessor& reference, bool normalDepth)
{
    ASSERT_EQ(fast.DepthLevelCount(), reference.DepthLevelCount());
    const float range = reference.GetDepthRange();
    ASSERT_GT(range, 0);
    // Scaled by the depth range because rounding error grows with the values: a range of 10 allows
    // 5e-5. The check above keeps a flat field from reducing the tolerance to zero.
    const float tolerance = 5e-6f * range;
    for (int level = 0; level < fast.DepthLevelCount(); ++level)
    {
        const auto& a = fast.DepthLevel(level);
        const auto& b = reference.DepthLevel(level);
        ASSERT_EQ(a.size(), b.size());
        float largest = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            largest = std::max(largest, std::fabs(a[i] - b[i]));
        EXPECT_LE(largest, tolerance) << "level " << level;
    }
    EXPECT_NEAR(fast.GetDepthMin(), reference.GetDepthMin(), tolerance);
    EXPECT_NEAR(fast.GetDepthMax(), reference.GetDepthMax(), tolerance);

    ASSERT_TRUE(fast.IsLoaded(ImageType::Depth));
    const Image& da = *fast.GetImage(ImageType::Depth);
    const Image& db = *reference.GetImage(ImageType::Depth);
    ASSERT_EQ(da.Width(), db.Width());
    ASSERT_EQ(da.Height(), db.Height());
    EXPECT_LE(LargestByteDifference(da, db, true, true), 1);
    if (!normalDepth)
        return;
    ASSERT_TRUE(fast.IsLoaded(ImageType::NormalDepth));
    const Image& na = *fast.GetImage(ImageType::NormalDepth);
    const Image& nb = *reference.GetImage(ImageType::NormalDepth);
    // The colour must match exactly since it comes from equal normal maps; only the alpha carries
    // depth and may be one level off.
    EXPECT_EQ(LargestByteDifference(na, nb, true, false), 0);
    EXPECT_LE(LargestByteDifference(na, nb, false, true), 1);
}

// Compares the bits of the levels with no tolerance, so even a zero of the other sign fails.
void ExpectIdentical(ImageProcessor& a, ImageProcessor& b)
{
    ASSERT_EQ(a.DepthLevelCount(), b.DepthLevelCount());
    for (int level = 0; level < a.DepthLevelCount(); ++level)
    {
        const auto& la = a.DepthLevel(level);
        const auto& lb = b.DepthLevel(level);
        ASSERT_EQ(la.size(), lb.size());
        EXPECT_EQ(0, std::memcmp(la.data(), lb.data(), la.size() * sizeof(float)))
            << "level " << level;
    }
    EXPECT_EQ(a.GetDepthMin(), b.GetDepthMin());
    EXPECT_EQ(a.GetDepthMax(), b.GetDepthMax());
    for (ImageType t : {ImageType::Depth, ImageType::NormalDepth})
        EXPECT_TRUE(SamePixels(*a.GetImage(t), *b.GetImage(t))) << "image " << ToIndex(t);
}

// The small sizes press on the wrap: in a strip one pixel wide a pixel is its own right neighbour,
// and in 2 x 2 the left and right neighbours are the same pixel. Names become test names, so they
// must be unique and free of spaces and punctuation.
const DepthCase cases[] = {
    {"OddSizeOneLevel", 15, 9, false, 0.2f, 120, false, false},
    {"PowerOfTwoLevelsMasked", 32, 32, true, 0.2f, 120, false, false},
    {"EmphasisZero", 16, 8, true, 0, 50, false, false},
    {"EmphasisOne", 32, 16, false, 1, 120, false, false},
    {"SingleStep", 8, 8, true, 0.2f, 1, false, false},
    {"NarrowStripWrapsOntoItself", 1, 16, false, 0.2f, 60, false, false},
    {"TwoByTwo", 2, 2, false, 1, 120, false, false},
    {"EdgesRespected", 24, 20, true, 1, 120, true, true},
    {"EdgesIgnoredWithoutFlag", 24, 20, true, 1, 120, true, false},
    {"EdgesOnOddSize", 17, 13, false, 0.2f, 120, true, true},
    // Large enough for the full-resolution level to be split between threads.
    {"ThreadedLevels", 256, 256, true, 0.2f, 100, false, false},
    {"ThreadedEdges", 320, 224, true, 1, 60, true, true},
};

class DepthEquivalence : public ::testing::TestWithParam<DepthCase>
{
};
} // namespace

TEST_P(DepthEquivalence, FastMatchesReference)
{
    const DepthCase& c = GetParam();
    auto fast = MakeSet(c);
    auto reference = MakeSet(c);
    Edges edges(fast->GetWidth(), fast->GetHeight());
    // Null sends FastGenerate through the complete run; otherwise it drives the stages by hand,
    // and the NormalDepth comparison is then skipped.
    const EdgeFlags* flags = c.edges ? &edges.flags : nullptr;
    FastGenerate(*fast, c, flags);
    ReferenceGenerateDepthMapFromNormals(*reference, c.steps, c.respect, c.emphasis, flags);
    ExpectEquivalent(*fast, *reference, !c.edges);
}

// Both inputs are built outside WithThreads, so just the generation differs in thread count. A sum
// whose order depended on how the work is split would round differently and fail.
TEST_P(DepthEquivalence, ThreadCountDoesNotChangeResult)
{
    const DepthCase& c = GetParam();
    auto single = MakeSet(c);
    auto many = MakeSet(c);
    Edges edges(single->GetWidth(), single->GetHeight());
    const EdgeFlags* flags = c.edges ? &edges.flags : nullptr;
    WithThreads(1, [&] { FastGenerate(*single, c, flags); });
    WithThreads(7, [&] { FastGenerate(*many, c, flags); });
    ExpectIdentical(*single, *many);
}

INSTANTIATE_TEST_SUITE_P(Sets, DepthEquivalence, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });
