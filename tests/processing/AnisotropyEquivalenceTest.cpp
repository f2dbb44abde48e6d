// The fast anisotropy generator against the literal per-pixel reference: identical bytes
// in the map and identical floats in the flow buffer, for any thread count.
#include "ImageProcessor.h"
#include "ProcessorFixture.h"
#include "ReferenceAnisotropy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Patterns for the flow map, from directions that change at each pixel to none at all.
enum class Shape
{
    Noise,
    Rings,
    RampDown,
    RampRight,
    Flat,
    Checker,
    Faint,
};

// One flow map and its settings. expansions is the number of averaging passes; format is 0 for
// standard, 1 for doubled vector and 2 for angle, and other values are written as standard.
struct AnisotropyCase
{
    const char* name;
    int width, height;
    Shape shape;
    int expansions, format;
};

void PrintTo(const AnisotropyCase& c, std::ostream* os)
{
    *os << c.name;
}

float Noise(int x, int y)
{
    return PixelNoise(x, y);
}

float Grey(Shape shape, int x, int y, int w, int h)
{
    switch (shape)
    {
    case Shape::Noise:
        return Noise(x, y);
    case Shape::Rings:
    {
        // The radius reaches about 1.41 in the corner, so the sine runs through roughly two full
        // waves from the centre outwards.
        const float u = 2.0f * x / w - 1, v = 2.0f * y / h - 1;
        return 0.5f + 0.5f * std::sin(9 * std::sqrt(u * u + v * v));
    }
    case Shape::RampDown:
        return static_cast<float>(y) / h;
    case Shape::RampRight:
        return static_cast<float>(x) / w;
    case Shape::Checker:
        // Cells are 2 wide and 3 high: (2, 0) gives 1 and is light, (2, 3) gives 1 + 1 = 2 and is
        // dark.
        return (x / 2 + y / 3) % 2 ? 0.8f : 0.2f;
    case Shape::Faint:
        // One-byte steps: lengths between the normalising threshold and 0.01.
        return (127 + x / 3) / 255.0f;
    // Flat leaves the switch for the shared return. With no default label, a compiler that checks
    // switches can point out an enumerator added later.
    case Shape::Flat:
        break;
    }
    return 0.4f;
}

std::unique_ptr<ImageProcessor> MakeSet(const AnisotropyCase& c)
{
    auto p = std::make_unique<ImageProcessor>(nullptr, TestResourcePath(), nullptr);
    LoadBlanks(*p);
    p->StoreImage(ImageType::Flow, MakeProfile(c.width, c.height,
                                               [&c](int x, int y)
                                               { return Grey(c.shape, x, y, c.width, c.height); }));
    return p;
}

// Compares the flow buffer as well as the map, because a small float difference can vanish when
// the map is cut to bytes.
void ExpectSameState(ImageProcessor& a, ImageProcessor& b)
{
    ASSERT_TRUE(a.IsLoaded(ImageType::Anisotropy) && b.IsLoaded(ImageType::Anisotropy));
    EXPECT_TRUE(SamePixels(*a.GetImage(ImageType::Anisotropy), *b.GetImage(ImageType::Anisotropy)));
    const auto& fa = a.AnisotropyBuffer();
    const auto& fb = b.AnisotropyBuffer();
    // Has to stop here on unequal sizes, or memcmp would read past the end of the shorter buffer.
    ASSERT_EQ(fa.size(), fb.size());
    // Comparing bits is stricter than comparing values: 0 and -0 count as different here.
    EXPECT_EQ(0, std::memcmp(fa.data(), fb.data(), fa.size() * sizeof(Vector2D)));
}

// A pass clears two rows and columns on every side, so 5 x 5 keeps just its centre pixel, while a
// map four wide or four high keeps nothing. Format 7 takes the path for unknown formats.
const AnisotropyCase cases[] = {
    {"NoiseOddNoExpansion", 17, 13, Shape::Noise, 0, 0},
    {"NoiseOddOnePassDoubled", 17, 13, Shape::Noise, 1, 1},
    {"NoiseOddThreePassesAngle", 17, 13, Shape::Noise, 3, 2},
    {"RingsStandard", 40, 33, Shape::Rings, 3, 0},
    {"RingsDoubled", 33, 40, Shape::Rings, 1, 1},
    {"RingsAngle", 31, 31, Shape::Rings, 0, 2},
    {"RampDownDoubled", 9, 11, Shape::RampDown, 1, 1},
    {"RampRightAngle", 11, 9, Shape::RampRight, 3, 2},
    {"FlatDoubled", 8, 8, Shape::Flat, 1, 1},
    {"FaintRampDoubled", 15, 6, Shape::Faint, 0, 1},
    {"CheckerStandard", 23, 7, Shape::Checker, 3, 0},
    {"FiveByFiveOnePass", 5, 5, Shape::Noise, 1, 1},
    {"FourWideZeroed", 4, 9, Shape::Noise, 1, 0},
    {"FourHighZeroed", 9, 4, Shape::Rings, 1, 1},
    {"TwoByThree", 2, 3, Shape::Noise, 0, 1},
    {"SingleColumn", 1, 6, Shape::RampDown, 0, 0},
    {"OnePixel", 1, 1, Shape::Noise, 3, 2},
    {"UnknownFormat", 12, 10, Shape::Noise, 1, 7},
};

class AnisotropyEquivalence : public ::testing::TestWithParam<AnisotropyCase>
{
};
} // namespace

// Both generators get their own processor with the same flow map, so neither can read the other's
// buffer.
TEST_P(AnisotropyEquivalence, FastMatchesReference)
{
    const AnisotropyCase& c = GetParam();
    auto fast = MakeSet(c);
    auto reference = MakeSet(c);
    fast->GenerateAnisotropyMap(c.expansions, c.format);
    ReferenceGenerateAnisotropyMap(*reference, c.expansions, c.format);
    ExpectSameState(*fast, *reference);
}

// The smallest maps have fewer rows than the seven threads, which also tries the uneven split of
// work.
TEST_P(AnisotropyEquivalence, ThreadCountDoesNotChangeResult)
{
    const AnisotropyCase& c = GetParam();
    auto single = MakeSet(c);
    auto many = MakeSet(c);
    WithThreads(1, [&] { single->GenerateAnisotropyMap(c.expansions, c.format); });
    WithThreads(7, [&] { many->GenerateAnisotropyMap(c.expansions, c.format); });
    ExpectSameState(*single, *many);
}

INSTANTIATE_TEST_SUITE_P(Flows, AnisotropyEquivalence, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });
