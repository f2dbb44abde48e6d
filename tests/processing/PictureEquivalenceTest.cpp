// The picture generators against their literal references: the same heights, normals and
// gloss, value for value, for every source, outline and size, and for any thread count.
#include "ImageProcessor.h"
#include "Inflation.h"
#include "MaskedBlur.h"
#include "OutlineDistance.h"
#include "ProcessorFixture.h"
#include "ReferenceNormals.h"
#include "ReferencePicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using Picture = std::function<Colour(int x, int y, int w, int h)>;

// A blob with a hole, painted light and dark, antialiased alpha at its rim.
Colour Blob(int x, int y, int w, int h)
{
    const float u = (x + 0.5f) / w * 2 - 1, v = (y + 0.5f) / h * 2 - 1;
    const float r = std::sqrt(u * u + v * v);
    // The hole is centred at (0.3, -0.2) in these -1 to 1 coordinates with radius 0.15, so it cuts
    // a second outline inside the blob. In the 53 x 1 case v is 0 in the whole row, the distance
    // never falls below 0.2, and that picture has no hole.
    const float hole = std::hypot(u - 0.3f, v + 0.2f);
    float alpha = r < 0.85f ? 1.0f : r < 0.95f ? 0.5f : 0.0f;
    if (hole < 0.15f)
        alpha = 0;
    const float light = 0.5f + 0.4f * std::cos(6 * u) * std::sin(5 * v) + 0.1f * PixelNoise(x, y);
    // The paint goes on under alpha 0, so a generator that mixed in masked pixels where the
    // reference leaves them out would give other values.
    return Colour(light, 0.8f * light, PixelNoise(x, y, 3), alpha);
}

// Opaque everywhere: the image border is the outline.
Colour Opaque(int x, int y, int, int)
{
    return Colour(PixelNoise(x, y), PixelNoise(x, y, 1), PixelNoise(x, y, 2), 1);
}

// A sprite on a magenta background with no alpha: the key makes the outline.
Colour Keyed(int x, int y, int w, int h)
{
    // Doubled coordinates keep the diamond centred in whole numbers for odd sizes too. At 31 x 27
    // the pixel (15, 13) gives 1 + 1 = 2, below 27, and is sprite; the corner (0, 0) gives 31 + 27
    // = 58 and is background.
    const bool sprite = std::abs(2 * x - w) + std::abs(2 * y - h) < std::min(w, h);
    // On every third diagonal the background is 8 steps of 255 off pure magenta in green, within
    // the tolerance of 10 set by the ColourKey case, so the key has to match nearly equal colours
    // as well as the exact one.
    return sprite ? Colour(0.3f + 0.5f * PixelNoise(x, y), 0.6f, 0.2f, 1)
                  : Colour(1, (x + y) % 3 == 0 ? 8 / 255.0f : 0, 1, 1);
}

Colour Transparent(int, int, int, int)
{
    return Colour(0.4f, 0.4f, 0.4f, 0);
}

// Scattered holes, so the brute-force distances stay short on a large picture.
Colour Speckled(int x, int y, int w, int h)
{
    Colour c = Blob(x, y, w, h);
    // The hash depends on the position alone, so the holes fall in the same places each time the
    // picture is built.
    if (PixelHash(x, y, 9) % 23 == 0)
        c.a = 0;
    return c;
}

// One row of the table: a painted picture, its size, and the change made to default settings
// before the run. Settings that tune leaves alone keep their defaults.
struct PictureCase
{
    // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits
    // and underscores.
    const char* name;
    int width, height;
    Picture picture;
    std::function<void(PictureHeightSettings&)> tune;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PictureCase; without it a failure prints the struct as raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

void Defaults(PictureHeightSettings&) {}

void AllSources(PictureHeightSettings& s)
{
    s.bevel = 0.7f;
    s.bevelWidth = 5;
    s.detail = 1.3f;
    s.detailRadius = 3;
    s.strength = 1.5f;
}

const PictureCase cases[] = {
    {"BlobDefaults", 40, 32, Blob, Defaults},
    {"BlobAllSources", 37, 29, Blob, AllSources},
    {"LinearBevelOnly", 33, 21, Blob,
     [](PictureHeightSettings& s)
     {
         // With shape and detail at 0 the bevel is the only source left, so a mismatch here points
         // to the distances or the profile.
         s.shape = 0;
         s.detail = 0;
         s.bevel = 1;
         s.bevelProfile = BevelProfile::Linear;
     }},
    {"SharpBevelWiderThanSprite", 20, 20, Blob,
     [](PictureHeightSettings& s)
     {
         s.bevel = 1;
         // Wider than the whole 20 x 20 picture: no pixel is 40 away from the outline, so the rim
         // never reaches its level part.
         s.bevelWidth = 40;
         s.bevelProfile = BevelProfile::Sharp;
     }},
    {"InvertedGreenDetailLargeRadius", 30, 30, Blob,
     [](PictureHeightSettings& s)
     {
         s.detailChannel = DetailChannel::Green;
         s.detailInvert = true;
         // More than twice the picture's 30 pixels, so the blur window reaches past the borders
         // from every pixel.
         s.detailRadius = 64;
     }},
    {"OpaqueBorderIsOutline", 24, 17, Opaque, AllSources},
    {"ColourKey", 31, 27, Keyed,
     [](PictureHeightSettings& s)
     {
         s.useColourKey = true;
         s.keyTolerance = 10;
         s.bevel = 0.5f;
     }},
    {"FullyTransparent", 12, 9, Transparent, AllSources},
    {"OneByOne", 1, 1, Opaque, AllSources},
    {"OneColumn", 1, 40, Opaque, AllSources},
    {"OneRow", 53, 1, Blob, AllSources},
    {"TwoByThree", 2, 3, Opaque, AllSources},
    // Large enough for threads: every pass split among workers, on the finest level
    // alone, then on the next one too (where each correction starts from zero).
    {"ThreadedOddSize", 301, 257, Speckled, AllSources},
    {"TwoLevelsInBands", 600, 522, Speckled, Defaults},
};

class PictureEquivalence : public ::testing::TestWithParam<PictureCase>
{
protected:
    PictureHeightSettings Settings() const
    {
        PictureHeightSettings s;
        GetParam().tune(s);
        return s;
    }
    // Paints a new copy at each call. The reference and each processor read separate copies, so a
    // picture function must depend only on its arguments.
    std::unique_ptr<Image> Diffuse() const
    {
        const PictureCase& c = GetParam();
        return MakeImage(c.width, c.height,
                         [&](int x, int y) { return c.picture(x, y, c.width, c.height); });
    }
    // Each run gets a new processor, so maps left by an earlier thread count cannot pass for the
    // result of the next.
    std::unique_ptr<ImageProcessor> Set() const
    {
        auto p = std::make_unique<ImageProcessor>(nullptr, TestResourcePath(), nullptr);
        LoadBlanks(*p);
        p->StoreImage(ImageType::Diffuse, Diffuse());
        return p;
    }
};

void ExpectSameNormals(const std::vector<Vector3D>& fast, const std::vector<Vector3D>& reference)
{
    // A failed ASSERT returns from this helper only, which is enough to keep the loop from
    // indexing past the shorter vector.
    ASSERT_EQ(fast.size(), reference.size());
    // Differences are counted so that a broken generator gives one failure instead of thousands.
    // The test negates equality, so a NaN counts as differing even when both sides hold one.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < fast.size(); ++i)
        if (!(fast[i].x == reference[i].x && fast[i].y == reference[i].y &&
              fast[i].z == reference[i].z))
            ++differing;
    EXPECT_EQ(differing, 0u);
}
} // namespace

TEST_P(PictureEquivalence, NormalsMatchReferenceAtAnyThreadCount)
{
    const PictureCase& c = GetParam();
    const PictureHeightSettings settings = Settings();
    const ReferencePicture picture = ReadReferencePicture(*Diffuse());
    const std::vector<std::uint8_t> inside = ReferenceSilhouette(picture, settings);
    const std::vector<Vector3D> expected =
        ReferenceNormalsFromHeight(ReferenceHeight(picture, inside, settings, false), inside,
                                   c.width, c.height, settings.strength);
    // The reference is computed once, outside the loop, and each thread count is held to it. Seven
    // workers cannot share the large pictures' rows evenly: 257 is 7 x 36 + 5 and 522 is 7 x 74 +
    // 4.
    for (int threads : {1, 2, 7})
    {
        SCOPED_TRACE(threads);
        auto set = Set();
        WithThreads(threads, [&] { set->GenerateNormalsFromPicture(settings, false); });
        ASSERT_TRUE(set->IsLoaded(ImageType::Normal));
        EXPECT_EQ(set->GetImage(ImageType::Normal)->Width(), c.width);
        // Compares the float normals of level 0, not the map's pixels, so rounding to a pixel
        // cannot hide a small difference.
        ExpectSameNormals(set->NormalLevel(0), expected);
    }
}

// Runs the stages behind the heights one at a time on the same silhouette, so that when the
// normals differ this test shows whether the solver, the distances or the blur is the cause.
TEST_P(PictureEquivalence, PartsMatchReference)
{
    const PictureCase& c = GetParam();
    const PictureHeightSettings settings = Settings();
    const ReferencePicture picture = ReadReferencePicture(*Diffuse());
    const std::vector<std::uint8_t> inside = ReferenceSilhouette(picture, settings);
    const std::size_t count = inside.size();
    const std::vector<float> u = ReferenceInflationSolution(inside, c.width, c.height);
    // Squared distances between pixels are whole numbers, so they can be compared exactly with no
    // square root in between.
    const std::vector<std::int32_t> squared = ReferenceSquaredDistances(inside, c.width, c.height);
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = static_cast<float>(picture.green[i]) / 255.0f;
    for (int threads : {1, 7})
    {
        SCOPED_TRACE(threads);
        WithThreads(threads,
                    [&]
                    {
                        std::vector<float> solution(count);
                        Inflation::Solve(inside.data(), c.width, c.height, solution.data());
                        EXPECT_EQ(solution, u);
                        std::vector<std::int32_t> distances(count);
                        OutlineDistance::SquaredDistances(inside.data(), c.width, c.height,
                                                          distances.data());
                        EXPECT_EQ(distances, squared);
                        // Blur receives the radius as it stands while the reference gets it
                        // limited to MaxRadius, so Blur has to apply the same limit itself. Radius
                        // 0 is the smallest window.
                        for (int radius : {0, 1, 5, 70})
                        {
                            std::vector<float> blurred(count);
                            MaskedBlur::Blur(values.data(), inside.data(), c.width, c.height,
                                             radius, blurred.data());
                            EXPECT_EQ(blurred,
                                      ReferenceBlur(values, inside, c.width, c.height,
                                                    std::min(radius, MaskedBlur::MaxRadius)))
                                << "radius " << radius;
                        }
                    });
    }
}

TEST_P(PictureEquivalence, SpecularMatchesReference)
{
    const PictureCase& c = GetParam();
    const PictureHeightSettings outline = Settings();
    PictureSpecularSettings gloss;
    gloss.threshold = 0.3f;
    gloss.contrast = 3;
    // Ties inversion to the width so that the table covers both ways: 40 is inverted, 37 is not.
    // Changing a case's width from even to odd changes what it checks here.
    gloss.invert = c.width % 2 == 0;
    gloss.blur = 2;
    const ReferencePicture picture = ReadReferencePicture(*Diffuse());
    // The reference values go through an Image as well, so both sides are rounded to pixels before
    // they are compared.
    auto expected = Image::Grey(c.width, c.height);
    expected->WriteGreys(
        ReferenceSpecular(picture, ReferenceSilhouette(picture, outline), gloss).data());
    for (int threads : {1, 7})
    {
        auto set = Set();
        WithThreads(threads, [&] { set->GenerateSpecularFromPicture(outline, gloss); });
        ASSERT_TRUE(set->IsLoaded(ImageType::Specular));
        EXPECT_TRUE(SamePixels(*set->GetImage(ImageType::Specular), *expected)) << threads;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureEquivalence, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The picture's detail on normals from profiles: the profiles' level 0 from their own
// reference, the detail laid on it as the reference does.
TEST(PictureBlendEquivalence, DetailOnProfileNormalsMatchesReference)
{
    const int w = 48, h = 36;
    // Called once for the reference and once for the fast path, so the two start from equal inputs
    // and share no state.
    auto make = [&]
    {
        auto p = std::make_unique<ImageProcessor>(nullptr, TestResourcePath(), nullptr);
        LoadBlanks(*p);
        p->StoreImage(ImageType::Left,
                      MakeProfile(w, h, [&](int x, int) { return 1.0f - x / float(w); }));
        p->StoreImage(ImageType::Top,
                      MakeProfile(w, h, [&](int, int y) { return 1.0f - y / float(h); }));
        p->StoreImage(ImageType::Diffuse,
                      MakeImage(w, h, [&](int x, int y) { return Blob(x, y, w, h); }));
        return p;
    };
    PictureHeightSettings settings;
    settings.detail = 2;
    settings.detailRadius = 3;
    auto reference = make();
    ReferenceGenerateNormals(*reference, 1, 0, 0, true, false);
    // A copy, because ReferenceBlendDetail below takes these normals as its input and writes the
    // blended ones over them.
    std::vector<Vector3D> expected = reference->NormalLevel(0);
    const ReferencePicture picture = ReadReferencePicture(*reference->GetImage(ImageType::Diffuse));
    const std::vector<std::uint8_t> inside = ReferenceSilhouette(picture, settings);
    ReferenceBlendDetail(
        ReferenceNormalsFromHeight(ReferenceHeight(picture, inside, settings, true), inside, w, h,
                                   settings.strength),
        expected);
    auto fast = make();
    // The normals must exist before the blend, which lays detail on them. The arguments repeat
    // those given to the reference above; a change to one call needs the same change in the other.
    fast->GenerateNormals(1, 0, 0, true, false, false);
    fast->BlendPictureDetail(settings, false);
    ExpectSameNormals(fast->NormalLevel(0), expected);
}
