#include "LiveMaps.h"
#include "MapCommands.h"
#include "MemberFileWatcher.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <new>
#include <string>

// A set loaded and its normals, depth and AO made, as an artist would have it when
// something goes wrong.
class HostileInputTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenHeroWithNormalsAndDepth(16));
        ui->generateAoButton->click();
        ASSERT_TRUE(Loaded(ImageType::AO));
        window->Commands()->Watcher()->retryDelayMs = 150;
        messages.clear();
    }

    // What must not change when a command fails.
    struct Held
    {
        const Image* left;
        const Image* normal;
        const Image* depth;
        const Image* ao;
        std::string basePath;
        int sets;
    };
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
        window->Core()->GetCurrentProcessor()->ClearMemory();
        window->Core()->SetBufferLimit(1);
    }
};

TEST_F(HostileInputTest, AllocationFailuresAreToldAndLeaveWhatWasLoaded)
{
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
        {"load a map into a slot",
         [this] { window->Commands()->SlotLoaded(ImageType::Normal, Q("Loose_Normal.png")); }},
        {"save the set",
         [this]
         {
             // A conversion that cannot get memory part way through the saves.
             window->Core()->imageWritten = [](const std::string&) { throw std::bad_alloc(); };
             ui->saveNormalCheck->setChecked(true);
             ui->saveOutputSetButton->click();
         }},
        {"follow a change live",
         [this]
         {
             window->Commands()->Live()->SetEnabled(true);
             window->Commands()->ParameterChanged(ImageType::Normal);
             for (int fired = 0; fired < 100 && window->Commands()->Live()->RunScheduledNow();
                  ++fired)
             {
             }
         }},
        {"reload a member changed on disk",
         [this]
         {
             folder.WriteProfile("Hero_Left.png", 16, 16, -0.5f, 0);
             EXPECT_TRUE(WaitFor([this] { return AnyMessageContains("Not enough memory"); }));
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        SetUp();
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
    EXPECT_TRUE(said("Hero_Right.png: it is 8 x 8 pixels, but "));
    EXPECT_TRUE(said(" is 16 x 16. Kept as they were: the loaded Hero_Right.png, the normal map, "
                     "the depth map, the AO map."));
    EXPECT_FALSE(log.Has("Regenerated"));
    // The rest of the set follows: the refused member is taken with i
    for (const char* name : {"Hero_Left.png", "Hero_Top.png", "Hero_Bottom.png"})
        folder.WriteProfile(name, 8, 8, 0, 0.5f);
    ASSERT_TRUE(WaitFor([this] { return Slot(ImageType::Normal)->Width() == 8; }));
    EXPECT_EQ(Slot(ImageType::Right)->Width(), 8);
    EXPECT_TRUE(WaitFor([this] { return Slot(ImageType::AO)->Width() == 8; }));
}

// The window started as from a shell in the set's folder.
class CommandLineNamesTest : public WindowFixture
{
protected:
    void SetUp() override { saved = QDir::currentPath(); }
    void TearDown() override
    {
        WindowFixture::TearDown();
        QDir::setCurrent(saved);
    }
    QString saved;
};

TEST_F(CommandLineNamesTest, NamesAreResolvedAndBadMembersNamedWithTheirReason)
{
    folder.WriteFourProfiles("Hero Name", 16, 16, false);
    ASSERT_TRUE(QDir().mkpath(Q("sub")));
    ASSERT_TRUE(QDir().mkpath(Q("Broken_Right.png")));
    folder.WriteProfile("Broken_Left.png", 16, 16, -1, 0);
    ASSERT_TRUE(QFile::link(Q("nowhere.png"), Q("Broken_Top.png")));
    struct Case
    {
        const char* given;
        std::string basePath;
        std::vector<std::string> named; // files the message box must name
    };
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
        ASSERT_TRUE(QDir::setCurrent(Q(".")));
        messages.clear();
        Open({c.given});
        ASSERT_EQ(window->Core()->GetImageSetCount(), 1);
        EXPECT_EQ(window->Core()->GetImageSet(0)->basePath, c.basePath);
        EXPECT_EQ(Slot(ImageType::Left)->Width(), 16);
        EXPECT_EQ(ui->imageSetList->currentRow(), 0);
        const bool boxExpected = !c.named.empty();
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
    EXPECT_TRUE(log.Has("Live maps couldn't regenerate the normal map."));
    EXPECT_FALSE(log.Has("Live maps couldn't regenerate the depth map."));
    EXPECT_EQ(Slot(ImageType::Depth), depth);
    EXPECT_EQ(Slot(ImageType::AO), ao);
}
