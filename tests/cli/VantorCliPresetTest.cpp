// Export presets through the batch tool: what -packSave generates and writes, the same
// bytes as the window's save, and bad presets refused before anything runs.
#include "CliProcess.h"
#include "PresetLibrary.h"
#include "ProcessorFixture.h"
#include "SetFolder.h"
#include "VantorCore.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// An unreadable file gives an empty array, so a comparison of two results means something only
// when one of the files is known to exist.
QByteArray Bytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// GoogleTest builds a new object for each test, so every test starts with its own folder holding
// four profiles and a diffuse of 24 x 16 pixels, and no maps from another test.
class VantorCliPresetTest : public ::testing::Test
{
protected:
    VantorCliPresetTest() { folder.WriteFourProfiles("Hero", 24, 16, true); }
    SetFolder folder;
};
} // namespace

// With -packSave alone the tool must find out which maps the packed one reads, generate them and
// write just the result. The core then goes through the same steps by hand and saves as the window
// does.
TEST_F(VantorCliPresetTest, PackedMapsAloneGenerateWhatTheyReadAndMatchTheWindowsSave)
{
    const CliResult r = RunCli({"-source", folder.Path("Hero_Diffuse.png"), "-preset",
                                "Unity URP 2D", "-packSave", "-aoBoxSize", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(folder.Exists("Hero_MaskTex.png")) << r.err;
    // The sources of the packed map stay in memory. The normal map is looked for under the
    // preset's own name, Hero_NormalMap.png.
    for (const char* map : {"Hero_NormalMap.png", "Hero_AO.png", "Hero_Depth.png"})
        EXPECT_FALSE(folder.Exists(map)) << map;

    // A second folder with the same inputs, so that the two saves cannot overwrite each other.
    SetFolder window;
    window.WriteFourProfiles("Hero", 24, 16, true);
    VantorCore core(TestResourcePath());
    ASSERT_TRUE(core.LoadMultipleImageSets({window.Path("Hero_Diffuse.png")}));
    core.SelectImageSet(0);
    core.autofixFlatNormals = false; // the batch tool's switch left out
    // Same value as -aoBoxSize on the line above; the two have to be changed together.
    core.aoBoxSize = 3;
    ASSERT_TRUE(core.AttemptNormalGeneration());
    ASSERT_TRUE(core.AttemptDepthGeneration());
    ASSERT_TRUE(core.AttemptAOGeneration());
    core.SetExportPreset(*PresetLibrary({TestResourcePath() + "presets"}).Find("Unity URP 2D"));
    ASSERT_TRUE(core.SavePackedMaps());
    // Hero_MaskTex.png from the tool was asserted to exist, so a match cannot come from two absent
    // files.
    EXPECT_EQ(Bytes(folder.Path("Hero_MaskTex.png")), Bytes(window.Path("Hero_MaskTex.png")));
}

TEST_F(VantorCliPresetTest, PackedMapsWithoutTheirMapsAreNamedNotFailed)
{
    const std::string depfile = folder.Path("maps.d");
    // The preset is listed as "Godot 4"; written here in lower case without the space, it must
    // still be found.
    const CliResult r = RunCli({"-source", folder.Path("Hero_Diffuse.png"), "-preset", "godot4",
                                "-nSave", "-packSave", "-depfile", depfile});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(folder.Exists("Hero_n.png"));
    EXPECT_TRUE(folder.Exists("Hero.tres"));
    EXPECT_FALSE(folder.Exists("Hero_s.png"));
    // The packed map has no source in this set, which is worth a message but not a failure: the
    // exit code above is 0.
    EXPECT_NE(
        r.err.find("Hero_s.png not written: the set holds none of the maps it is packed from"),
        std::string::npos)
        << r.err;
    const std::string rules = Bytes(depfile).toStdString();
    EXPECT_NE(rules.find("Hero_n.png"), std::string::npos) << rules;
    EXPECT_NE(rules.find("Hero.tres"), std::string::npos) << rules;
}

TEST_F(VantorCliPresetTest, BadPresetsAreRefusedBeforeAnythingRuns)
{
    QFile bad(QString::fromStdString(folder.Path("studio.txt")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The first two lines are good and the third asks for a channel called height, which must be
    // refused with its line number, 3.
    bad.write("name: Studio\nnormal: _n\npacked: _m r=height\n");
    bad.close();
    const std::string hero = folder.Path("Hero_Diffuse.png");
    const struct
    {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-source", hero, "-nSave", "-preset", folder.Path("studio.txt")},
         "studio.txt: line 3: \"height\" is not something a channel can hold"},
        {{"-source", hero, "-nSave", "-preset", "Unreal"},
         "no export preset \"Unreal\"; there are \"Vantor\", \"Godot 4\""},
        {{"-source", hero, "-packSave"}, "-packSave: the preset \"Vantor\" has no packed maps"},
        {{"-source", hero, "-nSave", "-preset"}, "missing value after -preset"},
    };
    for (const auto& c : cases)
    {
        const CliResult r = RunCli(c.args);
        // A bad preset is an error in the line itself and gives 2, not the 1 of a set that failed.
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Both names are checked because the studio preset would have called the normal map
    // Hero_n.png, while the lines without a preset would have written Hero_Normal.png.
    EXPECT_FALSE(folder.Exists("Hero_Normal.png"));
    EXPECT_FALSE(folder.Exists("Hero_n.png"));
}
