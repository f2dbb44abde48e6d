// With one light the preview draws exactly what it drew before lights became a list:
// every frame and render of a scene matches, pixel for pixel, the same scene drawn with
// the shader files of the one-light preview (kept in OneLightShaders as the oracle; the
// preview still hands them light 1 through their own uniforms).
#include "LightingRender.h"
#include "RenderFixture.h"
#include "SpineData.h"

#include "ProcessorFixture.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
// Pixels with a channel more than `tolerance` apart, or -1 for images of different sizes
// or formats.
int Differing(const QImage& a, const QImage& b, int tolerance = 0)
{
    // With -1 for images that cannot be compared, a check for 0 differences fails instead of
    // passing by accident.
    if (a.size() != b.size() || a.format() != b.format())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
        {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The whole condition adds at most 1, so a pixel counts once however many of its
            // channels differ. The comparison is strict: with a tolerance of 1, a difference of
            // one level passes.
            count += std::abs(qRed(p) - qRed(q)) > tolerance ||
                     std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                     std::abs(qBlue(p) - qBlue(q)) > tolerance ||
                     std::abs(qAlpha(p) - qAlpha(q)) > tolerance;
        }
    return count;
}

// The largest difference of any channel at any pixel; -1 for images of other sizes.
int MostApart(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return -1;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
        {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The shifts pick blue, green, red and alpha out of the QRgb. The casts to int come
            // before the subtraction, as unsigned values would wrap round when the second is
            // larger.
            for (int shift : {0, 8, 16, 24})
                most = std::max(most, std::abs(static_cast<int>((p >> shift) & 0xff) -
                                               static_cast<int>((q >> shift) & 0xff)));
        }
    return most;
}

// A scene states only how it departs from the defaults that Draw() sets before calling `set`.
struct Scene
{
    const char* name;
    std::function<void(LightingPreview&)> set;
};

