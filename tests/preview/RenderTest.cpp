// What the preview draws, judged as a person looking at it would.
#include "LightingRender.h"
#include "RenderFixture.h"
#include "TextureCache.h"

#include "ProcessorFixture.h"

#include <QDir>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QTemporaryDir>

#include <cstdlib>
#include <set>

namespace
{
Colour Flat(int, int)
{
    // Colours hold normal components shifted from -1..1 to 0..1, so this is (0, 0, 1), facing the
    // viewer.
    return Colour(0.5f, 0.5f, 1, 1);
}
Colour Hemisphere(int x, int y)
{
    return HemisphereNormal(x, y, 64);
}
// Inside the hemisphere's disc, in framebuffer pixels.
bool InDisc(int x, int y)
{
    // The 128-pixel frame has its centre at 64, and the 0.5 measures from pixel centres. A radius
    // of 60 instead of 64 keeps out the rim, where texels of the flat surroundings could mix in.
    const double dx = x + 0.5 - 64, dy = y + 0.5 - 64;
    return dx * dx + dy * dy < 60 * 60;
}
} // namespace

TEST_F(RenderFixture, HemisphereLitFromTheLeftIsBrighterOnTheLeft)
{
    UseMaps(Hemisphere);
    preview->lighting.firstLight().position = Vector3D(-2, 0, 0.5f);
    const QImage lit = Render();
    // The two rectangles mirror each other about column 64, so with even light their means would
    // be alike. The margin of 60 levels asks for a difference one can see.
    EXPECT_GT(MeanRed(lit, 8, 32, 56, 96), MeanRed(lit, 72, 32, 120, 96) + 60);

    // Moving the light to the other side must turn the result around, which rules out a fixed
    // gradient in the picture.
    preview->lighting.firstLight().position = Vector3D(2, 0, 0.5f);
    const QImage right = Render();
    EXPECT_LT(MeanRed(right, 8, 32, 56, 96), MeanRed(right, 72, 32, 120, 96) - 60);
}

TEST_F(RenderFixture, DirectionalLightFromTheFrontLightsEvenly)
{
    UseMaps(Flat);
    preview->lighting.firstLight().type = LightType::Directional;
    // For a directional light the position serves as a direction. It is the same for every pixel,
    // and the flat normals point straight along it, so centre and corners must match.
    preview->lighting.firstLight().position = Vector3D(0, 0, 0.3f);
    const QImage directional = Render();
    const double centre = MeanRed(directional, 56, 56, 72, 72);
    EXPECT_GT(centre, 240);
    EXPECT_NEAR(MeanRed(directional, 0, 0, 16, 16), centre, 2);
    EXPECT_NEAR(MeanRed(directional, 112, 112, 128, 128), centre, 2);

    // The same light as a close point light falls off toward the corners.
    preview->lighting.firstLight().type = LightType::Point;
    // Now the direction differs from pixel to pixel: the light meets the centre head on and the
    // corners at a grazing angle, because it stands so close to the surface.
    const QImage point = Render();
    EXPECT_LT(MeanRed(point, 0, 0, 16, 16), MeanRed(point, 56, 56, 72, 72) - 60);
}

TEST_F(RenderFixture, AttenuationDarkensAsTheLightMovesAway)
{
    UseMaps(Flat);
    preview->lighting.settings.lights.First().attenuation = 0.25f;
    preview->lighting.specularMultiplier = 0; // the highlight would saturate the centre
    // Above any possible mean, so the first distance passes the same comparison as the others.
    double previous = 256;
    for (float z : {0.5f, 1.0f, 2.0f, 4.0f})
    {
        preview->lighting.firstLight().position = Vector3D(0, 0, z);
        const double centre = MeanRed(Render(), 56, 56, 72, 72);
        // Each doubling of the distance has to cost more than 5 levels, so a rounding difference
        // does not pass for attenuation.
        EXPECT_LT(centre, previous - 5) << "light at z = " << z;
        previous = centre;
    }
    // Without attenuation a front light's distance makes no difference at the centre.
    preview->lighting.settings.lights.First().attenuation = 0;
    preview->lighting.firstLight().position = Vector3D(0, 0, 2);
    // At z = 2 the loop above saw the centre dimmed; with attenuation off the same distance gives
    // nearly full white.
    EXPECT_GT(MeanRed(Render(), 56, 56, 72, 72), 250);
}

