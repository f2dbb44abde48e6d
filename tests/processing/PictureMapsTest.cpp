// What the picture's height looks like: shapes inflate to the volumes an artist expects,
// bevels and detail rise where they should, and the maps keep the conventions of the
// normals made from profiles.
#include "PictureMaps.h"
#include "ImageProcessor.h"
#include "Inflation.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double Pi = 3.14159265358979323846;

struct Mask
{
    int w, h;
    std::vector<std::uint8_t> inside;
    std::uint8_t At(int x, int y) const { return inside[static_cast<std::size_t>(x + y * w)]; }
};

// Pixels whose centre lies inside the ellipse with semi-axes a and b, centred.
Mask Ellipse(double a, double b)
{
    Mask m{static_cast<int>(2 * a) + 6, static_cast<int>(2 * b) + 6, {}};
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
        {
            const double u = (x + 0.5 - m.w / 2.0) / a, v = (y + 0.5 - m.h / 2.0) / b;
            m.inside.push_back(u * u + v * v < 1 ? 1 : 0);
        }
    return m;
}

std::vector<float> Heights(const Mask& m)
{
    std::vector<float> h(m.inside.size());
    Inflation::Inflate(m.inside.data(), m.w, m.h, h.data());
    return h;
}

std::vector<Vector3D> Normals(const Mask& m, const std::vector<float>& heights, float strength = 1)
{
    std::vector<Vector3D> n(m.inside.size());
    PictureMaps::NormalsFromHeight(heights.data(), m.inside.data(), m.w, m.h, strength, n.data());
    return n;
}

double AngleDegrees(const Vector3D& a, double x, double y, double z)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    const double dot = (a.x * x + a.y * y + a.z * z) / length;
    return std::acos(std::min(1.0, std::max(-1.0, dot))) * 180 / Pi;
}

std::unique_ptr<ImageProcessor> PictureSet(std::unique_ptr<Image> diffuse)
{
    auto p = std::make_unique<ImageProcessor>(nullptr, TestResourcePath(), nullptr);
    LoadBlanks(*p);
    p->StoreImage(ImageType::Diffuse, std::move(diffuse));
    return p;
}
} // namespace

// The normals of a flat-coloured disc or ellipse against those of the exact hemisphere or
// half-ellipsoid (semi-axes a, b and c = sqrt(2 a^2 b^2 / (a^2 + b^2)), the solid whose
// square is the inflation's solution). The mean angle is under 3 degrees from a semi-minor
// axis of 8 pixels, and under 1 degree from 40; the rim pixels, where the exact surface
// turns vertical, carry most of it.
TEST(PictureShapeTest, DiscsAndEllipsesInflateToTheirSolidsAtAnySize)
{
    const struct
    {
        double a, b, meanBound;
    } cases[] = {{8, 8, 3},   {16, 8, 3},      {16, 16, 1.5},  {40, 40, 1},
                 {80, 40, 1}, {120, 120, 0.5}, {300, 150, 0.5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " x " << c.b);
        const Mask m = Ellipse(c.a, c.b);
        const std::vector<float> heights = Heights(m);
        const std::vector<Vector3D> normals = Normals(m, heights);
        const double top = std::sqrt(2 * c.a * c.a * c.b * c.b / (c.a * c.a + c.b * c.b));
        double sum = 0, highest = 0;
        int count = 0;
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x)
            {
                if (!m.At(x, y))
                    continue;
                const double u = x + 0.5 - m.w / 2.0, v = y + 0.5 - m.h / 2.0;
                const double q = std::max(0.0, 1 - u * u / (c.a * c.a) - v * v / (c.b * c.b));
                // The exact normal, y up: (c u / a^2, -c v / b^2, sqrt(q)) up to scale.
                const Vector3D& n = normals[static_cast<std::size_t>(x + y * m.w)];
                sum += AngleDegrees(n, top * u / (c.a * c.a), -top * v / (c.b * c.b), std::sqrt(q));
                highest = std::max(highest, static_cast<double>(heights[x + y * m.w]));
                ++count;
            }
        EXPECT_LT(sum / count, c.meanBound);
        EXPECT_NEAR(highest, top, 0.02 * top);
    }
}

TEST(PictureShapeTest, ThinPartsStayThinAndHolesAreOutline)
{
    // A disc of radius 40 with a tail 4 pixels wide and 120 long, and a hole of radius 8.
    const int w = 220, h = 100;
    Mask m{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), 0)};
    auto set = [&](int x, int y) { m.inside[static_cast<std::size_t>(x + y * w)] = 1; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const double dx = x + 0.5 - 50, dy = y + 0.5 - 50;
            const double r = std::hypot(dx, dy), hole = std::hypot(dx - 15, dy);
            if ((r < 40 && hole >= 8) || (x >= 50 && x < 210 && y >= 48 && y < 52))
                set(x, y);
        }
    const std::vector<float> heights = Heights(m);
    auto at = [&](int x, int y) { return heights[static_cast<std::size_t>(x + y * w)]; };
    // Along the tail, well away from the disc, the long half-ellipsoid's section: as high
    // as sqrt(2) times its half-width of 2, however large the disc it hangs from.
    for (int x = 120; x < 200; x += 10)
    {
        EXPECT_NEAR(at(x, 49), 2.83f, 0.1f) << x;
        EXPECT_LT(at(x, 48), at(x, 49)) << x;
    }
    // The hole is outline: nothing inside it, and the rim around it is low.
    EXPECT_EQ(at(65, 50), 0.0f);
    EXPECT_LT(at(74, 50), 0.3f * at(30, 50));
}

TEST(PictureShapeTest, BevelRisesOverItsWidthWithItsProfile)
{
    // A wide rectangle: along its straight left edge the rim climbs the bevel's width in
    // even steps (linear), steep steps first (round) or last (sharp), then stays level.
    const int w = 60, h = 40, width = 10;
    std::vector<std::uint8_t> inside(static_cast<std::size_t>(w * h), 1);
    const BevelProfile profiles[] = {BevelProfile::Linear, BevelProfile::Round,
                                     BevelProfile::Sharp};
    for (BevelProfile profile : profiles)
    {
        SCOPED_TRACE(static_cast<int>(profile));
        std::vector<float> heights(inside.size());
        OutlineDistance::Bevel(inside.data(), w, h, width, profile, heights.data());
        auto at = [&](int x) { return heights[static_cast<std::size_t>(x + 20 * w)]; };
        EXPECT_FLOAT_EQ(at(30), static_cast<float>(width));
        EXPECT_EQ(at(10), at(30));
        for (int x = 1; x < 9; ++x)
        {
            const float step = at(x + 1) - at(x), before = at(x) - at(x - 1);
            if (profile == BevelProfile::Linear)
                EXPECT_NEAR(step, 1.0f, 1e-4f) << x;
            else if (profile == BevelProfile::Round)
                EXPECT_LT(step, before) << x;
            else
                EXPECT_GT(step, before) << x;
        }
    }
}

TEST(PictureDetailTest, PaintedLightBecomesABumpAndInvertMakesADent)
{
    // An opaque grey square with a soft bright spot in the middle; shape and bevel off.
    const int n = 41;
    auto diffuse = MakeImage(n, n,
                             [&](int x, int y)
                             {
                                 const float r = std::hypot(x - 20.0f, y - 20.0f);
                                 const float light = 0.3f + 0.5f * std::exp(-r * r / 8.0f);
                                 return Colour(light, light, light, 1);
                             });
    for (bool invert : {false, true})
    {
        auto set = PictureSet(std::make_unique<Image>(*diffuse));
        PictureHeightSettings s;
        s.shape = 0;
        s.detail = 1;
        s.detailInvert = invert;
        set->GenerateNormalsFromPicture(s, false);
        const std::vector<Vector3D>& normals = set->NormalLevel(0);
        // Right of a bump the surface faces right; right of a dent it faces left.
        const Vector3D right = normals[static_cast<std::size_t>(23 + 20 * n)];
        const Vector3D above = normals[static_cast<std::size_t>(20 + 17 * n)];
        EXPECT_EQ(right.x > 0.1f, !invert);
        EXPECT_EQ(right.x < -0.1f, invert);
        EXPECT_EQ(above.y > 0.1f, !invert) << "y points up";
        EXPECT_NEAR(normals[static_cast<std::size_t>(2 + 2 * n)].z, 1.0f, 1e-3f)
            << "flat paint stays flat";
    }
}

TEST(PictureDetailTest, ChannelChoosesWhatRaisesBumps)
{
    // A spot that is red only: seen through the red channel (and the luminance), not
    // through the blue one.
    const int n = 31;
    auto diffuse = MakeImage(n, n,
                             [&](int x, int y)
                             {
                                 const bool spot = std::hypot(x - 15.0f, y - 15.0f) < 4;
                                 return Colour(spot ? 0.9f : 0.2f, 0.2f, 0.2f, 1);
                             });
    const struct
    {
        DetailChannel channel;
        bool bump;
    } cases[] = {{DetailChannel::Red, true},
                 {DetailChannel::Luminance, true},
                 {DetailChannel::Blue, false},
                 {DetailChannel::Green, false}};
    for (const auto& c : cases)
    {
        auto set = PictureSet(std::make_unique<Image>(*diffuse));
        PictureHeightSettings s;
        s.shape = 0;
        s.detail = 1;
        s.detailChannel = c.channel;
        set->GenerateNormalsFromPicture(s, false);
        const float tilt = set->NormalLevel(0)[static_cast<std::size_t>(19 + 15 * n)].x;
        EXPECT_EQ(tilt > 0.05f, c.bump) << static_cast<int>(c.channel);
    }
}

TEST(PictureNormalsTest, FollowTheConventionsOfNormalsFromProfiles)
{
    // A disc on transparency, 64 x 64: pyramid levels, transparent pixels flat and see-through
    // in the opacity map, flip Y only in the images.
    const int n = 64;
    auto disc = [&]
    {
        return MakeImage(n, n,
                         [&](int x, int y)
                         {
                             const bool in = std::hypot(x + 0.5f - 32, y + 0.5f - 32) < 28;
                             return Colour(0.6f, 0.5f, 0.4f, in ? 1.0f : 0.0f);
                         });
    };
    for (bool flipY : {false, true})
    {
        auto set = PictureSet(disc());
        set->GenerateNormalsFromPicture(PictureHeightSettings(), flipY);
        EXPECT_EQ(set->GetMipCount(), 7);
        EXPECT_EQ(set->NormalLevelCount(), 7);
        ASSERT_TRUE(set->IsLoaded(ImageType::Normal));
        ASSERT_TRUE(set->IsLoaded(ImageType::NormalOpacity));
        const Image& normal = *set->GetImage(ImageType::Normal);
        const Colour corner = normal.GetPixel(0, 0);
        EXPECT_NEAR(corner.r, 0.5f, 0.01f);
        EXPECT_NEAR(corner.g, 0.5f, 0.01f);
        EXPECT_NEAR(corner.b, 1.0f, 0.01f);
        EXPECT_EQ(set->GetImage(ImageType::NormalOpacity)->GetPixel(0, 0).a, 0.0f);
        EXPECT_EQ(set->GetImage(ImageType::NormalOpacity)->GetPixel(32, 32).a, 1.0f);
        // Near the top of the disc the surface faces up: green above 0.5 unless flipped.
        const float green = normal.GetPixel(32, 8).g;
        EXPECT_EQ(green > 0.7f, !flipY);
        EXPECT_GT(set->NormalLevel(0)[static_cast<std::size_t>(32 + 8 * n)].y, 0.4f);
    }
}

TEST(PictureNormalsTest, BadPicturesGiveSoundNormals)
{
    const struct
    {
        const char* name;
        int w, h;
        std::function<Colour(int, int)> colour;
        bool flat;         // every normal (0, 0, 1)
        bool borderRaised; // the border is the outline: the middle stands highest
    } cases[] = {
        {"fully transparent", 16, 16, [](int, int) { return Colour(1, 1, 1, 0); }, true, false},
        {"no alpha, no key", 24, 20, [](int, int) { return Colour(0.5f, 0.5f, 0.5f, 1); }, false,
         true},
        {"one pixel", 1, 1, [](int, int) { return Colour(0.5f, 0.5f, 0.5f, 1); }, true, false},
        {"strip 1 x 50", 1, 50, [](int, int y) { return Colour(y / 49.0f, 0.5f, 0.5f, 1); }, false,
         false},
        {"strip 50 x 1", 50, 1, [](int x, int) { return Colour(x / 49.0f, 0.5f, 0.5f, 1); }, false,
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto set = PictureSet(MakeImage(c.w, c.h, c.colour));
        set->GenerateNormalsFromPicture(PictureHeightSettings(), false);
        ASSERT_TRUE(set->IsLoaded(ImageType::Normal));
        EXPECT_EQ(set->GetImage(ImageType::Normal)->Width(), c.w);
        bool flat = true;
        for (const Vector3D& v : set->NormalLevel(0))
        {
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
            EXPECT_NEAR(v.GetMagnitude(), 1.0f, 1e-5f);
            EXPECT_GE(v.z, 0.0f);
            flat = flat && v.x == 0 && v.y == 0;
        }
        EXPECT_EQ(flat, c.flat);
        if (c.borderRaised)
        {
            const std::vector<Vector3D>& n = set->NormalLevel(0);
            EXPECT_LT(n[0].x, -0.3f) << "the left edge faces left";
            EXPECT_GT(n[0].y, 0.3f) << "the top edge faces up";
            EXPECT_GT(n[static_cast<std::size_t>(c.w / 2 + c.h / 2 * c.w)].z, 0.95f);
        }
    }
}

TEST(PictureSpecularTest, BrightnessThroughThresholdAndContrast)
{
    // Columns of brightness 0, 0.2, ... 1 and a transparent last column.
    const int w = 7, h = 3;
    auto diffuse = MakeImage(w, h,
                             [](int x, int)
                             {
                                 const float v = std::min(1.0f, x * 0.2f);
                                 return Colour(v, v, v, x == 6 ? 0.0f : 1.0f);
                             });
    const struct
    {
        float threshold, contrast;
        bool invert;
        float expected[7];
    } cases[] = {
        {0.5f, 2, false, {0, 0, 0, 0.2f, 0.6f, 1, 0}},
        {0, 1, false, {0, 0.2f, 0.4f, 0.6f, 0.8f, 1, 0}},
        {0.5f, 2, true, {1, 0.6f, 0.2f, 0, 0, 0, 0}},
        {0.9f, 10, false, {0, 0, 0, 0, 0, 1, 0}},
    };
    for (const auto& c : cases)
    {
        auto set = PictureSet(std::make_unique<Image>(*diffuse));
        PictureSpecularSettings s;
        s.threshold = c.threshold;
        s.contrast = c.contrast;
        s.invert = c.invert;
        s.blur = 0;
        set->GenerateSpecularFromPicture(PictureHeightSettings(), s);
        const Image& gloss = *set->GetImage(ImageType::Specular);
        for (int x = 0; x < w; ++x)
        {
            EXPECT_NEAR(gloss.GetPixel(x, 1).r, c.expected[x], 0.006f) << x;
            EXPECT_EQ(gloss.GetPixel(x, 1).a, 1.0f);
        }
    }
}

TEST(PictureSpecularTest, BlurSoftensWithoutBleedingOverTheOutline)
{
    // A hard step from matte to shiny, then transparency: blurred, the step ramps; the
    // transparent pixels stay black and do not darken the shiny pixels beside them.
    const int w = 30;
    auto diffuse = MakeImage(w, 9,
                             [](int x, int)
                             {
                                 const float v = x < 10 ? 0.0f : 1.0f;
                                 return Colour(v, v, v, x < 20 ? 1.0f : 0.0f);
                             });
    auto set = PictureSet(std::move(diffuse));
    PictureSpecularSettings s;
    s.threshold = 0;
    s.contrast = 1;
    s.blur = 2;
    set->GenerateSpecularFromPicture(PictureHeightSettings(), s);
    const Image& gloss = *set->GetImage(ImageType::Specular);
    EXPECT_GT(gloss.GetPixel(9, 4).r, 0.1f);
    EXPECT_LT(gloss.GetPixel(10, 4).r, 0.9f);
    EXPECT_NEAR(gloss.GetPixel(19, 4).r, 1.0f, 0.01f);
    EXPECT_EQ(gloss.GetPixel(20, 4).r, 0.0f);
}
