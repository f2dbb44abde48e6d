// Each shipped export preset, through the core's saving: the files it writes, their names,
// and their channels read back pixel by pixel against the maps the set holds.
#include "ImageProcessor.h"
#include "PresetLibrary.h"
#include "ProcessorFixture.h"
#include "SetFolder.h"
#include "VantorCore.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace
{
// Width and height of every map in these tests, in pixels.
constexpr int size = 12;
using Pixel = std::array<int, 4>;

// Rounds to the nearest byte, halves upwards: 0.5 * 255 = 127.5 gives 128. Expected values are
// built from these bytes, so they must match what a saved file holds.
Pixel BytesAt(const Image* image, int x, int y)
{
    const Colour c = image->GetPixel(x, y);
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255)), static_cast<int>(std::lround(c.a * 255))};
}

// Every pixel of the file against what it should hold; the number that differ.
int Mismatches(const std::string& path, const std::function<Pixel(int, int)>& expected)
{
    // RGBA8888 fixes the byte order in memory as red, green, blue, alpha, so byte 4 * x + k is
    // channel k whatever format the file was stored in.
    const QImage file =
        QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGBA8888);
    // A file that is missing or unreadable gives a null image of width 0, so it also ends here; -1
    // can never pass for "no mismatches".
    if (file.width() != size || file.height() != size)
        return -1;
    int wrong = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Called once per pixel, outside the channel loop, so a callback may count pixels. The
            // sum below counts channels: one pixel can add up to 4.
            const Pixel e = expected(x, y);
            for (int k = 0; k < 4; ++k)
                wrong += file.constScanLine(y)[4 * x + k] != e[static_cast<std::size_t>(k)];
        }
    return wrong;
}

// Bare names without the folder, subfolders left out; a set, so the listing order does not matter.
std::set<std::string> Files(const std::string& folder)
{
    std::set<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(folder)).entryList(QDir::Files))
        names.insert(name.toStdString());
    return names;
}

// Each test gets its own fixture object and runs the same course: MakeSet, then SetExportPreset,
// then SaveAll. The preset only affects saving, so the maps in the core serve as the reference for
// the files.
class ExportPresetsTest : public ::testing::Test
{
protected:
    ExportPresetsTest() : library({TestResourcePath() + "presets"}), core(TestResourcePath())
    {
        // Messages are collected instead of shown, so SaveAll can check that saving raised none.
        core.messageBox = [this](const std::string& message, const std::string&)
        { messages.push_back(message); };
    }

    // A lit set with a diffuse disc (transparent corners) and a specular map with gloss in
    // its alpha; normals (green down, as the flip setting makes them), depth and AO made.
    void MakeSet()
    {
        folder.WriteFourProfiles("Hero", size, size, true);
        // x and y stop at 11, so no channel saturates: red is 17 * x in bytes (x = 3 gives 51) and
        // alpha runs from 0.2 to 0.75. Varying values reveal swapped channels or shifted pixels.
        MakeImage(size, size,
                  [](int x, int y) { return Colour(x / 15.0f, 0.5f, y / 15.0f, 0.2f + y / 20.0f); })
            ->SaveToDisk(folder.Path("Hero_Specular.png"));
        // The profiles and the specular map must be on disk before this; naming the diffuse file
        // loads the whole set.
        ASSERT_TRUE(core.LoadMultipleImageSets({folder.Path("Hero_Diffuse.png")}));
        core.SelectImageSet(0);
        // Set before the normals are generated, since Normal() relies on the set holding green
        // down.
        core.SetNormalsFlippedYStatus(true);
        ASSERT_TRUE(core.AttemptNormalGeneration());
        ASSERT_TRUE(core.AttemptDepthGeneration());
        ASSERT_TRUE(core.AttemptAOGeneration());
    }

    // Every map the Images tab can save, then the packed ones.
    void SaveAll()
    {
        for (ImageType type : ExportPreset::Maps)
            ASSERT_TRUE(core.SaveCurrentImageByType(type)) << ToIndex(type);
        ASSERT_TRUE(core.SavePackedMaps());
        // front() is evaluated only when the check fails, and then the list has an entry.
        EXPECT_TRUE(messages.empty()) << messages.front();
    }

    const Image* Map(ImageType type) { return core.GetCurrentProcessor()->GetImage(type); }
    bool Transparent(int x, int y) { return BytesAt(Map(ImageType::Diffuse), x, y)[3] == 0; }
    // The set's normal as bytes. Green up mirrors the green byte, so 100 becomes 155; the other
    // channels stay.
    Pixel Normal(int x, int y, bool greenUp)
    {
        Pixel p = BytesAt(Map(ImageType::Normal), x, y);
        if (greenUp)
            p[1] = 255 - p[1];
        return p;
    }

    PresetLibrary library;
    SetFolder folder;
    VantorCore core;
    std::vector<std::string> messages;
};
} // namespace

TEST_F(ExportPresetsTest, VantorWritesTodaysFilesByteForByte)
{
    MakeSet();
    core.SetExportPreset(*library.Find("Vantor"));
    SaveAll();
    // Compares the whole folder, so an unexpected extra file fails as well as a missing one. The
    // four profiles, the diffuse and the specular map were there already; the other five names are
    // the maps made from them.
    EXPECT_EQ(Files(folder.Path("")),
              (std::set<std::string>{"Hero_AO.png", "Hero_Bottom.png", "Hero_Depth.png",
                                     "Hero_Diffuse.png", "Hero_Left.png", "Hero_Normal.png",
                                     "Hero_NormalDepth.png", "Hero_NormalOpacity.png",
                                     "Hero_Right.png", "Hero_Specular.png", "Hero_Top.png"}));
    for (ImageType type : {ImageType::Normal, ImageType::Depth, ImageType::NormalDepth,
                           ImageType::NormalOpacity, ImageType::AO})
    {
        // Written only after the folder listing was checked, as it would show up there. Each round
        // overwrites it.
        const std::string plain = folder.Path("plain.png");
        ASSERT_TRUE(Map(type)->SaveToDisk(plain));
        QFile a(QString::fromStdString(core.GetDefaultFilenameByType(type)));
        QFile b(QString::fromStdString(plain));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Compares the encoded files, not just the pixels, so the preset's path must encode
        // exactly as a direct SaveToDisk does.
        EXPECT_EQ(a.readAll(), b.readAll()) << ToIndex(type);
    }
}