TEST_F(RenderFixture, RidgeCastsAShadowOnlyWithShadowsOn)
{
    // A wall of full height in columns 20 to 23, lit low from the left.
    UseMaps(Flat, [](int x, int) { return x >= 20 && x < 24 ? Colour(1, 1, 1) : Colour(0, 0, 0); });
    preview->display.depthMultiplier = 10;
    preview->lighting.firstLight().type = LightType::Directional;
    // The direction rises 0.4 for every 1 across, so the shadow is 2.5 times as long as the wall
    // is high. That leaves room both for a dark strip behind the wall and for lit ground further
    // on.
    preview->lighting.firstLight().position = Vector3D(-1, 0, 0.4f);
    // The 64-pixel map is drawn at twice its size, so the wall covers frame columns 40 to 47.
    // Columns 52 to 71 therefore lie behind it and 4 to 31 in front.
    const QImage off = Render();
    preview->lighting.shadows = true;
    const QImage on = Render();
    // Behind the ridge (to its right) darkens; in front of it nothing changes.
    const double behindOff = MeanRed(off, 52, 40, 72, 88), behindOn = MeanRed(on, 52, 40, 72, 88);
    EXPECT_LT(behindOn, behindOff * 0.5);
    // Guards against shadows that fall toward the light or darken the whole picture.
    EXPECT_NEAR(MeanRed(on, 4, 40, 32, 88), MeanRed(off, 4, 40, 32, 88), 2);
    // Far behind, beyond the shadow's length, the light returns.
    EXPECT_NEAR(MeanRed(on, 120, 40, 128, 88), MeanRed(off, 120, 40, 128, 88), 2);
}

TEST_F(RenderFixture, CelShadingLimitsTheLitIntensities)
{
    UseMaps(Hemisphere);
    preview->lighting.firstLight().position = Vector3D(-1, 1, 1);
    // Counts the different red values inside the disc. Black is left out because unlit pixels are
    // no shading level.
    auto litLevels = [this]
    {
        const QImage image = Render();
        std::set<int> levels;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (InDisc(x, y) && qRed(image.pixel(x, y)) > 0)
                    levels.insert(qRed(image.pixel(x, y)));
        return levels.size();
    };
    // Smooth shading has to give many levels first; otherwise the small count below would prove
    // nothing.
    EXPECT_GT(litLevels(), 20u);
    preview->lighting.celShading = true;
    preview->lighting.celShadingLevels = 3;
    EXPECT_LE(litLevels(), 3u);
    // A single level would also satisfy the upper limit, yet it would mean that the shading had
    // vanished.
    EXPECT_GE(litLevels(), 2u);
}

TEST_F(RenderFixture, TiledModeShowsTheNeighbours)
{
    UseMaps(Flat);
    preview->lighting.settings.backgroundColour = Colour(0, 0, 1, 1);
    preview->lighting.firstLight().type = LightType::Directional;
    preview->lighting.firstLight().position = Vector3D(0, 0, 1);
    // The default height of 2 shows one sprite, so 6 shows three, each about 128 / 3 = 42 pixels
    // high and wide.
    preview->camera.SetHeight(6); // three sprite heights across
    auto neighbour = [this]
    {
        const QImage image = Render();
        // 64 + 42 = 106, in the middle of the third that begins near column 85.
        return image.pixel(size / 2 + size / 3, size / 2); // centre of the right neighbour
    };
    EXPECT_EQ(neighbour(), qRgb(0, 0, 255));
    preview->display.tiled = true;
    // The blue background has no red, so a full red channel can only come from the white sprite.
    // The line below checks the neighbour above in the same way, at row 64 - 42 = 22.
    EXPECT_EQ(qRed(neighbour()), 255);
    EXPECT_EQ(qRed(Render().pixel(size / 2, size / 2 - size / 3)), 255);
}