// Draws a list of scenes under one set of shader files, swaps the files in the test's own resource
// folder, and draws the list again for comparison. The swap is not undone within a test, so
// everything that needs the current shaders has to be drawn before it.
class OneLightTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        // A skip in the base SetUp() returns only from that function, so without this check the
        // code below would run on regardless.
        if (IsSkipped())
            return;
        // Has to come before the shaders are loaded and swapped: UseOneLightShaders() deletes and
        // replaces files under this folder.
        UseOwnResources();
        StoreMaps();
        preview->LoadShaders();
        preview->lighting.settings.showLight = true;
        // The ambient and light colours have unequal channels, so that mixed-up channels or
        // swapped upper and lower colours would change the picture. Draw() does not reset these
        // values; they hold for all scenes.
        preview->lighting.settings.upperAmbientColour = Colour(0.3f, 0.25f, 0.2f);
        preview->lighting.settings.lowerAmbientColour = Colour(0.1f, 0.15f, 0.3f);
        preview->lighting.firstLight().colour = Colour(1, 0.9f, 0.7f);
        preview->lighting.firstLight().intensity = 0.8f;
    }

    // Every map a program reads, with detail everywhere: a dome with noise in its
    // normals, a ridge in its depth, noisy specular (and gloss), AO and emissive, a flow
    // over half of it, and a palette of four ramps.
    void StoreMaps()
    {
        const int n = 64;
        processor->StoreImage(ImageType::Normal,
                              MakeImage(n, n,
                                        [](int x, int y)
                                        {
                                            Colour c = HemisphereNormal(x, y, 64);
                                            c.r += (PixelNoise(x, y, 1) - 0.5f) * 0.1f;
                                            return c;
                                        }));
        processor->StoreImage(ImageType::Diffuse,
                              MakeImage(n, n,
                                        [](int x, int y)
                                        {
                                            // Transparent outside a circle of radius 31 round (32,
                                            // 32). Pixel (1, 32) gives 961, which is not above
                                            // 961, and stays opaque; (0, 32) gives 1024 and is
                                            // clear.
                                            const bool clear =
                                                (x - 32) * (x - 32) + (y - 32) * (y - 32) > 31 * 31;
                                            return Colour(0.9f, 0.2f + 0.6f * PixelNoise(x, y, 2),
                                                          0.5f, clear ? 0.0f : 1.0f);
                                        }));
        processor->StoreImage(ImageType::Depth, MakeImage(n, n,
                                                          [](int x, int y)
                                                          {
                                                              // The ridge fills columns 28 to 31 at full depth
                                                              // above low noise, giving the shadow scenes
                                                              // something to cast.
                                                              const float d =
                                                                  x >= 28 && x < 32
                                                                      ? 1.0f
                                                                      : 0.3f * PixelNoise(x, y, 3);
                                                              return Colour(d, d, d);
                                                          }));
        processor->StoreImage(ImageType::Specular,
                              MakeImage(n, n,
                                        [](int x, int y)
                                        {
                                            const float s = PixelNoise(x, y, 4);
                                            // Alpha has noise of its own, so reading gloss from it
                                            // gives another picture than the specular level would.
                                            return Colour(s, s, s, PixelNoise(x, y, 5));
                                        }));
        processor->StoreImage(ImageType::AO, MakeImage(n, n,
                                                       [](int x, int y)
                                                       {
                                                           const float a =
                                                               0.5f + 0.5f * PixelNoise(x, y, 6);
                                                           return Colour(a, a, a);
                                                       }));
        processor->StoreImage(ImageType::Emissive,
                              MakeImage(n, n,
                                        [](int x, int)
                                        { return x < 8 ? Colour(0, 0.3f, 0) : Colour(0, 0, 0); }));
        processor->StoreImage(
            ImageType::Anisotropy,
            MakeImage(n, n,
                      [](int, int y) { return y < 32 ? Colour(0.9f, 0.6f, 0) : Colour(0, 0, 0); }));
        processor->StoreImage(ImageType::Index,
                              MakeImage(n, n,
                                        [](int x, int)
                                        {
                                            // The integer division gives four bands of 16 columns,
                                            // and the half puts each value in the middle of its
                                            // quarter: 0.125, 0.375, 0.625 and 0.875. Column 20 is
                                            // in band 1 and gets 0.375, well away from the border
                                            // between two ramps.
                                            const float v = (static_cast<float>(x / 16) + 0.5f) / 4;
                                            return Colour(v, v, v);
                                        }));
        processor->StoreImage(ImageType::Palette, MakeImage(4, 6,
                                                            [](int x, int y)
                                                            {
                                                                // Runs from 1 in row 0 down to 1/6 in row 5, so no
                                                                // entry is black.
                                                                const float shade = 1.0f - y / 6.0f;
                                                                // The two bits of the column switch red and green:
                                                                // the four ramps are blue, red with blue, green with
                                                                // blue, and all three.
                                                                return Colour(shade * (x & 1),
                                                                              shade * (x >> 1),
                                                                              shade * 0.5f);
                                                            }));
        processor->ComputeBestDimensions();
        // Fills the depth array from the map stored above, so it has to follow that StoreImage()
        // call.
        processor->PopulateDepthArrayFromMap();
    }

    // The shaders of the one-light preview over the current ones.
    void UseOneLightShaders()
    {
        // File names are appended directly, so the path has to end in a slash.
        const QString oracle = VANTOR_ONE_LIGHT_SHADERS;
        for (const QString& file : QDir(oracle).entryList(QDir::Files))
        {
            // QFile::copy() refuses to overwrite an existing file, so the old one has to go first.
            QFile::remove(OwnRoot() + "Shaders/" + file);
            ASSERT_TRUE(QFile::copy(oracle + file, OwnRoot() + "Shaders/" + file))
                << file.toStdString();
        }
        // The replaced files have no effect on the programs until they are loaded again.
        preview->LoadShaders();
    }

    // Each scene from a fresh light and display, as a frame, a native render and a GIF
    // frame at a quarter orbit.
    std::vector<QImage> Draw(const std::vector<Scene>& scenes)
    {
        // Three images per scene, in scene order. Callers rely on this: image i belongs to scene i
        // / 3, and i % 3 tells frame, native render and GIF frame apart.
        std::vector<QImage> images;
        for (const Scene& scene : scenes)
        {
            preview->SelectShader(StandardPhong);
            preview->display = PreviewDisplay();
            preview->camera = Camera(size, size);
            PreviewLighting& l = preview->lighting;
            // Drops what an earlier scene added, such as the black light, from the end so that
            // light 1 remains. Its colour and intensity are not reset here, so a scene that
            // changed them would affect those after it.
            while (l.lights().Count() > 1)
                l.lights().Remove(l.lights().Count() - 1);
            l.firstLight().position = Vector3D(-0.8f, 0.5f, 0.6f);
            l.firstLight().type = LightType::Point;
            l.firstLight().attenuation = 0;
            l.settings.wrap = 0;
            l.shadows = l.celShading = l.glossFromSpecAlpha = false;
            l.animationType = NoAnimation;
            // Matches the z given to the light above. The position is written directly, which
            // leaves this setting behind, and the orbits take their height from the setting.
            l.lightZSetting = 0.6f;
            // Comes after all the resets, which would otherwise wipe out the scene's own changes.
            scene.set(*preview);
            images.push_back(Render());
            images.push_back(
                LightingRender::Still(*preview, LightingRender::FramingOf(*preview, true)));
            QOpenGLFramebufferObject gifFrame(size, size);
            images.push_back(preview->RenderAtAnimationTime(0.25f, &gifFrame, nullptr));
            // The next scene's Render() belongs in the fixture's framebuffer, and gifFrame is
            // destroyed at the end of this pass.
            framebuffer->bind();
        }
        return images;
    }
};

void Program(LightingPreview& p, ShaderEnum which)
{
    p.SelectShader(which);
}

void Cel(LightingPreview& p, int levels)
{
    p.lighting.celShading = true;
    // Set together with the switch because Draw() resets only the switch; a scene that turned cel
    // shading on alone would inherit the previous scene's levels.
    p.lighting.celShadingLevels = levels;
}

const std::vector<Scene>& Scenes()
{
    // Built once and in a fixed order, so that an index means the same scene in every drawing and
    // in the failure messages. The first scene changes nothing and serves as the plain picture to
    // compare with.
    static const std::vector<Scene> scenes = {
        {"point light", [](LightingPreview&) {}},
        {"directional",
         [](LightingPreview& p) { p.lighting.firstLight().type = LightType::Directional; }},
        {"attenuated and wrapped",
         [](LightingPreview& p)
         {
             p.lighting.firstLight().attenuation = 0.2f;
             p.lighting.settings.wrap = 0.5f;
         }},
        {"shadows, low light",
         [](LightingPreview& p)
         {
             p.lighting.shadows = true;
             // A strong depth and a light low on the left make the ridge's shadow long enough to
             // matter in the picture.
             p.display.depthMultiplier = 12;
             p.lighting.firstLight().position = Vector3D(-1.5f, 0.2f, 0.3f);
         }},
        {"cel", [](LightingPreview& p) { Cel(p, 4); }},
        {"cel with shadows",
         [](LightingPreview& p)
         {
             Cel(p, 3);
             p.lighting.shadows = true;
         }},
        {"gloss from specular alpha",
         [](LightingPreview& p) { p.lighting.glossFromSpecAlpha = true; }},
        {"Phong/Ward", [](LightingPreview& p) { Program(p, PhongWard); }},
        {"Phong/Ward, cel and shadows",
         [](LightingPreview& p)
         {
             Program(p, PhongWard);
             Cel(p, 5);
             p.lighting.shadows = true;
         }},
        {"palette", [](LightingPreview& p) { Program(p, CelPalette); }},
        {"palette, cel and shadows",
         [](LightingPreview& p)
         {
             Program(p, CelPalette);
             Cel(p, 3);
             p.lighting.shadows = true;
         }},
        {"rotated, filtered, flipped normals",
         [](LightingPreview& p)
         {
             p.display.rotation = 40;
             p.display.textureFiltering = true;
             p.display.normalsFlippedY = true;
         }},
        {"mesh",
         [](LightingPreview& p)
         {
             p.display.drawAsMesh = true;
             p.display.rotation = 30;
         }},
        {"tiled, horizontal orbit",
         [](LightingPreview& p)
         {
             p.display.tiled = true;
             // At 5 units of height the view takes in more than one sprite of two units, so the
             // repeats are visible.
             p.camera.SetHeight(5);
             p.lighting.animationType = HorizontalOrbit;
         }},
    };
    return scenes;
}

TEST_F(OneLightTest, FramesAndRendersMatchTheOneLightPreview)
{
    // Entry 0 is the plain scene's frame, and entries 3, 6, 9 and so on are the frames of the
    // scenes after it.
    const std::vector<QImage> now = Draw(Scenes());
    // Every scene shows something of its own: none can match by drawing nothing.
    for (std::size_t i = 3; i < now.size(); i += 3)
        EXPECT_GT(Differing(now[i], now[0]), 100) << Scenes()[i / 3].name;
    UseOneLightShaders();
    const std::vector<QImage> before = Draw(Scenes());
    // Stops the test before the loop could index past the shorter list.
    ASSERT_EQ(now.size(), before.size());
    const char* kinds[] = {"frame", "render", "GIF frame"};
    for (std::size_t i = 0; i < now.size(); ++i)
    {
        // Image 7, for example, is the render (7 % 3 = 1) of scene 2, "attenuated and wrapped".
        SCOPED_TRACE(std::string(Scenes()[i / 3].name) + ", " + kinds[i % 3]);
        // Two null images have equal size and format and no pixels, so they would count as a
        // perfect match.
        ASSERT_FALSE(now[i].isNull());
        EXPECT_EQ(Differing(now[i], before[i]), 0);
    }
}

