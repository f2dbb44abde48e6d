// The helper's boxes and composed command, and that command pasted into a shell.
#include "CLIParamsHelper.h"
#include "CliProcess.h"
#include "PresetLibrary.h"
#include "ProcessorFixture.h"
#include "SetFolder.h"
#include "SuffixSet.h"
#include "VantorCore.h"

#include <QCheckBox>
#include <QDir>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <map>

namespace
{

// Object names of the helper's check boxes. Tick walks this whole list, and the case with
// everything ticked is built from it, so a box left out here would never be clicked.
const char* const checkNames[] = {
    "saveNormalCheck",        "saveDepthCheck",      "saveNormalDepthCheck",
    "saveNormalOpacityCheck", "saveAoCheck",         "savePaletteCheck",
    "saveIndexCheck",         "saveAnisotropyCheck", "saveSpecularCheck",
};

class CLIParamsHelperTest : public testing::Test
{
protected:
    CLIParamsHelperTest() : core(TestResourcePath()) { helper.SetCore(&core); }

    std::string Box(const char* name) const
    {
        // The name must be that of an existing text box, since the pointer is used without a test.
        return helper.findChild<QTextEdit*>(name)->toPlainText().toStdString();
    }
    // Ticks exactly these boxes the way a user does, by clicking.
    void Tick(const std::vector<std::string>& ticked)
    {
        // Boxes that are not named get unticked, so Tick({}) clears them all and the result does
        // not depend on what was ticked before.
        for (const char* name : checkNames)
        {
            QCheckBox* check = helper.findChild<QCheckBox*>(name);
            ASSERT_NE(check, nullptr) << name;
            const bool wanted = std::find(ticked.begin(), ticked.end(), name) != ticked.end();
            // A click toggles the box, so it is made only where the state differs from the wanted
            // one.
            if (check->isChecked() != wanted)
                check->click();
        }
    }
    std::string Source() const
    {
        // The path stands in single quotes as one shell word, and the trailing space separates it
        // from what follows.
        return "VantorCLI -source '" + core.GetDefaultFilenameByType(ImageType::Diffuse) + "' ";
    }

    // Declared before the helper, which is handed its address: the core is built first and
    // destroyed last.
    VantorCore core;
    CLIParamsHelper helper;
};

} // namespace

TEST_F(CLIParamsHelperTest, StaysEmptyUntilFirstShownThenFollowsTheCore)
{
    core.LoadDefaultSet();
    helper.RefreshSaveParams();
    // The refresh above came before the first Open, so even with a set loaded it leaves the boxes
    // blank.
    for (const char* box : {"normalGenParams", "depthGenParams", "mapSaveParams", "finalParams"})
        EXPECT_EQ(Box(box), "") << box;

    helper.Open();
    EXPECT_TRUE(helper.isVisible());
    EXPECT_EQ(Box("normalGenParams"), " -nFlatFix");
    EXPECT_EQ(Box("depthGenParams"), " -dLowFreq 0.2");
    EXPECT_EQ(Box("aoGenParams"), " -aoConeGrad 0.01 -aoBoxSize 5 -aoLightFlatness 0");
    EXPECT_EQ(Box("paletteGenParams"), " -pHeight 32");
    EXPECT_EQ(Box("anisoGenParams"), " -anisoExpandCount 3 -anisoType vector");
    EXPECT_EQ(Box("mapSaveParams"), "-nSave -dSave ");
    // Each parameter text begins with a space and gets another after it when joined, which
    // explains the double spaces. The save flags come last.
    EXPECT_EQ(Box("finalParams"), Source() + " -nFlatFix  -dLowFreq 0.2 -nSave -dSave ");

    // Closed again, it still follows every change.
    helper.close();
    core.depthRefinementSteps = 110;
    // Assigning the setting does not update the boxes by itself; the refresh does. The -dRefSteps
    // flag was absent before and appears once the value is changed to 110.
    helper.RefreshSaveParams();
    EXPECT_EQ(Box("finalParams"),
              Source() + " -nFlatFix  -dLowFreq 0.2 -dRefSteps 110 -nSave -dSave ");
}

