/*
 * Runs window commands under conditions in which they must be refused: no memory for working
 * buffers, members of the wrong size, and folders, dangling links, FIFOs or devices where an image
 * or Spine file is expected. Most tests take a snapshot of the loaded set, cause the failure,
 * compare with the snapshot and look for the reason in the message boxes or the log. The two
 * memory tables call SetUp again for each case, so a case starts with a new window and no limit
 * left over. Changes to member files are noticed through the event loop, so those tests wait for
 * the log or a slot instead of checking at once.
 */
#include "DepthEditor.h"
#include "HostileFiles.h"
#include "LightingPreview.h"
#include "LiveMaps.h"
#include "MapCommands.h"
#include "MemberFileWatcher.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>
#include <new>
#include <string>

// A set loaded and its normals, depth and AO made, as an artist would have it when
// something goes wrong.
class HostileInputTest : public WindowFixture
{
protected:
    // Besides the call the test framework makes, tests call this by hand to start over with a
    // fresh window. A fatal failure inside a helper only leaves that helper, so
    // ASSERT_NO_FATAL_FAILURE is needed to stop here when the set did not open.
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenHeroWithNormalsAndDepth(16));
        ui->generateAoButton->click();
        ASSERT_TRUE(Loaded(ImageType::AO));
        window->Commands()->Watcher()->retryDelayMs = 150;
        // Cleared last, so that a later AnyMessageContains can match only what the test itself
        // caused.
        messages.clear();
    }

    // What must not change when a command fails.
    struct Held
    {
        // Images are held by address and compared by address. A map made again as a new Image is
        // noticed even if its pixels are equal; pixels changed in place are not.
        const Image* left;
        const Image* normal;
        const Image* depth;
        const Image* ao;
        std::string basePath;
        int sets;
    };
    // Needs at least one open set, because set 0 is dereferenced for its base path.
    Held Now() const
    {
        return {Slot(ImageType::Left),
                Slot(ImageType::Normal),
                Slot(ImageType::Depth),
                Slot(ImageType::AO),
                window->Core()->GetImageSet(0)->basePath,
                window->Core()->GetImageSetCount()};
    }
    void ExpectUnchanged(const Held& before, bool memberReplaced = false) const
    {
        const Held after = Now();
        // A left profile read again from disk may be a new Image, so its address may change. The
        // maps, the base path and the number of sets are still held to the snapshot.
        if (!memberReplaced)
        {
            EXPECT_EQ(after.left, before.left);
        }
        EXPECT_EQ(after.normal, before.normal);
        EXPECT_EQ(after.depth, before.depth);
        EXPECT_EQ(after.ao, before.ao);
        EXPECT_EQ(after.basePath, before.basePath);
        EXPECT_EQ(after.sets, before.sets);
    }
    // No working buffers may be had from now on.
    void StarveBuffers()
    {
        // The limit of 1 leaves no room for a working buffer. 0 is no limit at all, which is how
        // the tests give the memory back.
        window->Core()->GetCurrentProcessor()->ClearMemory();
        window->Core()->SetBufferLimit(1);
    }
};

