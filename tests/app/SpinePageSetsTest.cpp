// A rig's atlas pages bring their own image sets: each attachment is lit by its own
// page's maps, a page image that cannot be read is named, and opening other sets puts
// the rig away rather than lighting it with their maps. A stopped rig lets the window rest.
#include "LightingPreview.h"
#include "ProcessorFixture.h"
#include "SpineData.h"
#include "VantorCore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace
{

// Two 16 x 16 pages, "left" drawn from Left.png (red) and "right" from Right.png (green).
const char* twoPageAtlas = "Left.png\nsize: 16, 16\nl\nbounds: 0, 0, 16, 16\n\n"
                           "Right.png\nsize: 16, 16\nr\nbounds: 0, 0, 16, 16\n";
// The attachments l and r carry the names of the atlas regions, which ties each to its page. Both
// are 1000 wide and centred at -500 and 500, so they cover -1000 to 0 and 0 to 1000 and meet
// without overlapping. The empty animation gives the list a name to show and the controls
// something to play.
const char* twoPageRig = R"({"skeleton": {"spine": "4.1.24"}, "bones": [{"name": "root"}],
  "slots": [{"name": "left", "bone": "root", "attachment": "l"},
            {"name": "right", "bone": "root", "attachment": "r"}],
  "skins": [{"name": "default", "attachments": {
    "left": {"l": {"x": -500, "width": 1000, "height": 1000}},
    "right": {"r": {"x": 500, "width": 1000, "height": 1000}}}}],
  "animations": {"a": {}}})";

// Rigs and page images are written to a temporary folder and loaded through the core, while hooks
// record the messages and the listed animations. The preview is then inspected directly for the
// rig and the maps of its pages.
class SpinePageSetsTest : public ::testing::Test
{
protected:
    SpinePageSetsTest() : core(TestResourcePath())
    {
        core.messageBox = [this](const std::string& text, const std::string& title) {
            messages.push_back({title, text});
        };
        // The second list is ignored, as the tests look at the animations alone.
        core.updateSpineLists =
            [this](const std::vector<std::string>& animations, const std::vector<std::string>&)
        { listedAnimations = animations; };
        // Fetched once and used across later loads, so the tests rely on the core keeping the same
        // preview object.
        preview = core.GetLightingPreviewPointer();
    }

    std::string Path(const std::string& name) const
    {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    // An existing file is overwritten, which lets a test spoil a page image in place. The file
    // closes when the function returns, before a load can read it.
    void Write(const std::string& name, const std::string& text) const
    {
        QFile file(QString::fromStdString(Path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    // The size matches the 16, 16 that the atlas gives for its pages.
    void WriteImage(const std::string& name, QColor colour) const
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(Path(name))));
    }
    // The two-page rig with both page images, and a normal map for each page's set.
    std::string WriteTwoPageRig() const
    {
        Write("Two.atlas", twoPageAtlas);
        Write("Two.json", twoPageRig);
        WriteImage("Left.png", Qt::red);
        WriteImage("Right.png", Qt::green);
        // The two normal maps differ in red, 0 against 255, so maps swapped between the pages
        // would be noticed.
        WriteImage("Left_Normal.png", QColor(0, 128, 128));
        WriteImage("Right_Normal.png", QColor(255, 128, 128));
        return Path("Two.json");
    }
    // Finds the set by the address of its processor, as processor i belongs to set i, and gives
    // the last part of its base path: a path ending in /Left gives Left. Maps that belong to no
    // set fall through to the final return.
    std::string BaseName(const ImageProcessor* maps)
    {
        for (int i = 0; i < core.GetImageSetCount(); ++i)
            if (core.GetProcessor(i) == maps)
                return QDir(QString::fromStdString(core.GetImageSet(i)->basePath))
                    .dirName()
                    .toStdString();
        return "";
    }
    static QRgb Pixel(const ImageProcessor* maps, ImageType type)
    {
        // The middle of a 16 x 16 image. The images are filled with one colour, so rounding of the
        // position cannot matter.
        return maps->GetImage(type)->GetColourPlane().pixel(8, 8);
    }

    QTemporaryDir dir;
    VantorCore core;
    LightingPreview* preview = nullptr;
    // Title first, then text, the reverse of the order in which the hook receives them.
    std::vector<std::pair<std::string, std::string>> messages;
    std::vector<std::string> listedAnimations;
};

} // namespace

TEST_F(SpinePageSetsTest, EachPageBringsItsOwnSetWithItsImageAsTheDiffuse)
{
    ASSERT_TRUE(core.LoadSpineFile(WriteTwoPageRig()));
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(core.GetImageSetCount(), 2);
    ASSERT_EQ(preview->spinePages.size(), 2u);
    const struct
    {
        const char* set;
        QRgb diffuse, normal;
    } pages[] = {{"Left", qRgb(255, 0, 0), qRgb(0, 128, 128)},
                 {"Right", qRgb(0, 255, 0), qRgb(255, 128, 128)}};
    for (size_t i = 0; i < 2; ++i)
    {
        const ImageProcessor* maps = preview->spinePages[i];
        // Stops the test before the null pointer would be read below.
        ASSERT_NE(maps, nullptr) << i;
        EXPECT_EQ(BaseName(maps), pages[i].set);
        EXPECT_EQ(Pixel(maps, ImageType::Diffuse), pages[i].diffuse) << i;
        EXPECT_EQ(Pixel(maps, ImageType::Normal), pages[i].normal) << i;
    }

    // The draw list names each attachment's page (front slot first).
    SpineDrawList list;
    preview->spine->CollectDrawList(list);
    ASSERT_EQ(list.items.size(), 2u);
    // The slot "right" comes last in the rig and is therefore drawn in front. The list runs front
    // to back, so its page, number 1, leads.
    EXPECT_EQ(list.items[0].page, 1);
    EXPECT_EQ(list.items[1].page, 0);
}

// Sets are told apart by base name without extension, so two pages can end up with one set. The
// page list still has an entry for each page, and both point to the same processor.
TEST_F(SpinePageSetsTest, PagesSharingACompanionShareItsSet)
{
    // Two pages, Shared.png and Shared.jpg: both companions are the set "Shared".
    Write("Same.atlas", "Shared.png\nl\nbounds: 0, 0, 16, 16\n\nShared.jpg\nr\n"
                        "bounds: 0, 0, 16, 16\n");
    Write("Same.json", twoPageRig);
    WriteImage("Shared.png", Qt::red);
    WriteImage("Shared.jpg", Qt::blue);
    ASSERT_TRUE(core.LoadSpineFile(Path("Same.json")));
    ASSERT_EQ(core.GetImageSetCount(), 1);
    ASSERT_EQ(preview->spinePages.size(), 2u);
    EXPECT_EQ(preview->spinePages[0], preview->spinePages[1]);
    EXPECT_EQ(preview->spinePages[0], core.GetProcessor(0));
}

TEST_F(SpinePageSetsTest, PageImagesThatCannotBeReadAreNamed)
{
    WriteTwoPageRig();
    const struct
    {
        const char* name;
        // Puts something unreadable, or nothing, in the place of Right.png.
        std::function<void()> spoil;
        const char* reason;
    } cases[] = {
        {"missing", [&] { QFile::remove(QString::fromStdString(Path("Right.png"))); },
         "File not found"},
        {"a folder", [&] { QDir(dir.path()).mkdir("Right.png"); }, "is a folder"},
        {"not an image", [&] { Write("Right.png", "not a picture"); }, ""},
    };
    for (const auto& c : cases)
    {
        // The previous case may have left a file or a folder under this name, so both removals are
        // tried. The one that does not apply just fails.
        QFile::remove(QString::fromStdString(Path("Right.png")));
        QDir(dir.path()).rmdir("Right.png");
        c.spoil();
        messages.clear();
        // An unreadable page does not fail the load: the rig opens and a single message names the
        // page with its full path.
        ASSERT_TRUE(core.LoadSpineFile(Path("Two.json"))) << c.name;
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].first, "Couldn't read atlas pages") << c.name;
        const std::string& text = messages[0].second;
        EXPECT_NE(text.find("Right.png (" + Path("Right.png") + "): "), std::string::npos)
            << c.name << ": " << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(text.find("Left.png"), std::string::npos) << c.name;
        // The rig plays; the readable page still has its image.
        ASSERT_NE(preview->spine, nullptr);
        EXPECT_EQ(Pixel(preview->spinePages[0], ImageType::Diffuse), qRgb(255, 0, 0));
        // The page keeps a processor of its own, so the page list has no gap, but its diffuse
        // stays unloaded.
        EXPECT_FALSE(preview->spinePages[1]->IsLoaded(ImageType::Diffuse)) << c.name;
    }
}