TEST_F(ExportPresetsTest, GodotWritesGreenUpNormalsSpecularWithShininessAndItsResource)
{
    MakeSet();
    core.SetExportPreset(*library.Find("Godot 4"));
    SaveAll();
    const std::set<std::string> files = Files(folder.Path(""));
    for (const char* name :
         {"Hero_n.png", "Hero_s.png", "Hero.tres", "Hero_Depth.png", "Hero_AO.png"})
        EXPECT_EQ(files.count(name), 1u) << name;
    // The normal map is renamed, not saved a second time under its usual name.
    EXPECT_EQ(files.count("Hero_Normal.png"), 0u);
    // The set holds green down, so this passes only if saving flipped the green channel.
    EXPECT_EQ(
        Mismatches(folder.Path("Hero_n.png"), [&](int x, int y) { return Normal(x, y, true); }), 0);
    // Alpha is compared too, which covers the gloss stored there.
    EXPECT_EQ(Mismatches(folder.Path("Hero_s.png"),
                         [&](int x, int y) { return BytesAt(Map(ImageType::Specular), x, y); }),
              0);
    QFile resource(QString::fromStdString(folder.Path("Hero.tres")));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const std::string text = resource.readAll().toStdString();
    // load_steps=4 counts the three textures and the resource itself. Searching for fragments
    // leaves the rest of the text and its order free.
    for (const char* line :
         {"[gd_resource type=\"CanvasTexture\" load_steps=4 format=3]", "path=\"Hero_Diffuse.png\"",
          "path=\"Hero_n.png\"", "path=\"Hero_s.png\"", "normal_texture = ExtResource(\"2\")",
          "specular_texture = ExtResource(\"3\")"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST_F(ExportPresetsTest, UnityWritesNormalMapAndMaskOfChosenChannels)
{
    MakeSet();
    core.SetExportPreset(*library.Find("Unity URP 2D"));
    SaveAll();
    EXPECT_EQ(Mismatches(folder.Path("Hero_NormalMap.png"),
                         [&](int x, int y) { return Normal(x, y, true); }),
              0);
    // r=ao g=depth b=specular a=1
    EXPECT_EQ(Mismatches(folder.Path("Hero_MaskTex.png"),
                         [&](int x, int y)
                         {
                             const Pixel s = BytesAt(Map(ImageType::Specular), x, y);
                             // The specular byte is the mean of its three colours, rounded to
                             // nearest by the added 1: a sum of 61 gives 62 / 3 = 20, and 62 gives
                             // 63 / 3 = 21.
                             return Pixel{BytesAt(Map(ImageType::AO), x, y)[0],
                                          BytesAt(Map(ImageType::Depth), x, y)[0],
                                          (s[0] + s[1] + s[2] + 1) / 3, 255};
                         }),
              0);
}

TEST_F(ExportPresetsTest, TexturePackerWritesFlatNormalsBesideTheSprite)
{
    MakeSet();
    core.SetExportPreset(*library.Find("TexturePacker"));
    SaveAll();
    EXPECT_EQ(Files(folder.Path("")).count("Hero_Diffuse_n.png"), 1u);
    // Counted inside the callback, once per pixel. The check at the end makes sure the flat-normal
    // branch was really exercised.
    int transparent = 0;
    EXPECT_EQ(Mismatches(folder.Path("Hero_Diffuse_n.png"),
                         [&](int x, int y)
                         {
                             if (!Transparent(x, y))
                                 return Normal(x, y, false); // as generated
                             ++transparent;
                             // A normal facing straight out: x and y at the middle of the byte
                             // range, z at full, and opaque although the sprite is transparent
                             // here.
                             return Pixel{127, 127, 255, 255};
                         }),
              0);
    EXPECT_GT(transparent, 0);
}

TEST_F(ExportPresetsTest, FallbacksTakeThePresetsNames)
{
    // No diffuse map: the opacity map falls back to the normal map, under the preset's name.
    folder.WriteFourProfiles("Hero", size, size, false);
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.Path("Hero_Left.png")}));
    core.SelectImageSet(0);
    ASSERT_TRUE(core.AttemptNormalGeneration());
    core.SetExportPreset(*library.Find("Godot 4"));
    // The name asked for is still the opacity map's own; the fallback shows only in the file that
    // saving writes.
    EXPECT_EQ(core.GetExportFilenameByType(ImageType::NormalOpacity),
              folder.Path("Hero_NormalOpacity.png"));
    // Saving succeeds although the opacity map cannot be made, and the normal map lands under the
    // preset's Hero_n.png.
    ASSERT_TRUE(core.SaveCurrentImageByType(ImageType::NormalOpacity));
    EXPECT_TRUE(folder.Exists("Hero_n.png"));
    EXPECT_FALSE(folder.Exists("Hero_NormalOpacity.png"));
    // Nothing packed can be made without a specular map, and saying so is no failure.
    std::vector<std::string> skipped;
    EXPECT_TRUE(core.SavePackedMaps(&skipped));
    // The skipped entry is the full path the packed file would have had.
    EXPECT_EQ(skipped, std::vector<std::string>{folder.Path("Hero_s.png")});
}