TEST_F(HostileInputTest, AllocationFailuresAreToldAndLeaveWhatWasLoaded)
{
    // Written once, before the loop, so the SetUp of each case must leave them in the folder.
    // Other_Normal.png lies beside Other_Left.png and is found when that set opens;
    // Loose_Normal.png has no profiles and is only loaded into a slot by name.
    folder.WriteGrey("Other_Normal.png", 16, 16, 0.5f);
    folder.WriteProfile("Other_Left.png", 16, 16, -1, 0);
    folder.WriteGrey("Loose_Normal.png", 16, 16, 0.5f);
    struct Case
    {
        const char* command;
        std::function<void()> run;
        bool memberReplaced = false; // the member itself changed on disk and was read
    };
    const Case cases[] = {
        {"generate normals", [this] { ui->generateNormalsButton->click(); }},
        {"open a set with a normal map",
         [this]
         {
             unsavedChoice = UnsavedChoice::Discard;
             EXPECT_FALSE(window->OpenImageSets({Q("Other_Left.png")}));
         }},
        // Refused whole when the members cannot be decoded, never opened with them empty.
        {"open a set of lighting profiles",
         [this]
         {
             unsavedChoice = UnsavedChoice::Discard;
             folder.WriteFourProfiles("Plain", 16, 16, false);
             EXPECT_FALSE(window->OpenImageSets({Q("Plain_Left.png")}));
         }},
        {"load a map into a slot",
         [this] { window->Commands()->SlotLoaded(ImageType::Normal, Q("Loose_Normal.png")); }},
        {"save the set",
         [this]
         {
             // A conversion that cannot get memory part way through the saves.
             window->Core()->imageWritten = [](const std::string&) { throw std::bad_alloc(); };
             // With the normal map ticked the save has a file to write, so the hook that throws is
             // reached.
             ui->saveNormalCheck->setChecked(true);
             ui->saveOutputSetButton->click();
         }},
        {"follow a change live",
         [this]
         {
             window->Commands()->Live()->SetEnabled(true);
             window->Commands()->ParameterChanged(ImageType::Normal);
             // Runs the scheduled live steps now instead of waiting for their timer, until none is
             // left. The bound of 100 ends the loop even if a failing step kept scheduling itself
             // again.
             for (int fired = 0; fired < 100 && window->Commands()->Live()->RunScheduledNow();
                  ++fired)
             {
             }
         }},
        {"reload a member changed on disk",
         [this]
         {
             // Nothing calls the reload directly: the watcher sees the changed file later, from
             // the event loop, so the case has to wait for the message before the snapshot is
             // compared.
             folder.WriteProfile("Hero_Left.png", 16, 16, -0.5f, 0);
             EXPECT_TRUE(WaitFor([this] { return AnyMessageContains("Not enough memory"); }));
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        SetUp();
        // Taken before the buffers are starved, so that a map lost by the starving itself would
        // also show as a change.
        const Held before = Now();
        StarveBuffers();
        c.run();
        ExpectUnchanged(before, c.memberReplaced);
        EXPECT_TRUE(AnyMessageContains("Not enough memory for this set"));
        EXPECT_TRUE(log.Has("Not enough memory for this set"));
        // Nothing stays broken: with memory back the same command works.
        window->Core()->SetBufferLimit(0);
        ui->generateNormalsButton->click();
        EXPECT_TRUE(Loaded(ImageType::Normal));
    }
}

TEST_F(HostileInputTest, MemberThatNoLongerFitsIsRefusedAndNothingIsMadeFromStaleMaps)
{
    const Held before = Now();
    // Held has no field for the right profile, the very member refused here, so its address is
    // kept apart.
    const Image* right = Slot(ImageType::Right);
    folder.WriteProfile("Hero_Right.png", 8, 8, 1, 0);
    ASSERT_TRUE(
        WaitFor([this] { return log.Has("Didn't reload " + folder.Path("Hero_Right.png")); }));
    EXPECT_EQ(Slot(ImageType::Right), right);
    ExpectUnchanged(before);
    const auto said = [this](const std::string& part)
    {
        for (const std::string& line : log.lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    };
    // The line is checked in two pieces because the name between them, that of the member the size
    // is compared with, is left open.
    EXPECT_TRUE(said("Hero_Right.png: it is 8 x 8 pixels, but "));
    EXPECT_TRUE(said(" is 16 x 16. Kept as they were: the loaded Hero_Right.png, the normal map, "
                     "the depth map, the AO map."));
    EXPECT_FALSE(log.Has("Regenerated"));
    // The rest of the set follows: the refused member is taken with i
    for (const char* name : {"Hero_Left.png", "Hero_Top.png", "Hero_Bottom.png"})
        folder.WriteProfile(name, 8, 8, 0, 0.5f);
    // Every member and map was 16 wide before, so a width of 8 proves that the normal map was made
    // from the new files. The AO map comes later in the chain and gets a wait of its own.
    ASSERT_TRUE(WaitFor([this] { return Slot(ImageType::Normal)->Width() == 8; }));
    EXPECT_EQ(Slot(ImageType::Right)->Width(), 8);
    EXPECT_TRUE(WaitFor([this] { return Slot(ImageType::AO)->Width() == 8; }));
}

// The window started as from a shell in the set's folder.
class CommandLineNamesTest : public WindowFixture
{
protected:
    // Does not call WindowFixture::SetUp: each case opens its window itself through Open, with the
    // name as given on the command line.
    void SetUp() override { saved = QDir::currentPath(); }
    void TearDown() override
    {
        WindowFixture::TearDown();
        // The current folder belongs to the whole process, so tests run afterwards would resolve
        // relative names in this test's folder if it were not put back.
        QDir::setCurrent(saved);
    }
    QString saved;
};

TEST_F(CommandLineNamesTest, NamesAreResolvedAndBadMembersNamedWithTheirReason)
{
    folder.WriteFourProfiles("Hero Name", 16, 16, false);
    ASSERT_TRUE(QDir().mkpath(Q("sub")));
    // A folder bearing a member's name, and below it a link to a file that does not exist: both
    // names are there to be found, but neither can be read as an image.
    ASSERT_TRUE(QDir().mkpath(Q("Broken_Right.png")));
    folder.WriteProfile("Broken_Left.png", 16, 16, -1, 0);
    ASSERT_TRUE(QFile::link(Q("nowhere.png"), Q("Broken_Top.png")));
    struct Case
    {
        const char* given;
        std::string basePath;
        std::vector<std::string> named; // files the message box must name
    };
    // For example, "sub/../Hero Name_Top.png" must give the base path "Hero Name" in the test's
    // folder: the detour through sub is resolved, the "_Top.png" ending is cut off and the space
    // stays.
    const Case cases[] = {
        {"Hero Name_Left.png", folder.Path("Hero Name"), {}},
        {"sub/../Hero Name_Top.png", folder.Path("Hero Name"), {}},
        {"Broken_Left.png",
         folder.Path("Broken"),
         {folder.Path("Broken_Right.png"), folder.Path("Broken_Top.png")}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        // Must come before Open, since the names in the table are relative to this folder.
        ASSERT_TRUE(QDir::setCurrent(Q(".")));
        messages.clear();
        Open({c.given});
        ASSERT_EQ(window->Core()->GetImageSetCount(), 1);
        EXPECT_EQ(window->Core()->GetImageSet(0)->basePath, c.basePath);
        EXPECT_EQ(Slot(ImageType::Left)->Width(), 16);
        EXPECT_EQ(ui->imageSetList->currentRow(), 0);
        const bool boxExpected = !c.named.empty();
        // Both bad members of the last case share one box, so the count is 1 although two files
        // are named. The other cases expect no box.
        EXPECT_EQ(messages.size(), boxExpected ? 1u : 0u);
        for (const std::string& file : c.named)
            EXPECT_TRUE(AnyMessageContains(file + ": ")) << file;
    }
}

TEST_F(HostileInputTest, ChainStopsAtAMapThatCouldNotBeMadeAgain)
{
    const Image* depth = Slot(ImageType::Depth);
    const Image* ao = Slot(ImageType::AO);
    // Without side profiles and without the picture the normals cannot be made again.
    window->Commands()->SlotCleared(ImageType::Left);
    window->Commands()->SlotCleared(ImageType::Right);
    window->Commands()->SlotCleared(ImageType::Diffuse);
    window->Commands()->Live()->SetEnabled(true);
    window->Commands()->ParameterChanged(ImageType::Normal);
    for (int fired = 0; fired < 100 && window->Commands()->Live()->RunScheduledNow(); ++fired)
    {
    }
    // Only the first step that failed is told. No line about the depth map, and unchanged
    // addresses for depth and AO, show that the chain did not go on from the old normal map.
    EXPECT_TRUE(log.Has("Live maps couldn't regenerate the normal map."));
    EXPECT_FALSE(log.Has("Live maps couldn't regenerate the depth map."));
    EXPECT_EQ(Slot(ImageType::Depth), depth);
    EXPECT_EQ(Slot(ImageType::AO), ao);
}

// Only regular files are read: a FIFO in a member's place is refused at once, where it
// would have frozen the window, and a member whose header is too large is refused from
// the header, never decoded.
TEST_F(HostileInputTest, MembersThatAreNoRegularFilesOrTooLargeAreRefusedNeverWaitedOn)
{
    const std::string fifo = "is a FIFO (named pipe), not a regular file";
    // Opened with a FIFO among its members.
    folder.WriteFourProfiles("Pipe", 16, 16, false);
    ASSERT_TRUE(MakeFifo(folder.Path("Pipe_Right.png")));
    {
        // Has to be in place before the set is opened: opening a FIFO for reading normally blocks
        // until someone opens it for writing, and the test would hang there with the window.
        const FifoWatchdog watchdog(folder.Path("Pipe_Right.png"));
        unsavedChoice = UnsavedChoice::Discard;
        ASSERT_TRUE(window->OpenImageSets({Q("Pipe_Left.png")}));
        EXPECT_FALSE(watchdog.Fired());
    }
    // One bad member does not refuse the set: it opens with the right slot empty and the left one
    // loaded.
    EXPECT_TRUE(AnyMessageContains(folder.Path("Pipe_Right.png") + ": " + fifo));
    EXPECT_TRUE(Loaded(ImageType::Left));
    EXPECT_FALSE(Loaded(ImageType::Right));

    // Members replaced while the set is open.
    SetUp();
    // Must follow SetUp, which puts the delay back to 150.
    window->Commands()->Watcher()->retryDelayMs = 1;
    const struct
    {
        const char* member;
        // Returns void because ASSERT macros need it. A failed one leaves only the lambda, and the
        // case then fails on the missing log line.
        std::function<void(const std::string&)> replace;
        std::string reason;
    } cases[] = {
        {"Hero_Right.png", [](const std::string& path) { ASSERT_TRUE(MakeFifo(path)); }, fifo},
        {"Hero_Top.png",
         [](const std::string& path)
         {
             // Written under another name and renamed over the member, so the watched path changes
             // in one step from the whole old file to the whole new one. The file is closed first,
             // so that its bytes are on disk before the rename.
             const std::string temporary = path + ".new";
             QFile file(QString::fromStdString(temporary));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // 16384 x 16384 is 268,435,456 pixels, 1 GiB at four bytes each, if anything tried to
             // decode it.
             file.write(PngWithoutPixels(16384, 16384));
             file.close();
             ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
         },
         "image is too large (16384 x 16384 pixels)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.member);
        // Taken anew for each case, without another SetUp: the second case runs while the FIFO of
        // the first still stands at Hero_Right.png.
        const Held before = Now();
        const Image* member =
            Slot(c.member == std::string("Hero_Right.png") ? ImageType::Right : ImageType::Top);
        const FifoWatchdog watchdog(folder.Path(c.member));
        c.replace(folder.Path(c.member));
        // "Couldn't reload" is the wording for a file that cannot be read; one that is read but
        // does not fit the set gets "Didn't reload".
        const std::string said = "Couldn't reload " + folder.Path(c.member) + ": " + c.reason;
        EXPECT_TRUE(WaitFor([&] { return log.Has(said + "."); }));
        EXPECT_FALSE(watchdog.Fired());
        ExpectUnchanged(before);
        // Held covers neither the right nor the top profile, so the replaced member is compared
        // separately.
        EXPECT_EQ(
            Slot(c.member == std::string("Hero_Right.png") ? ImageType::Right : ImageType::Top),
            member);
    }
}

TEST_F(HostileInputTest, SpineFilesThatAreNoRegularFilesAreRefused)
{
    folder.WriteGrey("rig.png", 8, 8, 1);
    {
        // The block closes the file, which writes it out before LoadSpineFile reads it.
        QFile json(Q("rig.json"));
        ASSERT_TRUE(json.open(QIODevice::WriteOnly));
        json.write(R"({"bones": [{"name": "a"}]})");
    }
    ASSERT_TRUE(MakeFifo(folder.Path("rig.atlas")));
    const FifoWatchdog watchdog(folder.Path("rig.atlas"));
    EXPECT_FALSE(window->Core()->LoadSpineFile(folder.Path("rig.json")));
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_TRUE(AnyMessageContains("is a FIFO (named pipe), not a regular file"));
    ::unlink(folder.Path("rig.atlas").c_str());
    // /dev/zero never reaches an end, so reading it whole would not return. Coming to it through a
    // link also shows that the target is judged, not the name.
    ASSERT_TRUE(LinkTo("/dev/zero", folder.Path("rig.json")));
    {
        // The FIFO had to be unlinked first, as opening it for writing would reach the pipe
        // instead of making a file. With a proper atlas in place, only the JSON can cause the
        // second refusal.
        QFile atlas(Q("rig.atlas"));
        ASSERT_TRUE(atlas.open(QIODevice::WriteOnly));
        atlas.write("rig.png\nsize: 8, 8\nr\nbounds: 0, 0, 8, 8\n");
    }
    EXPECT_FALSE(window->Core()->LoadSpineFile(folder.Path("rig.json")));
    EXPECT_TRUE(AnyMessageContains("is a device, not a regular file"));
}

// Every depth-editing command, a stroke in the preview and a Spine load, refused for want
// of memory with the generators' message: the window goes on, and the selection, edges,
// depth, history and maps are as they were.
TEST_F(HostileInputTest, DepthEditingAndSpineCommandsAreRefusedWhenMemoryRunsOut)
{
    // Each case has a window of its own: the core is looked up afresh.
    auto stroke = [this](int from, int to)
    {
        // A press, two moves and a release along the row y = 200, the middle of the 400 x 400
        // preview. stroke(150, 250) passes x = 150, 200 and 250.
        VantorCore& core = *window->Core();
        core.ReceiveMouseButton(from, 200, 0, false);
        core.ReceiveMousePosition((from + to) / 2, 200);
        core.ReceiveMousePosition(to, 200);
        core.ReceiveMouseButton(to, 200, 0, true);
    };
    folder.WriteGrey("page.png", 8, 8, 1);
    folder.WriteGrey("page_Normal.png", 8, 8, 0.5f);
    {
        QFile json(Q("rig.json"));
        ASSERT_TRUE(json.open(QIODevice::WriteOnly));
        json.write(R"({"bones": [{"name": "a"}]})");
        QFile atlas(Q("rig.atlas"));
        ASSERT_TRUE(atlas.open(QIODevice::WriteOnly));
        atlas.write("page.png\nsize: 8, 8\nr\nbounds: 0, 0, 8, 8\n");
    }
    struct Case
    {
        const char* command;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"paint a stroke", [&] { stroke(150, 250); }},
        {"draw edges",
         [&]
         {
             ui->addEdgesRadio->click();
             stroke(150, 250);
         }},
        {"grow the selection", [this] { ui->growSelectionButton->click(); }},
        {"clear the selection", [this] { ui->clearSelectionButton->click(); }},
        {"move the selection forward", [this] { ui->moveSelectionForwardButton->click(); }},
        {"move the selection back", [this] { ui->moveSelectionBackButton->click(); }},
        {"detect colour edges", [this] { ui->detectDiffuseColourEdgesButton->click(); }},
        {"detect normal edges", [this] { ui->detectEdgesFromNormalsButton->click(); }},
        {"detect alpha edges", [this] { ui->detectEdgesFromDiffuseAlphaButton->click(); }},
        {"remove edge specks", [this] { ui->removeEdgeSpecksButton->click(); }},
        {"clear the edges", [this] { ui->clearEdgesButton->click(); }},
        {"undo", [this] { ui->depthUndoButton->click(); }},
        {"load a Spine file", [this] { window->Core()->LoadSpineFile(folder.Path("rig.json")); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        SetUp();
        VantorCore& core = *window->Core();
        ui->editDepthCheck->click();
        // A fixed size and a reset camera make the same pixel coordinates fall on the same part of
        // the sprite in every case.
        core.GetLightingPreviewPointer()->Resize(400, 400);
        core.ResetCamera();
        // Something to lose: a painted patch, an edge beside it, the patch pushed forward
        // (the step an undo takes back).
        stroke(190, 210);
        ui->addEdgesRadio->click();
        stroke(100, 120);
        // Back to selecting, so that the case "paint a stroke" paints the selection rather than
        // drawing edges. Its stroke from 150 to 250 reaches past the patch at 190 to 210, so one
        // that got through would show.
        ui->addSelectionRadio->click();
        ui->moveSelectionForwardButton->click();
        DepthEditor* editor = core.GetCurrentDepthEditor();
        ASSERT_NE(editor, nullptr);
        const std::vector<float> selection = editor->GetSelection();
        // The selection and the edge flags have the same number of entries, which is why the
        // selection's size bounds this copy. Copies are needed, since the editor's own data is
        // what the command might change.
        const std::vector<std::uint8_t> right(editor->GetEdges().RightFlags(),
                                              editor->GetEdges().RightFlags() + selection.size());
        const std::vector<float> depth = core.GetCurrentProcessor()->DepthLevel(0);
        // An undo can move the position and leave the count alone, so both are compared.
        const int history = editor->HistoryCount(), position = editor->HistoryPosition();
        const Held before = Now();
        messages.clear();
        // StarveBuffers is not used here, as it also calls ClearMemory on the processor whose
        // depth level is compared below.
        core.SetBufferLimit(1);
        c.run();
        ExpectUnchanged(before);
        EXPECT_TRUE(AnyMessageContains("Not enough memory for this set"));
        EXPECT_EQ(core.GetCurrentDepthEditor(), editor);
        EXPECT_EQ(editor->GetSelection(), selection);
        EXPECT_EQ(std::vector<std::uint8_t>(editor->GetEdges().RightFlags(),
                                            editor->GetEdges().RightFlags() + selection.size()),
                  right);
        EXPECT_EQ(core.GetCurrentProcessor()->DepthLevel(0), depth);
        EXPECT_EQ(editor->HistoryCount(), history);
        EXPECT_EQ(editor->HistoryPosition(), position);
        // With memory back, the same command works.
        core.SetBufferLimit(0);
        messages.clear();
        // Runs the very same command again, which also relies on the refusal having kept its
        // subject: the undo, for one, still needs its step.
        c.run();
        EXPECT_FALSE(AnyMessageContains("Not enough memory"));
    }
}

namespace
{
// A command that runs out of memory where nothing catches it, as one run by a timer or a
// posted event might.
class ThrowsOnItsEvent : public QObject
{
public:
    bool event(QEvent* event) override
    {
        // Only the User event throws; the others go on to QObject, which still has to handle its
        // own.
        if (event->type() == QEvent::User)
            throw std::bad_alloc();
        return QObject::event(event);
    }
};
} // namespace

// What no command refused reaches the application object: told with the generators'
// message, and the window goes on with everything it held.
TEST_F(HostileInputTest, AnyCommandThatRunsOutOfMemoryIsRefusedNotFatal)
{
    const Held before = Now();
    ThrowsOnItsEvent command;
    QEvent run(QEvent::User);
    // sendEvent delivers at once, through the application object, so the exception has been dealt
    // with when it returns and no event loop has to run.
    QCoreApplication::sendEvent(&command, &run);
    ExpectUnchanged(before);
    EXPECT_TRUE(AnyMessageContains("Not enough memory for this set"));
    EXPECT_TRUE(AnyMessageContains("that command was not done"));
    ui->generateAoButton->click();
    EXPECT_TRUE(Loaded(ImageType::AO));
}