// The same scenes with a black light beside light 1.
std::vector<Scene> WithABlackLight(const std::vector<Scene>& scenes)
{
    std::vector<Scene> paired;
    for (const Scene& scene : scenes)
        paired.push_back({scene.name, [set = scene.set](LightingPreview& p)
                          {
                              set(p);
                              // Copied after the scene has run, so the black light has the scene's
                              // own type and attenuation and goes the same way through the shader.
                              Light black = p.lighting.firstLight();
                              black.intensity = 0;
                              // Lights that cast shadows share the samples of the shadow march, so
                              // a casting black light would make light 1's shadow coarser and
                              // change the picture.
                              black.castsShadows = false;
                              black.position = Vector3D(0.6f, -0.4f, 0.7f);
                              p.lighting.lights().Add(black);
                          }});
    return paired;
}

// Several lights are lit in fewer steps than one: the same light arrives either way, so a
// black light beside light 1 changes next to nothing, whatever the program and switches.
void ExpectNextToNothing(const std::vector<QImage>& alone, const std::vector<QImage>& withBlack,
                         const std::vector<Scene>& scenes)
{
    ASSERT_EQ(alone.size(), withBlack.size());
    for (std::size_t i = 0; i < alone.size(); ++i)
    {
        SCOPED_TRACE(scenes[i / 3].name);
        // A level here and there, and a cel step where the light sits on its edge.
        const int pixels = alone[i].width() * alone[i].height();
        // For a 128 x 128 image that allows 81 pixels to differ at all, and the next line allows
        // 16 to differ by more than one level.
        EXPECT_LE(Differing(alone[i], withBlack[i], 0), pixels / 200);
        EXPECT_LE(Differing(alone[i], withBlack[i], 1), pixels / 1000);
    }
}

TEST_F(OneLightTest, ABlackSecondLightChangesNextToNothing)
{
    // Without the icons: the black light's own would show.
    preview->lighting.settings.showLight = false;
    // C++ leaves open which Draw() runs first. Either order works, because each scene starts from
    // the same defaults and leftover lights are removed.
    ExpectNextToNothing(Draw(Scenes()), Draw(WithABlackLight(Scenes())), Scenes());
}

TEST_F(OneLightTest, SkeletonsMatchTheOneLightPreview)
{
    QFile atlas(ownResources.filePath("Square.atlas"));
    ASSERT_TRUE(atlas.open(QIODevice::WriteOnly));
    // One region covering the whole 64 x 64 page, the same size as the stored maps. The file is
    // closed before the rig is loaded, so that its text is on disk by then.
    atlas.write("Square.png\nsize: 64, 64\nr\nbounds: 0, 0, 64, 64\n");
    atlas.close();
    QFile json(ownResources.filePath("Square.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    // The slot colour is uneven, with green at 0.8 and blue at 0.6, so a lost tint would show.
    // Turned by 20 degrees, the 1600 square needs a box of about 2050 on each side, which makes
    // the native render so large.
    json.write(R"({"skeleton": {"spine": "4.1.24"}, "bones": [{"name": "root"}],
      "slots": [{"name": "s", "bone": "root", "color": "ffcc99ff", "attachment": "a"}],
      "skins": [{"name": "default", "attachments": {
        "s": {"a": {"path": "r", "width": 1600, "height": 1600, "rotation": 20}}}}]})");
    json.close();
    preview->spine =
        std::make_unique<SpineData>(ownResources.filePath("Square.json").toStdString());
    ASSERT_TRUE(preview->spine->IsLoaded()) << preview->spine->Error();
    const std::vector<Scene> scenes = {{"skeleton", [](LightingPreview&) {}},
                                       {"skeleton, cel", [](LightingPreview& p) { Cel(p, 4); }}};
    // Drawn with the icons on and the current shaders. The icons go off only for the black-light
    // comparison and come back before the second drawing, which has to match this one.
    const std::vector<QImage> now = Draw(scenes);
    preview->lighting.settings.showLight = false;
    ExpectNextToNothing(Draw(scenes), Draw(WithABlackLight(scenes)), scenes);
    preview->lighting.settings.showLight = true;
    // Only now, since the black-light comparison above is about the current shaders.
    UseOneLightShaders();
    const std::vector<QImage> before = Draw(scenes);
    for (std::size_t i = 0; i < now.size(); ++i)
    {
        SCOPED_TRACE(scenes[i / 3].name);
        // The native render is the rig's size at scale 1, some four million fragments,
        // where the two programs' float rounding may part by a level here and there.
        if (i % 3 == 1)
            EXPECT_LE(MostApart(now[i], before[i]), 1);
        else
            EXPECT_EQ(Differing(now[i], before[i]), 0);
    }
}
} // namespace