TEST_F(RenderFixture, MeshTurnsItsReliefSideways)
{
    // A wedge: the right edge stands out of the picture, the left edge lies in it.
    UseMaps(Flat,
            [](int x, int)
            {
                // Divided by 63, the last column, so the height runs from exactly 0 at the left
                // edge to exactly 1 at the right.
                const float h = x / 63.0f;
                return Colour(h, h, h);
            });
    // Pure blue marks what the mesh leaves uncovered; a pixel of another colour counts as sprite.
    preview->lighting.settings.backgroundColour = Colour(0, 0, 1, 1);
    preview->lighting.firstLight().type = LightType::Directional;
    preview->lighting.firstLight().position = Vector3D(0, 0, 1);
    preview->display.drawAsMesh = true;
    preview->display.depthMultiplier = 20;
    struct Halves
    {
        int left = 0;
        int right = 0;
    };
    // Sprite pixels of the middle row on either side of the centre.
    auto halves = [this]
    {
        const QImage image = Render();
        Halves h;
        for (int x = 0; x < size; ++x)
            if (image.pixel(x, size / 2) != qRgb(0, 0, 255))
                ++(x < size / 2 ? h.left : h.right);
        return h;
    };
    const Halves front = halves();
    // Seen from the front the relief does not show and the sprite fills the row; two pixels are
    // allowed for its edges.
    EXPECT_GE(front.left + front.right, size - 2);
    // A flat card turned by 40 degrees keeps both halves equal; the raised edge swings out
    // (past the frame here, which clips it).
    preview->display.rotation = 40;
    const Halves turned = halves();
    // The halves must differ by more than 128 / 10 = 12 pixels, well beyond what rasterising a
    // symmetric card could cause.
    EXPECT_GT(std::abs(turned.right - turned.left), size / 10)
        << turned.left << " left, " << turned.right << " right";
    // Edge-on a flat card vanishes; the wedge shows its side.
    preview->display.rotation = 90;
    const Halves profile = halves();
    // More than 128 / 6 = 21 pixels must remain, where a card without relief would leave next to
    // nothing.
    EXPECT_GT(profile.left + profile.right, size / 6);
}

TEST_F(RenderFixture, PaletteProgramPicksTheIndexedColour)
{
    UseMaps(Flat);
    const Colour columns[4] = {Colour(1, 0, 0), Colour(0, 1, 0), Colour(0, 0, 1), Colour(1, 1, 0)};
    // Both rows hold the same colours, so the result depends on the column alone, whichever row
    // the shader reads.
    processor->StoreImage(ImageType::Palette,
                          MakeImage(4, 2, [&](int x, int) { return columns[x]; }));
    processor->GetImage(ImageType::Palette)->SetVerticalWrap(false);
    // A highlight would be added to the palette colour and spoil the exact comparison.
    preview->lighting.specularMultiplier = 0;
    for (int column = 0; column < 4; ++column)
    {
        // Aims at the middle of a palette column and rounds down to a value that eight bits hold
        // exactly. Column 2 gives 2.5 / 4 * 255 = 159, and 159 / 255 = 0.62 lies well between the
        // column's bounds of 0.5 and 0.75.
        const float v = static_cast<int>((column + 0.5f) / 4 * 255) / 255.0f;
        processor->StoreImage(ImageType::Index,
                              MakeImage(64, 64, [v](int, int) { return Colour(v, v, v); }));
        preview->SelectShader(CelPalette);
        preview->lighting.firstLight().position = Vector3D(0, 0, 1);
        const QRgb centre = Render().pixel(size / 2, size / 2);
        EXPECT_EQ(centre, qRgb(static_cast<int>(columns[column].r * 255),
                               static_cast<int>(columns[column].g * 255),
                               static_cast<int>(columns[column].b * 255)))
            << "column " << column;
    }
}

TEST_F(RenderFixture, BrokenShaderKeepsTheLastWorkingProgram)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    const QString source = QString::fromStdString(TestResourcePath());
    QDir().mkpath(root + "Shaders");
    QDir().mkpath(root + "BlankTextures");
    for (const QString& folder : {QString("Shaders"), QString("BlankTextures")})
        for (const QString& file : QDir(source + folder).entryList(QDir::Files))
            QFile::copy(source + folder + "/" + file, root + folder + "/" + file);
    // The test is about to overwrite a shader, so it works on a copy of the resources. The former
    // processor is destroyed here, and the preview needs the new pointer before anything is drawn.
    processor = std::make_unique<ImageProcessor>(nullptr, root.toStdString(), &log);
    LoadBlanks(*processor);
    preview->processor = processor.get();
    UseMaps(Hemisphere);
    preview->LoadShaders();
    preview->lighting.firstLight().position = Vector3D(-2, 0, 0.5f);
    // Drawn with the intact shader from the copied folder, as the reference for the frame after
    // the failure.
    const QImage good = Render();

    QFile phong(root + "Shaders/StandardPhong.fsd");
    ASSERT_TRUE(phong.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The missing semicolon after vec4(1.0) is deliberate: it makes the compiler reject the file.
    phong.write("#version 120\nvoid main() { gl_FragColor = vec4(1.0) }\n");
    phong.close();
    lines.lines.clear();
    // Loading selects StandardPhong again, whichever program was chosen before. That is the one
    // whose file is now broken, so the next frame has to use the program kept from the earlier
    // load.
    preview->SelectShader(PhongWard);
    preview->LoadShaders();
    EXPECT_TRUE(lines.Has("The shader file StandardPhong.fsd failed to compile:"));
    EXPECT_EQ(preview->GetCurrentProgram(), preview->GetProgram(StandardPhong));
    // Compared pixel by pixel: the old program must not only exist but draw exactly as before.
    EXPECT_EQ(Render(), good);

    // Never worked at all: the plain diffuse texture rather than a black frame.
    preview = std::make_unique<LightingPreview>(processor.get());
    preview->log = &log;
    preview->LoadShaders();
    preview->Resize(size, size);
    // A new preview has no earlier program to fall back on. The diffuse map is white all over, so
    // an unlit texture shows pure white where the hemisphere would be shaded.
    const QImage plain = Render();
    EXPECT_EQ(plain.pixel(10, 64), qRgb(255, 255, 255));
}

TEST_F(RenderFixture, TexturesUploadOnlyWhenStale)
{
    UseMaps(Flat);
    Render();
    TextureCache* textures = preview->TexturesOf(QOpenGLContext::currentContext());
    ASSERT_NE(textures, nullptr);
    const Image* normal = processor->GetImage(ImageType::Normal);
    QOpenGLTexture* first = textures->TextureOf(*normal, false);
    ASSERT_NE(first, nullptr);
    Render();
    // The same texture object after a second frame shows that an unchanged map keeps its texture.
    EXPECT_EQ(textures->TextureOf(*normal, false), first);
    EXPECT_FALSE(textures->IsStale(*normal));
    // Changing one pixel in place is enough to make the texture stale; the next frame has to bring
    // it up to date.
    processor->GetImage(ImageType::Normal)->SetPixel(3, 3, Colour(1, 0.5f, 0.5f));
    EXPECT_TRUE(textures->IsStale(*normal));
    Render();
    EXPECT_FALSE(textures->IsStale(*normal));
}

TEST_F(RenderFixture, ReplacedMapsReleaseTheirTexturesWithTheContext)
{
    UseMaps(Flat);
    Render();
    TextureCache* textures = preview->TexturesOf(QOpenGLContext::currentContext());
    ASSERT_NE(textures, nullptr);
    const std::size_t entries = textures->Size();
    // Replaced while no context is current, as a generator does between frames.
    WithoutContext([this] { processor->StoreImage(ImageType::Normal, MakeImage(64, 64, Flat)); });
    // A GL texture can be deleted only with a context current, so the old map's texture has to
    // wait in the cache until the next frame.
    EXPECT_EQ(textures->ReleasableCount(), 1u);
    Render();
    EXPECT_EQ(textures->ReleasableCount(), 0u);
    // The old entry went and the new map's came, so the count is the same; a larger one would mean
    // that replaced maps pile up.
    EXPECT_EQ(textures->Size(), entries);
}

TEST_F(RenderFixture, EachContextHasItsTexturesUntilItIsDestroyed)
{
    UseMaps(Flat);
    QOpenGLContext* first = QOpenGLContext::currentContext();
    QSurface* firstSurface = first->surface();
    Render();
    WithoutContext(
        [&]
        {
            TextureCache* textures = nullptr;
            QOffscreenSurface surface;
            surface.setFormat(first->format());
            surface.create();
            // Held by pointer so that the test can destroy the context at a chosen moment and look
            // at the cache afterwards.
            auto second = std::make_unique<QOpenGLContext>();
            // A failed ASSERT inside a lambda leaves just the lambda; the rest of the test still
            // runs.
            ASSERT_TRUE(second->create());
            ASSERT_TRUE(second->makeCurrent(&surface));
            {
                // The inner block ends the framebuffer object's life while its context still
                // exists, before `second` is reset.
                QOpenGLFramebufferObject target(size, size);
                target.bind();
                preview->LoadShaders();
                preview->RenderScene();
                textures = preview->TexturesOf(second.get());
                ASSERT_NE(textures, nullptr);
                EXPECT_GT(textures->Size(), 0u);
                // Texture names belong to a context, and these two share nothing, so each needs a
                // cache of its own.
                EXPECT_NE(textures, preview->TexturesOf(first));
                EXPECT_FALSE(textures->IsStale(*processor->GetImage(ImageType::Normal)));
            }
            // Kept merely as a key for the lookup below; the context behind it no longer exists by
            // then.
            const QOpenGLContext* gone = second.get();
            second.reset();
            // Released while the context could still be made current; the cache itself
            // goes at the next frame.
            EXPECT_EQ(textures->Size(), 0u);
            EXPECT_EQ(preview->TexturesOf(gone), nullptr);
        });
    first->makeCurrent(firstSurface);
    framebuffer->bind();
    // The programs were last built in the second context, so the first one needs them built again
    // before it can draw.
    preview->LoadShaders();
    TextureCache* textures = preview->TexturesOf(first);
    ASSERT_NE(textures, nullptr);
    // The first context's textures must have outlived the end of the second one, without a new
    // upload.
    EXPECT_FALSE(textures->IsStale(*processor->GetImage(ImageType::Normal)));
    EXPECT_GT(MeanRed(Render(), 0, 0, size, size), 0);
}

TEST_F(RenderFixture, ReloadBetweenFramesBuildsAtTheNextFrame)
{
    UseMaps(Flat);
    preview->SelectShader(CelPalette);
    WithoutContext([this] { preview->LoadShaders(); });
    // Cleared after the reload call, so a loading message found below must have been written
    // during the frame, when a context is current again.
    lines.lines.clear();
    Render();
    EXPECT_TRUE(lines.Has("Loading passthrough shader."));
    // The reload also puts the choice back from the cel palette program to StandardPhong.
    EXPECT_EQ(preview->GetCurrentProgram(), preview->GetProgram(StandardPhong));
}

TEST_F(RenderFixture, AmbientFromAboveAndBelowDimmedByAOAndEmissiveOnTop)
{
    UseMaps(Hemisphere);
    // A black light leaves the ambient colours as the one source of brightness.
    preview->lighting.settings.lights.First().colour = Colour(0, 0, 0, 1);
    preview->lighting.settings.upperAmbientColour = Colour(1, 0, 0, 1);
    preview->lighting.settings.lowerAmbientColour = Colour(0, 0, 1, 1);
    // Averages over columns 48 to 79, which are the 32 in the divisor. Channel 0 is red, and any
    // other number means blue.
    auto mean = [](const QImage& image, int y0, int y1, int channel)
    {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 48; x < 80; ++x)
            {
                const QRgb p = image.pixel(x, y);
                sum += channel == 0 ? qRed(p) : qBlue(p);
            }
        return sum / ((y1 - y0) * 32);
    };
    const QImage ambient = Render();
    // Row 16 lies at (64 - 16.5) / 64 = 0.74 of the radius above the centre, so its normals point
    // well upward and take the red upper colour. Rows 104 to 119 mirror this with the blue lower
    // one.
    EXPECT_GT(mean(ambient, 8, 24, 0), mean(ambient, 8, 24, 2) + 100); // top faces up
    EXPECT_GT(mean(ambient, 104, 120, 2), mean(ambient, 104, 120, 0) + 100);

    // Locked together, the lower colour follows the upper one.
    preview->lighting.settings.ambientLock = true;
    // The lower faces lose their blue because they now get the upper colour, which has none.
    EXPECT_LT(mean(Render(), 104, 120, 2), 1);
    preview->lighting.settings.ambientLock = false;

    // Black means fully occluded, so the strength alone decides how much ambient light is left:
    // all of it at 0, about half at 0.5 and nothing at 1.
    processor->StoreImage(ImageType::AO,
                          MakeImage(64, 64, [](int, int) { return Colour(0, 0, 0); }));
    struct
    {
        float strength;
        double low, high;
    } cases[] = {{0, 200, 256}, {0.5f, 100, 160}, {1, 0, 1}};
    for (const auto& c : cases)
    {
        preview->lighting.aoIntensity = c.strength;
        const double top = mean(Render(), 8, 24, 0);
        EXPECT_GE(top, c.low) << "AO strength " << c.strength;
        EXPECT_LE(top, c.high) << "AO strength " << c.strength;
    }
    processor->StoreImage(ImageType::Emissive,
                          MakeImage(64, 64, [](int, int) { return Colour(0, 0.5f, 0); }));
    // The loop ended at strength 1, so the ambient light is gone here. The green of 0.5 * 255 =
    // 127 must still come through, which shows that occlusion does not dim the emissive map.
    EXPECT_NEAR(qGreen(Render().pixel(64, 16)), 127, 2);
}

TEST_F(RenderFixture, EveryShaderFileBuilds)
{
    lines.lines.clear();
    preview->LoadShaders();
    // The whole log is compared, so an additional line, such as a compile error, fails the test as
    // well as a missing one.
    EXPECT_EQ(lines.lines, (std::vector<std::string>{
                               "Loading passthrough shader.", "Loading Phong shader.",
                               "Loading Phong/Ward shader.", "Loading cel shader.",
                               "Loading depth editor shader.", "Loading Phong spine shader.",
                               "Loading simple fragment shader."}));
    // A set keeps equal pointers once, so two programs that fell back to the same one, or came
    // back null, make the count too small.
    std::set<QOpenGLShaderProgram*> distinct;
    for (int i = 0; i < ShaderProgramCount; ++i)
        distinct.insert(preview->GetProgram(static_cast<ShaderEnum>(i)));
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(ShaderProgramCount));
}

// A set without a normal map is drawn at its own resolution, not at a fixed coarse one:
// a one-pixel checkerboard diffuse comes out as one, at the maps' size.
TEST_F(RenderFixture, ASetWithoutANormalMapIsDrawnAtItsOwnResolution)
{
    constexpr int side = 256;
    processor->StoreImage(ImageType::Diffuse, MakeImage(side, side,
                                                        [](int x, int y)
                                                        {
                                                            const float v =
                                                                (x + y) % 2 ? 1.0f : 0.0f;
                                                            return Colour(v, v, v, 1);
                                                        }));
    processor->ComputeBestDimensions();
    // The blanks loaded by the fixture must not count as a normal map, or this would not be the
    // case under test.
    ASSERT_FALSE(processor->IsLoaded(ImageType::Normal));
    const QImage still = LightingRender::Still(*preview, LightingRender::FramingOf(*preview, true));
    ASSERT_EQ(still.size(), QSize(side, side));
    // Counts equal neighbours among 128 pairs in the middle row. A true checkerboard has none;
    // drawn at half the resolution about 64 pairs would match, far above the limit of 256 / 20 =
    // 12.
    int alike = 0;
    for (int x = side / 4; x < 3 * side / 4; ++x)
        alike += qGray(still.pixel(x, side / 2)) == qGray(still.pixel(x + 1, side / 2));
    EXPECT_LT(alike, side / 20) << "neighbouring texels drawn alike: the render is blocky";
}