TEST_F(CLIParamsHelperTest, EachMapBringsTheParametersItIsDerivedFrom)
{
    core.LoadDefaultSet();
    helper.Open();
    // The texts come from the core itself, so the cases below test which groups are included and
    // in which order, not their wording. The added space is the one the helper puts after each
    // group.
    const std::string n = core.GetNormalCLIParams() + " ", d = core.GetDepthCLIParams() + " ",
                      ao = core.GetAOCLIParams() + " ", p = core.GetPaletteCLIParams() + " ",
                      a = core.GetAnisotropyCLIParams() + " ",
                      pic = core.GetPictureCLIParams() + " ",
                      sp = core.GetSpecularCLIParams() + " ";
    // Each case lists the ticked boxes, the exact save flags and the rest of the command.
    // Dependencies pull in groups whose own maps are not saved: ambient occlusion brings the
    // normal and depth parameters, and the index map brings the palette's. A group needed by
    // several maps appears once, and the order is fixed whatever order the boxes are named in.
    struct
    {
        std::vector<std::string> ticked;
        std::string saveFlags, finalTail; // finalTail follows the -source word
    } cases[] = {
        {{"saveIndexCheck"}, "-iSave ", p + "-iSave "},
        {{"saveNormalOpacityCheck"}, "-noSave ", n + "-noSave "},
        {{"saveNormalDepthCheck"}, "-ndSave ", n + d + "-ndSave "},
        {{"saveAoCheck"}, "-aoSave ", n + d + ao + "-aoSave "},
        {{"savePaletteCheck"}, "-pSave ", p + "-pSave "},
        {{"saveAnisotropyCheck"}, "-aSave ", a + "-aSave "},
        {{"saveAnisotropyCheck", "saveNormalCheck", "saveIndexCheck"},
         "-nSave -iSave -aSave ",
         n + p + a + "-nSave -iSave -aSave "},
        // The specular map is made from the picture, whose outline it takes.
        {{"saveSpecularCheck"}, "-sSave ", pic + sp + "-sSave "},
        {{std::begin(checkNames), std::end(checkNames)},
         "-nSave -dSave -ndSave -noSave -aoSave -pSave -iSave -aSave -sSave ",
         n + pic + d + ao + p + a + sp +
             "-nSave -dSave -ndSave -noSave -aoSave -pSave -iSave -aSave -sSave "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.saveFlags);
        // The boxes carry over from the previous case, so this also exercises unticking.
        Tick(c.ticked);
        EXPECT_EQ(Box("mapSaveParams"), c.saveFlags);
        EXPECT_EQ(Box("finalParams"), Source() + c.finalTail);
    }

    Tick({});
    EXPECT_EQ(Box("mapSaveParams"), "");
    // With nothing to save there is no command at all, not even the program name and source, while
    // the parameter boxes keep their texts.
    EXPECT_EQ(Box("finalParams"), "");
    EXPECT_EQ(Box("normalGenParams"), " -nFlatFix");
    EXPECT_EQ(Box("anisoGenParams"), " -anisoExpandCount 3 -anisoType vector");
}

// Normals from the picture bring its parameters; normals from profiles do not.
TEST_F(CLIParamsHelperTest, PictureNormalsBringThePictureParameters)
{
    SetFolder folder;
    folder.WriteDiffuse("Egg_Diffuse.png", 16, 16);
    folder.WriteFourProfiles("Dome", 16, 16, true);
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.Path("Egg_Diffuse.png")}));
    core.SelectImageSet(0);
    // Set before Open, which fills the boxes; the 0.5 comes back below as -picBevel 0.5.
    core.pictureHeight.bevel = 0.5f;
    helper.Open();
    Tick({"saveNormalCheck"});
    const std::string n = core.GetNormalCLIParams() + " ", pic = core.GetPictureCLIParams() + " ";
    EXPECT_EQ(Box("pictureGenParams"),
              " -picShape 1 -picBevel 0.5 -picBevelWidth 8 -picBevelProfile round -picDetail 0.5 "
              "-picDetailRadius 4");
    EXPECT_EQ(Box("finalParams"), Source() + n + pic + "-nSave ");

    ASSERT_TRUE(core.LoadMultipleImageSets({folder.Path("Dome_Left.png")}));
    core.SelectImageSet(0);
    helper.RefreshSaveParams();
    // With profiles loaded, nothing stands between the normal parameters and -nSave, although the
    // core still holds the changed bevel.
    EXPECT_EQ(Box("finalParams"), Source() + core.GetNormalCLIParams() + " -nSave ");
    core.ChooseNormalSource(NormalSource::Blend);
    helper.RefreshSaveParams();
    EXPECT_EQ(Box("normalGenParams"), " -nFlatFix -nSource blend");
    // Blending uses the picture as well, so its parameters return to the command.
    EXPECT_EQ(Box("finalParams"),
              Source() + " -nFlatFix -nSource blend " + core.GetPictureCLIParams() + " -nSave ");
}

// The set lives in a folder whose name a shell would otherwise split, expand or run.
TEST_F(CLIParamsHelperTest, FinalCommandInAShellWritesWhatTheCoreSaves)
{
    SetFolder folder;
    // The apostrophe would end a single-quoted word early, and the rest tries variable expansion,
    // a command separator, command substitution and a backslash.
    const std::string awkward = "Art 'n \"$HOME\" ; touch hacked; `touch hacked2` \\ dir";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder.Path(awkward))));
    folder.WriteFourProfiles(awkward + "/Hero", 32, 32, true);
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.Path(awkward + "/Hero_Left.png")}));
    core.SelectImageSet(0);
    // Values away from the defaults make a parameter lost from the command show up as different
    // pixels: the palette height is 8 instead of 32, for example, and the box size 3 instead of 5.
    // They are set before Open, so that the boxes are filled with them.
    core.normalRotationAmount = 20;
    core.normalRotationDirection = 200;
    core.normalBend = 1.4f;
    core.depthRefinementSteps = 60;
    core.lowFrequencyEmphasis = 0.5f;
    core.aoBoxSize = 3;
    core.aoStepSize = 2;
    core.paletteHeight = 8;
    helper.Open();
    const std::map<std::string, ImageType> maps = {
        {"saveNormalCheck", ImageType::Normal},           {"saveDepthCheck", ImageType::Depth},
        {"saveNormalDepthCheck", ImageType::NormalDepth}, {"saveAoCheck", ImageType::AO},
        {"savePaletteCheck", ImageType::Palette},         {"saveIndexCheck", ImageType::Index},
    };
    std::vector<std::string> ticked;
    for (const auto& entry : maps)
        ticked.push_back(entry.first);
    Tick(ticked);

    const CliResult r = RunInShell(Box("finalParams"), folder.Path(""));
    ASSERT_EQ(r.exitCode, 0) << Box("finalParams") << "\n" << r.err;
    // These files would exist if the shell had run either touch word in the folder's name. The
    // next check looks for the home path, which would show that $HOME had been expanded.
    EXPECT_FALSE(folder.Exists("hacked"));
    EXPECT_FALSE(folder.Exists("hacked2"));
    EXPECT_EQ(r.out.find(QDir::homePath().toStdString()), std::string::npos);

    // Now the core makes the same maps in this process, sources first: ambient occlusion comes
    // after normals and depth, and the index map after the palette.
    ASSERT_TRUE(core.AttemptNormalGeneration());
    ASSERT_TRUE(core.AttemptDepthGeneration());
    ASSERT_TRUE(core.AttemptAOGeneration());
    ASSERT_TRUE(core.AttemptPaletteGeneration());
    ASSERT_TRUE(core.AttemptIndexGeneration());
    // The core's files go to a folder of their own, apart from those the command wrote beside the
    // source.
    SetFolder saved;
    for (const auto& [check, type] : maps)
    {
        SCOPED_TRACE(check);
        const std::string suffix = SuffixSet().GetSuffix(type) + ".png";
        ASSERT_TRUE(core.SaveCurrentImageByType(type, saved.Path("Core" + suffix)));
        const Image written(folder.Path(awkward + "/Hero" + suffix));
        // Stops here if the command wrote no readable file, before the pixels are compared.
        ASSERT_FALSE(written.IsEmpty());
        EXPECT_TRUE(SamePixels(written, Image(saved.Path("Core" + suffix))));
    }
}

TEST_F(CLIParamsHelperTest, SheetFramesAndExportPresetReachTheCommand)
{
    SetFolder folder;
    folder.WriteFourProfiles("Hero", 32, 16, true);
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.Path("Hero_Left.png")}));
    core.SelectImageSet(0);
    core.SetCurrentFrames(FrameLayout{FrameLayout::Kind::Grid, 2, 1});
    // Find's result is dereferenced at once, so the test resources must contain this preset. Its
    // name has a space, which is why the command must quote it.
    core.SetExportPreset(*PresetLibrary({TestResourcePath() + "presets"}).Find("Godot 4"));
    helper.Open();
    Tick({"saveNormalCheck"});
    const std::string command = Box("finalParams");
    EXPECT_NE(command.find(" -frames 2x1 -preset 'Godot 4' -nSave "), std::string::npos) << command;

    const CliResult r = RunInShell(command, folder.Path(""));
    ASSERT_EQ(r.exitCode, 0) << command << "\n" << r.err;
    ASSERT_TRUE(core.AttemptNormalGeneration());
    SetFolder saved;
    // The core still has the same frames and preset set, so both files should have gone through
    // the same steps.
    ASSERT_TRUE(core.SaveCurrentImageByType(ImageType::Normal, saved.Path("Core_n.png")));
    EXPECT_TRUE(SamePixels(Image(folder.Path("Hero_n.png")), Image(saved.Path("Core_n.png"))));
}
