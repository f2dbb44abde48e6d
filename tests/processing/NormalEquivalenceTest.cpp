// The fast normal generator against the literal per-pixel reference: identical bytes in
// both images and identical floats in every pyramid level, for any thread count.
#include "ImageProcessor.h"
#include "ProcessorFixture.h"
#include "ReferenceNormals.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// One row of the table below: the size, which profiles are present, whether the diffuse has
// transparent pixels, and the arguments passed to both generators. Rows are filled by position, so
// the field order matters.
struct NormalCase
{
    const char* name;
    int width, height;
    bool left, right, top, bottom, front;
    bool maskedDiffuse;
    float bend, direction, amount;
    bool flatFix, flipY;
};

// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const NormalCase& c, std::ostream* os)
{
    *os << c.name;
}

float Noise(int x, int y, int seed)
{
    return PixelNoise(x, y, seed);
}

// Each test calls this twice and relies on getting equal inputs, so pixels may depend only on the
// case and their position. Slots without an image of their own keep their blanks.
std::unique_ptr<ImageProcessor> MakeSet(const NormalCase& c)
{
    auto p = std::make_unique<ImageProcessor>(nullptr, TestResourcePath(), nullptr);
    LoadBlanks(*p);
    // The index k ties the three together: the flag, the slot and the noise seed, so the five
    // profiles differ from each other.
    const bool present[5] = {c.left, c.right, c.top, c.bottom, c.front};
    const ImageType types[5] = {ImageType::Left, ImageType::Right, ImageType::Top,
                                ImageType::Bottom, ImageType::Front};
    for (int k = 0; k < 5; ++k)
        if (present[k])
            p->StoreImage(types[k], MakeProfile(c.width, c.height,
                                                [k](int x, int y)
                                                {
                                                    // Smooth ramps plus noise, with some saturated
                                                    // pixels.
                                                    float v = 0.5f + 0.4f * Noise(x, y, k) -
                                                              0.2f * ((x + y) % 3);
                                                    // Clamped to the 0 to 1 range of a brightness.
                                                    return v < 0 ? 0.0f : (v > 1 ? 1.0f : v);
                                                }));
    if (c.maskedDiffuse)
        p->StoreImage(ImageType::Diffuse,
                      MakeImage(c.width, c.height,
                                [](int x, int y)
                                {
                                    // One pixel in five along each row is fully transparent, for
                                    // example x = 0, 5 and 10 in row 0, so masked and unmasked
                                    // pixels lie side by side.
                                    float a = (x * 7 + y * 3) % 5 == 0 ? 0.0f : Noise(x, y, 9);
                                    return Colour(0.3f, 0.6f, 0.9f, a);
                                }));
    return p;
}

// Both processors must have generated already, since the two output images have to count as
// loaded.
void ExpectSameState(ImageProcessor& a, ImageProcessor& b)
{
    ASSERT_EQ(a.GetMipCount(), b.GetMipCount());
    for (ImageType t : {ImageType::Normal, ImageType::NormalOpacity})
    {
        EXPECT_TRUE(a.IsLoaded(t) && b.IsLoaded(t));
        EXPECT_TRUE(SamePixels(*a.GetImage(t), *b.GetImage(t))) << "image " << ToIndex(t);
    }
    for (int level = 0; level < a.GetMipCount(); ++level)
    {
        const auto& la = a.NormalLevel(level);
        const auto& lb = b.NormalLevel(level);
        ASSERT_EQ(la.size(), lb.size());
        // Compares bits, which is stricter than ==: 0 and -0 count as different, while a NaN with
        // the same bits counts as equal.
        EXPECT_EQ(0, std::memcmp(la.data(), lb.data(), la.size() * sizeof(Vector3D)))
            << "level " << level;
    }
}

// The sizes cover different pyramid depths: 33x17 has one level, 20x12 has three (down to 5x3) and
// 32x16 has five. Other rows leave out profiles on one or both axes, add a front profile, or
// combine tilt, flip and the flat fix.
const NormalCase cases[] = {
    {"AllFourProfiles", 33, 17, true, true, true, true, false, false, 1, 0, 0, true, false},
    {"MaskedOddSize", 31, 9, true, true, true, true, false, true, 1, 0, 0, true, false},
    {"PowerOfTwoMips", 32, 16, true, true, true, true, false, true, 1.5f, 0, 0, true, false},
    {"LeftAndTopOnly", 16, 16, true, false, true, false, false, false, 1, 0, 0, true, false},
    {"RightAndBottomOnly", 15, 20, false, true, false, true, false, true, 1, 0, 0, false, false},
    {"FrontProfile", 24, 24, true, true, true, true, true, true, 0.7f, 0, 0, true, false},
    {"Tilted", 20, 12, true, true, true, true, false, true, 1, 135, 25, true, false},
    {"FlipY", 12, 12, true, true, true, true, false, false, 1, 0, 0, false, true},
    {"TiltFlipNoFix", 64, 32, true, true, false, true, false, true, 2, 300, 60, false, true},
    {"OnePixel", 1, 1, true, false, false, true, false, false, 1, 0, 0, true, false},
};

class NormalEquivalence : public ::testing::TestWithParam<NormalCase>
{
};
} // namespace

TEST_P(NormalEquivalence, FastMatchesReference)
{
    const NormalCase& c = GetParam();
    // Generation writes its results into the processor, so each generator needs its own copy of
    // the inputs.
    auto fast = MakeSet(c);
    auto reference = MakeSet(c);
    fast->GenerateNormals(c.bend, c.direction, c.amount, c.flatFix, c.flipY);
    ReferenceGenerateNormals(*reference, c.bend, c.direction, c.amount, c.flatFix, c.flipY);
    ExpectSameState(*fast, *reference);
}

TEST_P(NormalEquivalence, ThreadCountDoesNotChangeResult)
{
    const NormalCase& c = GetParam();
    auto single = MakeSet(c);
    auto many = MakeSet(c);
    // One thread gives the serial result. Seven divides none of the heights in the table, so the
    // rows cannot be shared out equally in the second run.
    WithThreads(1, [&]
                { single->GenerateNormals(c.bend, c.direction, c.amount, c.flatFix, c.flipY); });
    WithThreads(7,
                [&] { many->GenerateNormals(c.bend, c.direction, c.amount, c.flatFix, c.flipY); });
    ExpectSameState(*single, *many);
}

// The case name becomes part of the test name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Sets, NormalEquivalence, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });
