// The fast AO generator against the literal per-pixel reference: identical bytes for
// every probe pattern, mask and size mismatch, and for any thread count.
#include "ImageProcessor.h"
#include "ProcessorFixture.h"
#include "ReferenceAO.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One input for both tests: the image sizes, the masking and the four generator settings. The rows
// of cases are plain aggregate initialisers, so they depend on this field order.
struct AOCase
{
    const char* name;
    int width, height;           // working size
    int depthWidth, depthHeight; // Depth image, read with edge clamping when it differs
    bool masked;
    float coneGradient;
    int boxSize, stepSize;
    float flatness;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AOCase. A failing case then prints its name instead of raw bytes.
void PrintTo(const AOCase& c, std::ostream* os)
{
    *os << c.name;
}

float Noise(int x, int y)
{
    return PixelNoise(x, y);
}

// A dome with a ridge and noise, so slopes, flat runs and sharp steps all occur.
float Depth(int x, int y, int w, int h)
{
    // Pixels map to -1 up to just below 1. A one-pixel image lands on (-1, -1), where the dome is
    // cut to 0 and only ridge and noise remain.
    const float u = 2.0f * x / w - 1, v = 2.0f * y / h - 1;
    const float dome = std::max(0.0f, 1 - u * u - v * v);
    const float ridge = (x + 2 * y) % 7 == 0 ? 0.3f : 0.0f;
    const float d = 0.6f * dome + ridge + 0.1f * Noise(x, y);
    return d > 1 ? 1.0f : d;
}

// Builds a new processor on every call, so the two sides of a comparison start from equal inputs
// but write to separate images.
std::unique_ptr<ImageProcessor> MakeSet(const AOCase& c)
{
    auto p = std::make_unique<ImageProcessor>(nullptr, TestResourcePath(), nullptr);
    LoadBlanks(*p);
    const int dw = c.depthWidth, dh = c.depthHeight;
    p->StoreImage(ImageType::Depth,
                  MakeProfile(dw, dh, [=](int x, int y) { return Depth(x, y, dw, dh); }));
    // Left outranks Depth for the working size, so a Depth image of another size
    // is possible.
    if (dw != c.width || dh != c.height)
        p->StoreImage(ImageType::Left,
                      MakeProfile(c.width, c.height, [](int, int) { return 0.5f; }));
    if (c.masked)
        p->StoreImage(ImageType::Diffuse,
                      MakeImage(c.width, c.height,
                                [](int x, int y)
                                {
                                    // Isolated holes and one solid transparent run.
                                    const bool hole =
                                        (x * 5 + y * 3) % 11 == 0 || (x >= 2 && x < 5);
                                    // Holes differ from the rest in alpha only. Pixel (1, 2) is an
                                    // isolated hole because 5 + 6 = 11, while columns 2 to 4 are
                                    // transparent from top to bottom.
                                    return Colour(0.8f, 0.4f, 0.2f, hole ? 0.0f : 1.0f);
                                }));
    // Has to follow the storing of the depth image: without depth levels the generator only
    // reports a missing depth map and writes nothing.
    p->InitialiseArrays();
    return p;
}

void Generate(ImageProcessor& p, const AOCase& c)
{
    p.GenerateAOFromDepth(c.coneGradient, c.boxSize, c.stepSize, c.flatness);
}

// Steps that do not divide the box, boxes wider than the image, and depth maps both larger and
// smaller than the working size are covered here.
const AOCase cases[] = {
    {"OddSizeDefaults", 13, 7, 13, 7, true, 0.01f, 5, 1, 0},
    {"PowerOfTwoStepTwo", 16, 16, 16, 16, false, 0.1f, 5, 2, 0.5f},
    {"StepThreeMasked", 20, 11, 20, 11, true, 0.01f, 5, 3, 0.5f},
    {"BoxOneNoCone", 9, 9, 9, 9, true, 0, 1, 1, 0},
    {"BoxOneNegativeCone", 8, 5, 8, 5, false, -0.1f, 1, 1, 1},
    {"BoxLargerThanImage", 8, 6, 8, 6, true, -0.1f, 20, 3, 1},
    {"BoxHundredOnEightPixels", 8, 8, 8, 8, false, 0.01f, 100, 7, 0},
    {"NegativeConeFlatnessHalf", 17, 12, 17, 12, true, -0.1f, 5, 1, 0.5f},
    {"SeveralProgressBlocks", 121, 9, 121, 9, true, 0.01f, 3, 2, 0},
    {"SeveralRowBands", 6, 600, 6, 600, true, 0.1f, 2, 1, 0},
    {"DepthLargerThanWorking", 12, 10, 15, 13, true, 0.01f, 5, 1, 0},
    {"DepthSmallerThanWorking", 12, 10, 7, 5, false, 0.01f, 4, 3, 0},
    {"OnePixel", 1, 1, 1, 1, false, 0.01f, 3, 1, 0},
    {"OneRow", 30, 1, 30, 1, false, 0.1f, 5, 2, 0.5f},
};

class AOEquivalence : public ::testing::TestWithParam<AOCase>
{
};
} // namespace

TEST_P(AOEquivalence, FastMatchesReference)
{
    const AOCase& c = GetParam();
    auto fast = MakeSet(c);
    auto reference = MakeSet(c);
    Generate(*fast, c);
    ReferenceGenerateAOFromDepth(*reference, c.coneGradient, c.boxSize, c.stepSize, c.flatness);
    ASSERT_TRUE(fast->IsLoaded(ImageType::AO));
    // The map must have the working size, which is not the depth image's size in the two mismatch
    // cases.
    EXPECT_EQ(fast->GetImage(ImageType::AO)->Width(), c.width);
    EXPECT_EQ(fast->GetImage(ImageType::AO)->Height(), c.height);
    EXPECT_TRUE(SamePixels(*fast->GetImage(ImageType::AO), *reference->GetImage(ImageType::AO)));
}

// Several cases have fewer than seven rows, so the work cannot always be shared out as one row or
// more per thread.
TEST_P(AOEquivalence, ThreadCountDoesNotChangeResult)
{
    const AOCase& c = GetParam();
    auto single = MakeSet(c);
    auto many = MakeSet(c);
    WithThreads(1, [&] { Generate(*single, c); });
    WithThreads(7, [&] { Generate(*many, c); });
    EXPECT_TRUE(SamePixels(*single->GetImage(ImageType::AO), *many->GetImage(ImageType::AO)));
}

// The case name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Sets, AOEquivalence, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });
