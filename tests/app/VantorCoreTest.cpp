/*
 * Drives a core without a window through loading, selecting, generating, saving and previewing
 * image sets. Hooks set in the fixture's constructor record what the core reports: messages, the
 * listed set names and the map types to refresh. A typical test writes images to its own folder,
 * loads them, attempts a generator, then checks the core's state against those records. The order
 * of steps counts: a load can move the selection, depth is made from normals, and ambient
 * occlusion from depth.
 */
#include "VantorCore.h"
#include "LightingPreview.h"
#include "ProcessorFixture.h"
#include "SetFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
// GoogleTest builds a new fixture for each test, so the records start empty. Within a test they
// pile up, which is why some tests clear them just before the call they check.
class VantorCoreTest : public ::testing::Test
{
protected:
    VantorCoreTest() : core(TestResourcePath())
    {
        // Stored as title, then text, though the hook receives the text first.
        core.messageBox = [this](const std::string& message, const std::string& title) {
            messages.push_back({title, message});
        };
        core.updateImageSetList = [this](const std::vector<std::string>& names) { listed = names; };
        core.updatePreviewOfType = [this](ImageType t) { refreshed.push_back(t); };
    }

    // The check for an empty list is needed because back() on an empty vector is undefined.
    std::string LastTitle() const { return messages.empty() ? "" : messages.back().first; }

    // Declared before the core, so the folder outlives it.
    SetFolder folder;
    VantorCore core;
    std::vector<std::pair<std::string, std::string>> messages;
    std::vector<std::string> listed;
    std::vector<ImageType> refreshed;
};
} // namespace

// Pins the defaults that the generators start from, so changing one in the core has to be done
// here too. One processor exists before any set does, so index 0 already refers to a processor
// while the set count is still 0.
TEST_F(VantorCoreTest, StartsWithDefaultsAndOneProcessor)
{
    EXPECT_EQ(core.GetProcessorCount(), 1);
    EXPECT_EQ(core.GetImageSetCount(), 0);
    EXPECT_EQ(core.GetCurrentIndex(), 0);
    EXPECT_FLOAT_EQ(core.normalBend, 1.0f);
    EXPECT_TRUE(core.autofixFlatNormals);
    EXPECT_FALSE(core.flipNormalsY);
    EXPECT_EQ(core.depthRefinementSteps, 100);
    EXPECT_FLOAT_EQ(core.lowFrequencyEmphasis, 0.2f);
    EXPECT_FLOAT_EQ(core.aoConeGradient, 0.01f);
    EXPECT_EQ(core.aoBoxSize, 5);
    EXPECT_EQ(core.aoStepSize, 1);
    EXPECT_EQ(core.paletteHeight, 32);
    EXPECT_EQ(core.anisotropyExpansionCount, 3);
    EXPECT_EQ(core.anisotropyFormat, 0);
}

// Two paths with the base name Hero must give one set with two members, not two sets. The listed
// name has neither folder nor suffix.
TEST_F(VantorCoreTest, MembersOfOneSetLoadAsOneSet)
{
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.WriteGrey("Hero_Left.png", 8, 8, 0.5f),
                                            folder.WriteGrey("Hero_Top.png", 8, 8, 0.5f)}));
    ASSERT_EQ(core.GetImageSetCount(), 1);
    EXPECT_EQ(listed, std::vector<std::string>{"Hero"});
    EXPECT_TRUE(core.HasNonDefaultImageOfType(ImageType::Left));
    EXPECT_TRUE(core.HasNonDefaultImageOfType(ImageType::Top));
    EXPECT_FALSE(core.HasNonDefaultImageOfType(ImageType::Right));
}

TEST_F(VantorCoreTest, SetsTakeTheLastExtensionAndMatchSuffixesWithoutCase)
{
    // This file is on disk but not among the loaded paths. The set still ends up with .jpg
    // although the .png was the one asked for.
    folder.WriteGrey("Hero_Left.jpg", 8, 8, 0.5f);
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.WriteGrey("Hero_Left.png", 8, 8, 0.5f),
                                            folder.WriteGrey("Tree_left.jpg", 8, 8, 0.5f)}));
    ASSERT_EQ(core.GetImageSetCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(core.GetImageSet(i)->extension, ".jpg");
    core.SelectImageSet(1);
    // The name is rebuilt from base, standard suffix and extension, so it says _Left although the
    // file was written as _left.
    EXPECT_EQ(core.GetDefaultFilenameByType(ImageType::Left), folder.Path("Tree_Left.jpg"));
}

TEST_F(VantorCoreTest, PathsWithoutSuffixAreRefusedAndChangeNothing)
{
    // A good set is opened first, so that the refusal below has something it could wrongly throw
    // away.
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.WriteGrey("Hero_Left.png", 8, 8, 0.5f)}));
    EXPECT_FALSE(core.LoadMultipleImageSets({folder.Path("notes.txt")}));
    EXPECT_EQ(LastTitle(), "Couldn't find valid filename suffix");
    EXPECT_EQ(core.GetImageSetCount(), 1);
    EXPECT_TRUE(core.HasNonDefaultImageOfType(ImageType::Left));
}

TEST_F(VantorCoreTest, FewerSetsTrimProcessorsAndSelectTheFirst)
{
    std::vector<std::string> three;
    for (const char* base : {"A", "B", "C"})
        three.push_back(folder.WriteGrey(std::string(base) + "_Left.png", 4, 4, 0.5f));
    ASSERT_TRUE(core.LoadMultipleImageSets(three));
    EXPECT_EQ(core.GetProcessorCount(), 3);
    // Selects the last of three sets. After the next load this index would point past the single
    // processor that is left, so the selection has to return to 0.
    core.SelectImageSet(2);
    ASSERT_TRUE(core.LoadMultipleImageSets({three[1]}));
    EXPECT_EQ(core.GetProcessorCount(), 1);
    EXPECT_EQ(core.GetCurrentIndex(), 0);
    // The remaining set must be B: the first processor takes over the new set and does not keep A.
    EXPECT_EQ(core.GetDefaultFilenameByType(ImageType::Left), three[1]);
}

TEST_F(VantorCoreTest, SelectionOutOfRangeIsIgnored)
{
    ASSERT_TRUE(core.LoadMultipleImageSets(
        {folder.WriteGrey("A_Left.png", 4, 4, 0.5f), folder.WriteGrey("B_Left.png", 4, 4, 0.5f)}));
    // With two sets the valid indices are 0 and 1. Starting from 1 shows that a bad index is
    // ignored, not clamped or reset to 0: 5 and -1 both leave 1 selected.
    core.SelectImageSet(1);
    core.SelectImageSet(5);
    core.SelectImageSet(-1);
    EXPECT_EQ(core.GetCurrentIndex(), 1);
}

TEST_F(VantorCoreTest, NormalGenerationRefusals)
{
    struct
    {
        // Name and size, used as both width and height. The first set has a front profile alone,
        // which is not enough to find a slope. The second has enough profiles, but one is 4 x 4
        // beside two of 8 x 8.
        std::vector<std::pair<std::string, int>> files;
        std::string title;
    } cases[] = {
        {{{"S_Front.png", 8}}, "Insufficient lighting profiles"},
        {{{"S_Left.png", 8}, {"S_Top.png", 8}, {"S_Right.png", 4}}, "Resolution mismatch"},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> paths;
        for (const auto& f : c.files)
            paths.push_back(folder.WriteGrey(f.first, f.second, f.second, 0.5f));
        ASSERT_TRUE(core.LoadMultipleImageSets(paths));
        core.SelectImageSet(0);
        // Loading and selecting may report or refresh by themselves, so the records are emptied
        // right before the attempt.
        messages.clear();
        refreshed.clear();
        EXPECT_FALSE(core.AttemptNormalGeneration());
        EXPECT_EQ(LastTitle(), c.title);
        EXPECT_FALSE(core.HasNonDefaultImageOfType(ImageType::Normal));
        // A refused normal map leaves the old picture valid, so no refresh is expected.
        EXPECT_TRUE(refreshed.empty());
        // Both cases share the base name S, and a load also picks up members lying beside the
        // given file. Left in place, S_Front.png would join the second case's set.
        for (const auto& f : c.files)
            QFile::remove(QString::fromStdString(folder.Path(f.first)));
    }
    // The messages of the last case are still there after the loop, so its full text can be
    // checked too.
    EXPECT_EQ(messages.back().second, "To generate a normal map, all of the loaded lighting "
                                      "profile images must be of the same resolution.");
}

TEST_F(VantorCoreTest, GeneratingForAllSetsKeepsTheCurrentSet)
{
    folder.WriteFourProfiles("A", 8, 8, false);
    folder.WriteFourProfiles("B", 4, 4, false);
    folder.WriteGrey("C_Front.png", 4, 4, 0.5f);
    // Sets are numbered in the order of the paths: A is 0, C is 1 and B is 2. The one that must
    // fail sits in the middle, so B shows that the run went on past it.
    ASSERT_TRUE(core.LoadMultipleImageSets(
        {folder.Path("A_Left.png"), folder.Path("C_Front.png"), folder.Path("B_Left.png")}));
    core.SelectImageSet(2);
    core.AttemptNormalGenerationAll();
    // The run visits the sets in turn and must then go back to the one the user had selected.
    EXPECT_EQ(core.GetCurrentIndex(), 2);
    EXPECT_EQ(messages.size(), 1u); // set C refused, the others went on
    for (int i : {0, 2})
        EXPECT_TRUE(core.GetProcessor(i)->IsLoaded(ImageType::Normal)) << i;
}

// With no diffuse there is no opacity to store and with no depth map no depth, so both combined
// types save the plain normal map instead. Without a path it goes under the normal map's own name.
TEST_F(VantorCoreTest, SaveFallsBackToTheNormalMapUnderItsOwnName)
{
    folder.WriteFourProfiles("Hero", 8, 8, false);
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.Path("Hero_Left.png")}));
    ASSERT_TRUE(core.AttemptNormalGeneration());

    EXPECT_TRUE(core.SaveCurrentImageByType(ImageType::NormalOpacity));
    EXPECT_TRUE(folder.Exists("Hero_Normal.png"));
    EXPECT_FALSE(folder.Exists("Hero_NormalOpacity.png"));

    // A path chosen by the caller is kept as it is. The fallback changes what is written, not
    // where.
    EXPECT_TRUE(core.SaveCurrentImageByType(ImageType::NormalDepth, folder.Path("chosen.png")));
    Image written(folder.Path("chosen.png"));
    EXPECT_TRUE(SamePixels(written, *core.GetCurrentBitmapByType(ImageType::Normal)));

    EXPECT_TRUE(core.SaveCurrentImageByType(ImageType::AO)); // a blank: nothing, no complaint
    EXPECT_FALSE(folder.Exists("Hero_AO.png"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(VantorCoreTest, NormalOpacityCarriesDiffuseAlpha)
{
    // The last argument adds a diffuse map whose corners are transparent and whose middle is
    // opaque.
    folder.WriteFourProfiles("Hero", 16, 16, true);
    // Naming the diffuse is enough: the four profiles beside it are loaded as members of the same
    // set.
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.Path("Hero_Diffuse.png")}));
    ASSERT_TRUE(core.AttemptNormalGeneration());
    ASSERT_TRUE(core.SaveCurrentImageByType(ImageType::NormalOpacity));
    Image written(folder.Path("Hero_NormalOpacity.png"));
    // The corner lies outside the shape and the middle inside it, so the pair shows that alpha was
    // copied and not filled with one value.
    EXPECT_EQ(written.GetPixel(0, 0).a, 0);
    EXPECT_EQ(written.GetPixel(8, 8).a, 1);
    // The map in memory must match the file, or the preview would differ from what was saved.
    EXPECT_TRUE(SamePixels(written, *core.GetCurrentBitmapByType(ImageType::NormalOpacity)));
}

TEST_F(VantorCoreTest, FailedSaveIsReportedAndKeepsTheOldFile)
{
    folder.WriteFourProfiles("Hero", 8, 8, false);
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.Path("Hero_Left.png")}));
    ASSERT_TRUE(core.AttemptNormalGeneration());
    // The folder "gone" is never made, so the file cannot be created. The message has to contain
    // the whole path, so the user can see where the save went wrong.
    const std::string missingFolder = folder.Path("gone/Hero_Normal.png");
    EXPECT_FALSE(core.SaveCurrentImageByType(ImageType::Normal, missingFolder));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].second.find(missingFolder), std::string::npos);

    // A directory where the file should go: the rename fails, the target is untouched.
    QDir().mkpath(QString::fromStdString(folder.Path("Hero_Normal.png")));
    EXPECT_FALSE(core.SaveCurrentImageByType(ImageType::Normal));
    EXPECT_EQ(messages.size(), 2u);
    // A save that fails at the rename must clean up its temporary file, whose name would be the
    // target's followed by a dot and more. Listing files alone leaves out the directory made
    // above.
    QDir leftovers(QString::fromStdString(folder.Path("")));
    for (const QString& name : leftovers.entryList(QDir::Files))
        EXPECT_FALSE(name.contains("Hero_Normal.png.")) << name.toStdString();
}

TEST_F(VantorCoreTest, CustomFilenames)
{
    // With no set loaded there is no base path, so the name falls back to Image and has no folder.
    // Once a set is open, its folder and base name are used.
    EXPECT_EQ(core.GetCustomFilename("_Render", "png"), "Image_Render.png");
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.WriteGrey("Hero_Left.png", 4, 4, 0.5f)}));
    EXPECT_EQ(core.GetCustomFilename("_Render", "png"), folder.Path("Hero_Render.png"));
}

TEST_F(VantorCoreTest, CostEstimatesDoNotWrap)
{
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.WriteGrey("A_Left.png", 256, 256, 0.5f)}));
    core.aoBoxSize = 5;
    core.aoStepSize = 2;
    // 256 x 256 is 65536 pixels, the normals estimate below. At box size 5 and step 2 the estimate
    // for ambient occlusion is four times that, 262144.
    EXPECT_EQ(core.CheckAOTime(false), 262144);
    EXPECT_EQ(core.CheckNormalsTime(false), 65536);

    ASSERT_TRUE(core.LoadMultipleImageSets({folder.WriteGrey("B_Left.png", 2048, 2048, 0.5f),
                                            folder.WriteGrey("C_Left.png", 2048, 2048, 0.5f)}));
    core.depthRefinementSteps = 1000;
    // 2048 x 2048 is 4194304 pixels, times 1000 steps is 4194304000 for one set and 8388608000 for
    // both. The first is already beyond a signed 32-bit integer and the second beyond an unsigned
    // one, so the whole product has to be worked out in 64 bits. The argument chooses between all
    // sets and the current one.
    EXPECT_EQ(core.CheckDepthTime(true), 8388608000LL);
    EXPECT_EQ(core.CheckDepthTime(false), 4194304000LL);
}

TEST_F(VantorCoreTest, ExampleSetLoadsAndGeneratesNormals)
{
    core.LoadDefaultSet();
    ASSERT_EQ(core.GetImageSetCount(), 1);
    core.SelectImageSet(0);
    for (ImageType t :
         {ImageType::Left, ImageType::Right, ImageType::Top, ImageType::Bottom, ImageType::Diffuse})
        EXPECT_TRUE(core.HasNonDefaultImageOfType(t)) << ToIndex(t);
    ASSERT_TRUE(core.AttemptNormalGeneration());
    EXPECT_TRUE(messages.empty());
    // The head faces the viewer in the middle and turns left on its left side.
    Image* normal = core.GetCurrentBitmapByType(ImageType::Normal);
    // The samples below are placed relative to the size, so they do not depend on the example's
    // resolution.
    const int w = normal->Width(), h = normal->Height();
    EXPECT_GT(normal->GetPixel(w / 2, h / 2).GetAsNormal().z, 0.8f);
    Vector3D leftSide;
    // Walks in from the left edge at half height to the first pixel that is not fully transparent,
    // which is the outline of the head.
    for (int x = 0; x < w / 2; ++x)
        if (core.GetCurrentBitmapByType(ImageType::Diffuse)->GetPixel(x, h / 2).a > 0)
        {
            // Two pixels further in, to get away from the outline itself. A negative x there means
            // that the surface faces left.
            leftSide = normal->GetPixel(x + 2, h / 2).GetAsNormal();
            break;
        }
    EXPECT_LT(leftSide.x, -0.3f);
}

TEST_F(VantorCoreTest, ExampleSetFeedsEveryGeneratorAndThePreviewMaps)
{
    core.LoadDefaultSet();
    ASSERT_EQ(core.GetImageSetCount(), 1);
    core.SelectImageSet(0);
    for (ImageType t :
         {ImageType::Front, ImageType::Specular, ImageType::Emissive, ImageType::Flow})
        EXPECT_TRUE(core.HasNonDefaultImageOfType(t)) << ToIndex(t);
    ASSERT_TRUE(core.AttemptNormalGeneration());
    // The palette needs few enough diffuse colours, the anisotropy map a flow map.
    EXPECT_TRUE(core.AttemptPaletteGeneration());
    // The index map is made from the palette and the diffuse, so the palette has to be generated
    // first.
    EXPECT_TRUE(core.AttemptIndexGeneration());
    ASSERT_TRUE(core.AttemptAnisotropyGeneration());
    // The messages are joined in one check, and the condition keeps messages[0] from being read
    // when the list is empty.
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0].second);

    // Strands fan out from the crown: down-left on the left of the parting,
    // down-right on the right.
    Image* aniso = core.GetCurrentBitmapByType(ImageType::Anisotropy);
    const int w = aniso->Width(), h = aniso->Height();
    // The two samples mirror each other about the middle: at a width of 100 they are x = 30 and x
    // = 70, a quarter of the way down. Their green values must fall on opposite sides of 0.5,
    // which a flat or unturned map would not do.
    EXPECT_GT(aniso->GetPixel(w * 3 / 10, h / 4).g, 0.65f);
    EXPECT_LT(aniso->GetPixel(w * 7 / 10, h / 4).g, 0.35f);
}

TEST_F(VantorCoreTest, AllSetCommandsRestoreTheCurrentSetAndRefreshEachSet)
{
    folder.WriteFourProfiles("A", 8, 8, true);
    folder.WriteFourProfiles("B", 8, 8, false); // no diffuse map: its palette is refused
    folder.WriteFourProfiles("C", 8, 8, true);
    ASSERT_TRUE(core.LoadMultipleImageSets(
        {folder.Path("A_Left.png"), folder.Path("B_Left.png"), folder.Path("C_Left.png")}));
    // The middle set is selected, so an index left at the first or the last set by the loop would
    // be noticed.
    core.SelectImageSet(1);
    core.AttemptNormalGenerationAll();
    // Normal generation has filled the list, and the exact comparison below is about the depth run
    // alone.
    refreshed.clear();
    core.AttemptDepthGenerationAll();
    EXPECT_EQ(core.GetCurrentIndex(), 1);
    // One refresh for each of the three sets, and none of another type.
    EXPECT_EQ(refreshed, std::vector<ImageType>(3, ImageType::Depth));
    // Generating depth also fills the combined normal and depth map, which has to be there for
    // each set.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(core.GetProcessor(i)->IsLoaded(ImageType::NormalDepth)) << i;

    messages.clear();
    // Unlike the normal maps, which carry on past a refused set, palettes stop at the first
    // refusal and return false. A is done, B is refused and C is never reached, yet the selection
    // still returns to B, where it started.
    EXPECT_FALSE(core.AttemptPaletteGenerationAll());
    EXPECT_EQ(core.GetCurrentIndex(), 1);
    EXPECT_EQ(LastTitle(), "No diffuse map");
    EXPECT_TRUE(core.GetProcessor(0)->IsLoaded(ImageType::Palette));
    EXPECT_FALSE(core.GetProcessor(2)->IsLoaded(ImageType::Palette)); // stopped at B
}

TEST_F(VantorCoreTest, RefusedGeneratorsReportFalseButStillRefresh)
{
    // One profile and nothing else, so each generator below lacks the map it is made from.
    folder.WriteGrey("Hero_Top.png", 8, 8, 0.5f);
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.Path("Hero_Top.png")}));
    struct
    {
        std::function<bool()> attempt;
        ImageType type;
        std::string title;
        // Whether the refused attempt still asks for a refresh. The palette is the exception in
        // this table and does not.
        bool refreshes;
    } cases[] = {
        {[this] { return core.AttemptDepthGeneration(); }, ImageType::Depth, "No normal map", true},
        {[this] { return core.AttemptAOGeneration(); }, ImageType::AO, "No depth map", true},
        {[this] { return core.AttemptPaletteGeneration(); }, ImageType::Palette, "No diffuse map",
         false},
        {[this] { return core.AttemptIndexGeneration(); }, ImageType::Index,
         "Missing palette or diffuse map", true},
        {[this] { return core.AttemptAnisotropyGeneration(); }, ImageType::Anisotropy,
         "No flow map", true},
    };
    for (const auto& c : cases)
    {
        refreshed.clear();
        EXPECT_FALSE(c.attempt()) << c.title;
        // The messages are not cleared between cases, but the five titles all differ, so a title
        // left from the case before cannot pass.
        EXPECT_EQ(LastTitle(), c.title);
        EXPECT_EQ(refreshed.size(), c.refreshes ? 1u : 0u) << c.title;
        EXPECT_FALSE(core.HasNonDefaultImageOfType(c.type)) << c.title;
    }
}

// The window draws a frame only when asked: every change to what the preview shows
// must ask, or the window keeps showing the old frame.
TEST_F(VantorCoreTest, EveryChangeThePreviewShowsAsksForAFrame)
{
    folder.WriteFourProfiles("A", 8, 8, true);
    folder.WriteFourProfiles("B", 8, 8, true);
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.Path("A_Left.png"), folder.Path("B_Left.png")}));
    ASSERT_TRUE(core.AttemptNormalGeneration());
    int asked = 0;
    // Set after loading and the first normal map, so the frames asked for by that preparation are
    // not counted.
    core.GetLightingPreviewPointer()->frameRequested = [&asked] { ++asked; };
    const Colour grey(0.5f, 0.5f, 0.5f, 1);
    // The order matters. Selecting set 1 leaves its normals to be made, depth needs those normals
    // and AO needs the depth. The drag works while the button is held and the release ends it,
    // which the check after the loop relies on.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"select set", [&] { core.SelectImageSet(1); }},
        {"normals", [&] { core.AttemptNormalGeneration(); }},
        {"depth", [&] { core.AttemptDepthGeneration(); }},
        {"AO", [&] { core.AttemptAOGeneration(); }},
        {"load member", [&] { core.LoadImageOfType(folder.Path("A_Top.png"), ImageType::Top); }},
        {"blank member", [&] { core.LoadDefaultImageOfType(ImageType::Specular); }},
        {"flip Y", [&] { core.SetNormalsFlippedYStatus(true); }},
        {"icon", [&] { core.SetLightIconVisibility(false); }},
        {"direct", [&] { core.SetDirectLightColour(grey, 0.5f); }},
        {"upper", [&] { core.SetUpperAmbientColour(grey, 0.5f); }},
        {"lower", [&] { core.SetLowerAmbientColour(grey, 0.5f); }},
        {"background", [&] { core.SetBackgroundColour(grey); }},
        {"lock", [&] { core.SetAmbientColourLock(true); }},
        {"light z", [&] { core.SetLightZPosition(0.5f); }},
        {"wrap", [&] { core.SetLightWrapValue(0.5f); }},
        {"attenuation", [&] { core.SetAttenuationStrength(0.1f); }},
        {"directional", [&] { core.SetDirectionalLight(true); }},
        {"settings", [&] { core.SetLightSettings(core.GetLightSettings()); }},
        {"orbit", [&] { core.SetLightAnimation(VerticalOrbit); }},
        {"no orbit", [&] { core.SetLightAnimation(NoAnimation); }},
        {"AO intensity", [&] { core.SetAOIntensity(0.5f); }},
        {"depth multiplier", [&] { core.SetDepthMultiplier(2); }},
        {"shadows", [&] { core.SetShadowing(true); }},
        {"gloss", [&] { core.SetGlossFromSpecAlpha(true); }},
        {"cel", [&] { core.SetCelShading(true); }},
        {"cel levels", [&] { core.SetCelShadingLevel(3); }},
        {"reload shaders", [&] { core.ReloadShaders(); }},
        {"rotation", [&] { core.SetPreviewRotation(30); }},
        {"recentre", [&] { core.RecentrePreviewRotation(); }},
        {"tiles", [&] { core.SetTilePreview(true); }},
        {"mesh", [&] { core.SetDrawingAsMesh(true); }},
        {"depth editing", [&] { core.SetDepthEditingState(true); }},
        {"contours", [&] { core.SetContourDisplay(true); }},
        {"clear edges", [&] { core.ClearAllEdges(); }},
        {"clear selection", [&] { core.ClearSelection(); }},
        {"expand selection", [&] { core.ExpandSelection(0.5f); }},
        {"shift", [&] { core.ShiftSelectionForward(1); }},
        {"undo", [&] { core.UndoDepthCommand(); }},
        {"button", [&] { core.ReceiveMouseButton(3, 3, 0, false); }},
        {"drag", [&] { core.ReceiveMousePosition(4, 4); }},
        {"release", [&] { core.ReceiveMouseButton(4, 4, 0, true); }},
        {"reset camera", [&] { core.ResetCamera(); }},
        {"clear rig", [&] { core.ClearSpineObject(); }},
    };
    for (const auto& [name, change] : changes)
    {
        asked = 0;
        change();
        // One change may ask more than once, as when several maps are refreshed, so the count has
        // to be above zero but not exactly one.
        EXPECT_GT(asked, 0) << name;
    }
    // A move with no button held shows nothing new.
    asked = 0;
    // The release in the table ended the drag, so this move has nothing to turn or paint. Asking
    // for a frame here would redraw the window on each mouse move.
    core.ReceiveMousePosition(5, 5);
    EXPECT_EQ(asked, 0);
}

// A set opened with its normal and depth maps: loading the depth map must not wipe the
// normals it is generated again from.
TEST_F(VantorCoreTest, DepthRegeneratedFromLoadedNormalsBesideALoadedDepthMap)
{
    folder.WriteFourProfiles("Hero", 32, 32, true);
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.Path("Hero_Left.png")}));
    ASSERT_TRUE(core.AttemptNormalGeneration());
    ASSERT_TRUE(core.AttemptDepthGeneration());
    // Both maps go to disk under their default names, where a later load finds them as members of
    // Hero.
    ASSERT_TRUE(core.SaveCurrentImageByType(ImageType::Normal));
    ASSERT_TRUE(core.SaveCurrentImageByType(ImageType::Depth));

    // Opens the set in a new core, so nothing is left in memory from the first one, and generates
    // depth from the normals read from disk. Without the depth file, that file is renamed for the
    // length of the load and then put back, so the calls can be made in either order.
    auto regenerated = [this](bool withDepthFile)
    {
        VantorCore reopened(TestResourcePath());
        if (!withDepthFile)
            QFile::rename(QString::fromStdString(folder.Path("Hero_Depth.png")),
                          QString::fromStdString(folder.Path("Hero_Depth.kept")));
        EXPECT_TRUE(reopened.LoadMultipleImageSets({folder.Path("Hero_Diffuse.png")}));
        if (!withDepthFile)
            QFile::rename(QString::fromStdString(folder.Path("Hero_Depth.kept")),
                          QString::fromStdString(folder.Path("Hero_Depth.png")));
        // Shows that the normals came from the file, since this core has not generated any.
        EXPECT_TRUE(reopened.GetCurrentProcessor()->IsLoaded(ImageType::Normal));
        EXPECT_TRUE(reopened.AttemptDepthGeneration());
        // The lambda returns a vector by value, so the pixels outlive the core they were read
        // from.
        return reopened.GetCurrentBitmapByType(ImageType::Depth)->ReadPixels();
    };
    const std::vector<Colour> fromNormalsAlone = regenerated(false);
    const std::vector<Colour> besideDepth = regenerated(true);
    // The limits start at the wrong ends, so the first pixel replaces both unless it is itself at
    // an end of the range.
    float lowest = 1, highest = 0;
    for (const Colour& c : fromNormalsAlone)
    {
        lowest = std::min(lowest, c.r);
        highest = std::max(highest, c.r);
    }
    // Two flat maps would be equal as well, so the comparison below means something only when
    // there is relief to compare.
    EXPECT_GT(highest - lowest, 0.2f); // relief, not a flat plate
    // The pixels have to be identical, not just close: the depth file beside the normals must have
    // no influence on the result.
    EXPECT_TRUE(besideDepth == fromNormalsAlone);
}

TEST_F(VantorCoreTest, EditingDepthBeforeThereIsAnyKeepsTheNormalsForGeneratingIt)
{
    folder.WriteFourProfiles("Hero", 32, 32, true);
    // Runs the same steps in a new core each time, with or without a visit to the depth editor, so
    // the edit is the one difference between the two results.
    auto depthOf = [this](bool editFirst)
    {
        VantorCore fresh(TestResourcePath());
        EXPECT_TRUE(fresh.LoadMultipleImageSets({folder.Path("Hero_Left.png")}));
        EXPECT_TRUE(fresh.AttemptNormalGeneration());
        if (editFirst)
        {
            // Turning editing on creates a depth map when there is none. If that also reset the
            // normals, the generation below would start from a blank and give another relief.
            fresh.SetDepthEditingState(true); // an empty depth map to paint on
            fresh.SetDepthEditingState(false);
        }
        EXPECT_TRUE(fresh.AttemptDepthGeneration());
        return fresh.GetCurrentBitmapByType(ImageType::Depth)->ReadPixels();
    };
    EXPECT_TRUE(depthOf(true) == depthOf(false));
}