TEST_F(SpinePageSetsTest, OpeningOtherSetsPutsTheRigAway)
{
    ASSERT_TRUE(core.LoadSpineFile(WriteTwoPageRig()));
    ASSERT_EQ(listedAnimations, std::vector<std::string>{"a"});
    WriteImage("Other_Diffuse.png", Qt::blue);
    ASSERT_TRUE(core.LoadMultipleImageSets({Path("Other_Diffuse.png")}));
    EXPECT_EQ(preview->spine, nullptr);
    EXPECT_TRUE(preview->spinePages.empty());
    // The hook has to be called again with an empty list, or the window would go on offering the
    // old rig's animations.
    EXPECT_TRUE(listedAnimations.empty());
    EXPECT_EQ(preview->processor, core.GetCurrentProcessor());

    // So is one whose page set's processor is trimmed away.
    ASSERT_TRUE(core.LoadSpineFile(Path("Two.json")));
    // The rig uses two processors, so keeping two changes nothing. Keeping one removes the second
    // page's processor, and the page list would then point to a destroyed object.
    core.TrimImageProcessors(2);
    EXPECT_NE(preview->spine, nullptr);
    core.TrimImageProcessors(1);
    EXPECT_EQ(preview->spine, nullptr);
    EXPECT_TRUE(preview->spinePages.empty());
}

TEST_F(SpinePageSetsTest, ABrokenRigKeepsThePlayingOneWithItsPages)
{
    ASSERT_TRUE(core.LoadSpineFile(WriteTwoPageRig()));
    // The address and the page list are kept for comparison: a failed load must leave the same
    // object in place, not build an equal one.
    const SpineData* playing = preview->spine.get();
    const std::vector<const ImageProcessor*> pages = preview->spinePages;
    Write("Broken.atlas", twoPageAtlas);
    // The text ends inside an array, so it cannot be parsed, although the atlas beside it is
    // sound.
    Write("Broken.json", R"({"bones": [)");
    EXPECT_FALSE(core.LoadSpineFile(Path("Broken.json")));
    EXPECT_EQ(preview->spine.get(), playing);
    EXPECT_EQ(preview->spinePages, pages);
    EXPECT_EQ(core.GetImageSetCount(), 2);

    core.ClearSpineObject();
    EXPECT_TRUE(preview->spinePages.empty());
}

// The window draws while the preview moves, else only when asked: a rig stopped on the
// speed slider must stop the frames, and every playback control must ask for one.
TEST_F(SpinePageSetsTest, AStoppedRigRestsAndEveryPlaybackControlAsksForAFrame)
{
    ASSERT_TRUE(core.LoadSpineFile(WriteTwoPageRig()));
    preview->spine->Update(20.0f);
    EXPECT_TRUE(preview->Moving());
    int asked = 0;
    preview->frameRequested = [&asked] { ++asked; };
    // Speed comes first and stops the rig, so the other three are tried at speed zero, where no
    // movement would bring a frame by itself.
    const std::pair<const char*, std::function<void()>> controls[] = {
        {"speed", [&] { core.SetSpinePlaybackSpeed(0.0f); }},
        {"animation", [&] { core.PlaySpineAnimation("a"); }},
        {"skin", [&] { core.SwitchToSpineSkin("default"); }},
        {"backwards", [&] { core.SetSpinePlayingBackwards(true); }},
    };
    for (const auto& [name, control] : controls)
    {
        asked = 0;
        control();
        EXPECT_GT(asked, 0) << name;
    }
    // After an update at speed zero the rig must count as resting, even though an animation, a
    // skin and a direction were set since it stopped.
    preview->spine->Update(20.0f);
    EXPECT_FALSE(preview->Moving());
    core.SetSpinePlaybackSpeed(1.0f);
    EXPECT_TRUE(preview->Moving());
}
