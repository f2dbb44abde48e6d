// Scenes of several lights, judged in the frame: each light adds its own light, from its
// own side and in its own colour, with its own switches.
#include "LightIcons.h"
#include "RenderFixture.h"

#include "ProcessorFixture.h"

#include <set>

namespace
{
Colour Flat(int, int)
{
    return Colour(0.5f, 0.5f, 1, 1);
}
Colour Dome(int x, int y)
{
    return HemisphereNormal(x, y, 64);
}

double Mean(const QImage& image, int channel, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const QRgb p = image.pixel(x, y);
            sum += channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p);
        }
    return sum / ((x1 - x0) * (y1 - y0));
}

// The dome's halves, inside its disc.
double Left(const QImage& image, int channel = 0)
{
    return Mean(image, channel, 16, 48, 56, 80);
}
double Right(const QImage& image, int channel = 0)
{
    return Mean(image, channel, 72, 48, 112, 80);
}

Light At(Vector3D position, Colour colour = Colour(1, 1, 1))
{
    Light light;
    light.position = position;
    light.colour = colour;
    light.intensity = 1;
    return light;
}

class LightListRenderTest : public RenderFixture
{
protected:
    LightList& Lights() { return preview->lighting.lights(); }
};

TEST_F(LightListRenderTest, TwoLightsOnOppositeSidesLightBothHalves)
{
    UseMaps(Dome);
    preview->lighting.specularMultiplier = 0;
    Lights().First() = At(Vector3D(-2, 0, 0.5f));
    const QImage leftOnly = Render();
    EXPECT_GT(Left(leftOnly), Right(leftOnly) + 60);

    Lights().Add(At(Vector3D(2, 0, 0.5f)));
    const QImage both = Render();
    // Each half as bright as its own light makes it, the far light adding little.
    EXPECT_NEAR(Left(both), Left(leftOnly), 12);
    EXPECT_GT(Right(both), Right(leftOnly) + 60);
    EXPECT_NEAR(Right(both), Left(both), 6);

    // Warm from the left, cold from the right: each half takes its light's colour.
    Lights()[0].colour = Colour(1, 0.6f, 0.3f);
    Lights()[1].colour = Colour(0.3f, 0.6f, 1);
    const QImage tinted = Render();
    EXPECT_GT(Left(tinted, 0), Left(tinted, 2) + 60);
    EXPECT_GT(Right(tinted, 2), Right(tinted, 0) + 60);
}

TEST_F(LightListRenderTest, ALightThatIsOffAddsNothing)
{
    UseMaps(Dome);
    Lights().First() = At(Vector3D(-1, 0.5f, 0.8f));
    const QImage one = Render();
    Light other = At(Vector3D(1, -0.5f, 0.5f), Colour(0, 1, 0));
    other.on = false;
    Lights().Add(other);
    EXPECT_EQ(Render(), one);
    Lights()[1].on = true;
    EXPECT_NE(Render(), one);
    // Light 1 off too: no direct light at all, and no ambient in this fixture.
    Lights()[0].on = Lights()[1].on = false;
    EXPECT_EQ(Mean(Render(), 0, 0, 0, size, size), 0);
}

TEST_F(LightListRenderTest, OnlyLightsThatCastShadowsAreShadowed)
{
    // A wall in columns 20 to 23 and two equal lights low from the left.
    UseMaps(Flat, [](int x, int) { return x >= 20 && x < 24 ? Colour(1, 1, 1) : Colour(0, 0, 0); });
    preview->display.depthMultiplier = 10;
    preview->lighting.specularMultiplier = 0;
    preview->lighting.shadows = true;
    for (int i = 0; i < 2; ++i)
    {
        Light light = At(Vector3D(-1, 0, 0.4f));
        light.type = LightType::Directional;
        light.intensity = 0.5f;
        if (i == 0)
            Lights().First() = light;
        else
            Lights().Add(light);
    }
    auto behind = [this] { return MeanRed(Render(), 52, 40, 72, 88); };
    const double bothCast = behind();
    Lights()[1].castsShadows = false;
    const double oneCasts = behind();
    Lights()[0].castsShadows = false;
    const double noneCast = behind();
    EXPECT_LT(bothCast, noneCast * 0.25);
    EXPECT_NEAR(oneCasts, (bothCast + noneCast) / 2, 8);
    // Sixteen such lights share the march's samples (two each): coarser, but the wall
    // still shades.
    Lights()[0].castsShadows = Lights()[1].castsShadows = true;
    for (int i = 0; i < 2; ++i)
        Lights()[i].intensity = 1.0f / LightList::MaxLights;
    while (!Lights().Full())
        Lights().Add(Lights()[0]);
    EXPECT_LT(behind(), noneCast * 0.75);
    while (Lights().Count() > 2)
        Lights().Remove(2);
    for (int i = 0; i < 2; ++i)
        Lights()[i].intensity = 0.5f;
    // The switch in the shader settings still turns every shadow off.
    Lights()[0].castsShadows = Lights()[1].castsShadows = true;
    preview->lighting.shadows = false;
    EXPECT_NEAR(behind(), noneCast, 1);
}

TEST_F(LightListRenderTest, ARadiusFadesAPointLightToNothingAtIt)
{
    UseMaps(Flat);
    preview->lighting.specularMultiplier = 0;
    Lights().First() = At(Vector3D(0, 0, 0.3f));
    auto centreAndCorner = [this]
    {
        const QImage image = Render();
        return std::make_pair(MeanRed(image, 60, 60, 68, 68), MeanRed(image, 0, 0, 8, 8));
    };
    const auto [centre, corner] = centreAndCorner();
    EXPECT_GT(corner, 40);
    Lights().First().radius = 1;
    const auto [fadedCentre, fadedCorner] = centreAndCorner();
    EXPECT_EQ(fadedCorner, 0); // the corner lies 1.4 away
    EXPECT_GT(fadedCentre, centre * 0.8);
    // Halfway out the light has faded, but smoothly: neither full nor gone.
    const double halfway = MeanRed(Render(), 94, 62, 98, 66);
    EXPECT_GT(halfway, 10);
    EXPECT_LT(halfway, fadedCentre * 0.9);
    // Directional lights have no position to fade from.
    Lights().First().type = LightType::Directional;
    EXPECT_GT(MeanRed(Render(), 0, 0, 8, 8), 40);
}

TEST_F(LightListRenderTest, CelShadingStepsTheSumOfTheLights)
{
    UseMaps(Dome);
    preview->lighting.specularMultiplier = 0;
    Lights().First() = At(Vector3D(-1, 1, 1));
    Lights().First().intensity = 0.8f; // steps of 102: no level lies half way between bytes
    Light second = At(Vector3D(1, -0.2f, 0.6f));
    second.intensity = 0.8f;
    Lights().Add(second);
    preview->lighting.celShading = true;
    preview->lighting.celShadingLevels = 3;
    for (ShaderEnum program : {StandardPhong, PhongWard})
    {
        preview->SelectShader(program);
        const QImage image = Render();
        std::set<int> levels;
        for (int y = 8; y < 120; ++y)
            for (int x = 8; x < 120; ++x)
                levels.insert(qRed(image.pixel(x, y)));
        // Steps of each light apart would give up to nine mixtures of the two.
        EXPECT_LE(levels.size(), 3u) << program << ": " << ::testing::PrintToString(levels);
        EXPECT_GE(levels.size(), 2u) << program;
    }
}

TEST_F(LightListRenderTest, SixteenDimLightsAddUpToOneBrightOne)
{
    UseMaps(Dome);
    preview->lighting.specularMultiplier = 0;
    Lights().First() = At(Vector3D(-1, 0.5f, 1));
    const QImage one = Render();
    Lights().First().intensity = 1.0f / LightList::MaxLights;
    while (!Lights().Full())
        Lights().Add(Lights().First());
    const QImage sixteen = Render();
    EXPECT_NEAR(Left(sixteen), Left(one), 1.5);
    EXPECT_NEAR(Right(sixteen), Right(one), 1.5);
    // Every one of them counts: without the last the dome is darker.
    Lights().Remove(LightList::MaxLights - 1);
    EXPECT_LT(Left(Render()), Left(one) - 2);
}

TEST_F(LightListRenderTest, EachIconShowsInItsLightsColourAndCanBeHidden)
{
    // A black sprite without highlights, so only the icons show.
    UseMaps(Flat);
    processor->StoreImage(ImageType::Diffuse,
                          MakeImage(64, 64, [](int, int) { return Colour(0, 0, 0, 1); }));
    preview->lighting.specularMultiplier = 0;
    preview->lighting.settings.showLight = true;
    Lights().First() = At(Vector3D(-0.5f, 0, 1));
    Lights().Add(At(Vector3D(0.5f, 0, 1), Colour(0, 0, 0.4f)));
    Light off = At(Vector3D(0, 0.6f, 1), Colour(0, 1, 0));
    off.on = false;
    Lights().Add(off);
    auto colours = [](const QImage& image, int x0, int y0, int x1, int y1)
    {
        std::set<QRgb> seen;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (image.pixel(x, y) != qRgb(0, 0, 0))
                    seen.insert(image.pixel(x, y) & 0xffffff);
        return seen;
    };
    const QImage shown = Render();
    // Light 1 is selected: the icon colour the one light always had, its own white
    // inside. The dim blue light's icon at full brightness, the green one dimmed as it
    // is off.
    EXPECT_EQ(colours(shown, 8, 48, 56, 80), (std::set<QRgb>{0xffd94c, 0xffffff}));
    EXPECT_EQ(colours(shown, 72, 48, 120, 80), (std::set<QRgb>{0x0000ff}));
    EXPECT_EQ(colours(shown, 48, 8, 80, 40), (std::set<QRgb>{0x005900}));

    preview->lighting.selectedLight = 1;
    EXPECT_EQ(colours(Render(), 72, 48, 120, 80), (std::set<QRgb>{0xffd94c, 0x0000ff}));
    // Alone, light 1's icon is the one light's icon as it always was.
    Lights().Remove(2);
    Lights().Remove(1);
    EXPECT_EQ(colours(Render(), 8, 48, 56, 80), (std::set<QRgb>{0xffd94c}));

    preview->lighting.settings.showLight = false;
    EXPECT_TRUE(colours(Render(), 0, 0, size, size).empty());
}
} // namespace
