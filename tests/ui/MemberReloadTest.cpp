#include "MapCommands.h"
#include "MemberFileWatcher.h"
#include "WindowFixture.h"

#include <QFile>

#include <limits>

class MemberReloadTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        folder.WriteFourProfiles("Hero", 16, 16, false);
        ASSERT_TRUE(window->OpenImageSets({Q("Hero_Left.png")}));
        window->Commands()->Watcher()->retryDelayMs = 150;
    }
};

TEST_F(MemberReloadTest, RewrittenProfileReloadsItsSlotAndRegeneratesNormals)
{
    ui->generateNormalsButton->click();
    ASSERT_TRUE(Loaded(ImageType::Normal));
    // A new image may sit where the old one was freed: compare revisions, not addresses.
    const std::uint64_t oldNormals = Slot(ImageType::Normal)->GetRevision();

    // Another program repaints the left profile at a new size.
    folder.WriteProfile("Hero_Left.png", 32, 32, -1, 0);
    folder.WriteProfile("Hero_Right.png", 32, 32, 1, 0);
    folder.WriteProfile("Hero_Top.png", 32, 32, 0, 1);
    folder.WriteProfile("Hero_Bottom.png", 32, 32, 0, -1);
    const bool reloaded = WaitFor([this] { return Slot(ImageType::Left)->Width() == 32; });
    ASSERT_TRUE(reloaded);
    ASSERT_TRUE(WaitFor([this] { return Slot(ImageType::Normal)->Width() == 32; }));
    EXPECT_NE(Slot(ImageType::Normal)->GetRevision(), oldNormals);
    EXPECT_EQ(ui->leftLightPreview->pixmap(Qt::ReturnByValue).width(), 32);
    EXPECT_TRUE(log.Has("Reloaded " + folder.Path("Hero_Left.png")));
}

TEST_F(MemberReloadTest, FileCaughtMidWriteIsRetriedAndNeverLoadedHalf)
{
    // The test does the retry: waited for, it could come and go before the test looked.
    window->Commands()->Watcher()->retryDelayMs = std::numeric_limits<int>::max();
    {
        QFile half(Q("Hero_Left.png"));
        ASSERT_TRUE(half.open(QIODevice::WriteOnly | QIODevice::Truncate));
        half.write("\x89PNG\r\n\x1a\n", 8);
    }
    ASSERT_TRUE(WaitFor([this] { return window->Commands()->Watcher()->RetryPending(); }));
    EXPECT_EQ(Slot(ImageType::Left)->Width(), 16); // not replaced by a blank
    const Image* before = Slot(ImageType::Left);
    // The whole file is there by the retry, whose read takes the newest content.
    folder.WriteProfile("Hero_Left.png", 16, 16, -0.5f, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Slot(ImageType::Left), before);
    window->Commands()->Watcher()->RetryNow();
    ASSERT_TRUE(WaitFor([this, before]
                        { return Slot(ImageType::Left) != before && Loaded(ImageType::Left); }));
    EXPECT_FALSE(window->Commands()->Watcher()->RetryPending());
}

TEST_F(MemberReloadTest, FilesThisProgramSavesAreNotReloaded)
{
    folder.WriteGrey("Hero_Normal.png", 16, 16, 0.5f);
    ASSERT_TRUE(window->OpenImageSets({Q("Hero_Left.png")}));
    ASSERT_TRUE(Loaded(ImageType::Normal));
    ui->generateNormalsButton->click();
    ui->saveNormalCheck->setChecked(true);
    ui->saveOutputSetButton->click();
    // Change notes arrive in order: once a later outside change is reloaded, the
    // note of the save has been handled too.
    folder.WriteProfile("Hero_Right.png", 16, 16, 1, 0);
    ASSERT_TRUE(WaitFor([this] { return log.Has("Reloaded " + folder.Path("Hero_Right.png")); }));
    EXPECT_FALSE(log.Has("Reloaded " + folder.Path("Hero_Normal.png")));
}
