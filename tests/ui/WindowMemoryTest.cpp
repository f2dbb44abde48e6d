#include "WindowFixture.h"

#include "LightSettings.h"
#include "LogWindow.h"
#include "PresetLibrary.h"
#include "SavedLighting.h"

#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>

// Two windows one after the other, as two runs of the program, over the test run's own
// settings.
class WindowMemoryTest : public WindowFixture
{
protected:
    // Closes the window as the user would, then starts the next one.
    void CloseAndReopen()
    {
        ASSERT_TRUE(window->close());
        Open();
    }

    // What the log window got while the window was made.
    QString StartLog() const
    {
        return window->findChild<LogWindow*>()
            ->findChild<QTextBrowser*>("textOuput")
            ->toPlainText();
    }

    void AskForSets()
    {
        filesToOpen.clear();
        ui->loadImageSetButton->click();
    }
};

TEST_F(WindowMemoryTest, SizePlaceTabAndLastFolderComeBackInTheNextWindow)
{
    AskForSets();
    // Nothing remembered yet: the dialog's own choice.
    EXPECT_TRUE(foldersOffered.last().isEmpty());
    folder.WriteFourProfiles("Hero", 8, 8, false);
    ASSERT_TRUE(window->OpenImageSets({Q("Hero_Left.png")}));
    const std::string heroFolder = QFileInfo(Q("Hero_Left.png")).absolutePath().toStdString();
    ui->tabWidget->setCurrentWidget(ui->depthEditingTab);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect placed(QPoint(23, 31), window->minimumSizeHint().expandedTo(QSize(300, 200)));
    window->setGeometry(placed);
    ASSERT_TRUE(WaitFor([&] { return window->geometry() == placed; }));

    CloseAndReopen();
    EXPECT_EQ(window->geometry(), placed);
    EXPECT_EQ(ui->tabWidget->currentWidget(), ui->depthEditingTab);
    AskForSets();
    EXPECT_EQ(foldersOffered.last().toStdString(), heroFolder);

    // A window closed before any set was opened keeps the folder from before.
    CloseAndReopen();
    AskForSets();
    EXPECT_EQ(foldersOffered.last().toStdString(), heroFolder);
}

TEST_F(WindowMemoryTest, LastFolderThatIsGoneFallsBackToTheHomeFolder)
{
    QTemporaryDir gone;
    const QString sub = gone.path() + "/art";
    ASSERT_TRUE(QDir().mkpath(sub));
    folder.WriteFourProfiles("Hero", 8, 8, false);
    ASSERT_TRUE(QFile::copy(Q("Hero_Left.png"), sub + "/Hero_Left.png"));
    ASSERT_TRUE(window->OpenImageSets({sub + "/Hero_Left.png"}));
    CloseAndReopen();
    AskForSets();
    EXPECT_EQ(foldersOffered.last().toStdString(), sub.toStdString());

    ASSERT_TRUE(QDir(sub).removeRecursively());
    CloseAndReopen();
    AskForSets();
    EXPECT_EQ(foldersOffered.last().toStdString(), QDir::homePath().toStdString());
}

TEST_F(WindowMemoryTest, ChosenExportPresetComesBack)
{
    EXPECT_EQ(ui->exportPresetChooser->currentText(), "Vantor");
    ui->exportPresetChooser->setCurrentText("Unity URP 2D");
    CloseAndReopen();
    EXPECT_EQ(ui->exportPresetChooser->currentText(), "Unity URP 2D");
    EXPECT_EQ(window->Core()->GetExportPreset().name, "Unity URP 2D");
}

TEST_F(WindowMemoryTest, SavedPresetWhoseFileIsGoneIsNamedAndComesBackWithIt)
{
    const QString presets = QString::fromStdString(PresetLibrary::UserFolder());
    ASSERT_TRUE(QDir().mkpath(presets));
    const QString file = presets + "/studio.txt";
    auto writeStudio = [&file]
    {
        QFile preset(file);
        ASSERT_TRUE(preset.open(QIODevice::WriteOnly));
        preset.write("name: Studio\nnormal: _nrm\n");
    };
    writeStudio();
    CloseAndReopen();
    ui->exportPresetChooser->setCurrentText("Studio");

    ASSERT_TRUE(QFile::remove(file));
    for (int start = 0; start < 2; ++start)
    {
        CloseAndReopen();
        EXPECT_EQ(window->Core()->GetExportPreset().name, "Vantor");
        EXPECT_EQ(StartLog().count("The export preset \"Studio\" chosen last time"), 1)
            << "start " << start;
        const QString shown = window->statusBar()->currentMessage();
        EXPECT_TRUE(shown.contains("\"Studio\"") && shown.contains("saved as \"Vantor\""))
            << shown.toStdString();
    }

    writeStudio();
    CloseAndReopen();
    EXPECT_EQ(window->Core()->GetExportPreset().name, "Studio");

    // Gone again, and the artist takes the fallback for good: nothing more to say.
    ASSERT_TRUE(QFile::remove(file));
    CloseAndReopen();
    const int fallback = ui->exportPresetChooser->currentIndex();
    emit ui->exportPresetChooser->activated(fallback);
    CloseAndReopen();
    EXPECT_FALSE(StartLog().contains("The export preset \"Studio\""));
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
}

// The saved lighting is read as the window starts, before anyone can open the log: its
// refused entries must still reach the log window, and the status bar must point there.
TEST_F(WindowMemoryTest, RefusedSavedLightingIsToldAtTheNextStart)
{
    const QString saved = QString::fromStdString(SavedLighting::UserPath());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(saved).absolutePath()));
    {
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string text = LightSettings().ToText() + "Light 2 type:\nspotlight\n";
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    CloseAndReopen();
    ASSERT_TRUE(QFile::remove(saved));
    EXPECT_TRUE(StartLog().contains("\"Light 2 type:\", refused")) << StartLog().toStdString();
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(saved))
        << window->statusBar()->currentMessage().toStdString();

    // Read cleanly, nothing is said.
    CloseAndReopen();
    EXPECT_FALSE(StartLog().contains("lighting"));
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
}
