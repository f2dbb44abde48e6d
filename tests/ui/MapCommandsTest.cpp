/*
 * Clicks the window's generate and save buttons on small images written to a temporary folder and
 * checks the maps, files and messages that result. A test opens a set, sets any answers it wants
 * given (answerYes, fileToSave, unsavedChoice) and then clicks, because the questions are answered
 * while the click is still running. What came of it is read back from Loaded, from the folder, and
 * from the questions, messages and proposedName the fixture collects. Maps build on each other:
 * normals come first, then depth, then ambient occlusion.
 */
#include "WindowFixture.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <functional>

class MapCommandsTest : public WindowFixture
{
protected:
    // One set of profiles in the temporary folder, current and alone.
    void OpenHero(int size = 24, bool diffuse = true)
    {
        folder.WriteFourProfiles("Hero", size, size, diffuse);
        // Naming one profile opens the whole set; its other members are found beside it.
        // ASSERT_TRUE leaves the enclosing function, so this helper has to return void.
        ASSERT_TRUE(window->OpenImageSets({Q("Hero_Left.png")}));
    }
};

TEST_F(MapCommandsTest, OutputSetIsWrittenUnderTheDefaultNames)
{
    OpenHero();
    ui->generateNormalsButton->click();
    ui->generateDepthButton->click();
    ui->generatePaletteButton->click();
    ui->generateIndexButton->click();
    ASSERT_TRUE(Loaded(ImageType::Depth));
    EXPECT_TRUE(questions.empty()); // small set: no long-process warning

    ui->saveOutputSetButton->click();
    // The normal map's name tells what its alpha holds. With a depth map made it is saved as
    // NormalDepth; in the tests that make normals alone the name is Hero_Normal.png.
    for (const char* name : {"Hero_NormalDepth.png", "Hero_Palette.png", "Hero_Index.png"})
        EXPECT_TRUE(folder.Exists(name)) << name;
    for (const char* name : {"Hero_Normal.png", "Hero_Depth.png", "Hero_AO.png"})
        EXPECT_FALSE(folder.Exists(name)) << name; // unchecked or never generated
    EXPECT_EQ(ui->saveOutputSetButton->text(), "Saved!");
    EXPECT_FALSE(ui->saveOutputSetButton->isEnabled());
    // Called directly, so the test does not depend on when the window would bring the button back.
    ui->imagesTab->ReenableSaveButton();
    EXPECT_EQ(ui->saveOutputSetButton->text(), "Save output set");
    EXPECT_TRUE(ui->saveOutputSetButton->isEnabled());

    // A file that cannot be decoded gives a null image of size 0 x 0, so the size proves more than
    // that the file exists.
    const QImage written(Q("Hero_NormalDepth.png"));
    EXPECT_EQ(written.size(), QSize(24, 24));
}

TEST_F(MapCommandsTest, OutputSetAnsweredNoWritesNothing)
{
    OpenHero();
    ui->generateNormalsButton->click();
    answerYes = false;
    ui->saveOutputSetButton->click();
    EXPECT_EQ(questions.back(), "Save image set output?");
    // Normals without depth would be saved under this plain name, so its absence shows that the
    // answer was obeyed.
    EXPECT_FALSE(folder.Exists("Hero_Normal.png"));
    EXPECT_EQ(ui->saveOutputSetButton->text(), "Save output set");
}

TEST_F(MapCommandsTest, FailedWriteNamesTheFileInsteadOfSayingSaved)
{
    OpenHero();
    ui->generateNormalsButton->click();
    // A folder where the map should go: the write cannot succeed.
    ASSERT_TRUE(QDir().mkpath(Q("Hero_Normal.png")));
    ui->saveOutputSetButton->click();
    EXPECT_EQ(ui->saveOutputSetButton->text(), "Save output set");
    EXPECT_TRUE(ui->saveOutputSetButton->isEnabled());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().title, "Output set not saved");
    EXPECT_NE(messages.back().text.find("Hero_Normal"), std::string::npos);
}

TEST_F(MapCommandsTest, SingleSavesProposeTheDefaultNameOrRefuse)
{
    OpenHero();
    ui->saveAoButton->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "You haven't created an AO map to save!");
    EXPECT_EQ(messages[0].title, "No AO map created");
    EXPECT_TRUE(proposedName.isEmpty()); // no dialog

    ui->generateNormalsButton->click();
    ui->normalAlphaChooser->setCurrentText("Opacity");
    // A null name stands for a cancelled file dialog. The proposal is still recorded, which lets
    // the test check the name and that nothing was written.
    fileToSave = QString();
    ui->saveNormalsButton->click();
    EXPECT_EQ(proposedName, Q("Hero_NormalOpacity.png"));
    EXPECT_FALSE(folder.Exists("Hero_NormalOpacity.png")); // cancelled

    fileToSave = Q("chosen.png");
    ui->saveNormalsButton->click();
    EXPECT_TRUE(folder.Exists("chosen.png"));

    ui->generatePaletteButton->click();
    fileToSave = Q("colours.png");
    ui->savePaletteButton->click();
    EXPECT_EQ(proposedName, Q("Hero_Palette.png"));
    EXPECT_TRUE(folder.Exists("colours.png"));
}

// The question comes only when the job may take over ten seconds at the speed this
// machine showed: a slow machine is played by teaching the core a slow run.
TEST_F(MapCommandsTest, LongProcessesAskFirstAndNoDoesNothing)
{
    struct Case
    {
        const char* button;
        int size;
        // Runs after the maps this one needs are made and before the click, so its setting affects
        // only the map under test.
        std::function<void()> setUp;
        ImageType map;
        bool slowMachine;
        // Whether the question is expected. It is answered no, so true also means the map must
        // stay missing.
        bool asks;
    };
    const Case cases[] = {
        // about 0.4 s before anything was timed: no question
        {"generateNormalsButton", 1100, [] {}, ImageType::Normal, false, false},
        // about 100 s per megapixel: 1.2 megapixels ask, 64 x 64 does not
        {"generateNormalsButton", 1100, [] {}, ImageType::Normal, true, true},
        {"generateNormalsButton", 64, [] {}, ImageType::Normal, true, false},
        {"generateDepthButton", 320, [this] { ui->refinementStepsPicker->setValue(1000); },
         ImageType::Depth, false, false},
        {"generateDepthButton", 320, [this] { ui->refinementStepsPicker->setValue(1000); },
         ImageType::Depth, true, true},
        {"generateAoButton", 64, [this] { ui->boxSizePicker->setValue(100); }, ImageType::AO, false,
         false},
        {"generateAoButton", 64, [this] { ui->boxSizePicker->setValue(100); }, ImageType::AO, true,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.button) + " at " + std::to_string(c.size) +
                     (c.slowMachine ? " on a slow machine" : ""));
        // A folder of its own keeps the Big profiles of one case from mixing with those of another
        // size.
        SetFolder set;
        set.WriteFourProfiles("Big", c.size, c.size, false);
        Open();
        ASSERT_TRUE(window->OpenImageSets({QString::fromStdString(set.Path("Big_Left.png"))}));
        // The core makes the needed maps without the buttons: normals for depth, normals and depth
        // for AO.
        if (c.map != ImageType::Normal)
            window->Core()->AttemptNormalGeneration();
        if (c.map == ImageType::AO)
            window->Core()->AttemptDepthGeneration();
        // About 100 s per megapixel for normals. 1100 x 1100 is 1.21 megapixels, so about 121 s
        // and a question; 64 x 64 is 4096 pixels, so about 0.4 s and none.
        if (c.slowMachine)
            window->Core()->SpeedOf(c.map)->Record(GenerationSpeed::MinimumUnits, 100);
        c.setUp();
        // Drops questions asked while opening and preparing, so that the count covers the click
        // alone.
        questions.clear();
        answerYes = false;
        window->findChild<QPushButton*>(c.button)->click();
        EXPECT_EQ(questions.size(), c.asks ? 1u : 0u);
        if (c.asks)
        {
            EXPECT_EQ(questions[0], "Long process warning");
            EXPECT_FALSE(Loaded(c.map));
        }
        else
        {
            EXPECT_TRUE(Loaded(c.map));
        }
    }
}

TEST_F(MapCommandsTest, AllSetsAreGeneratedAndTheCurrentSetStaysShown)
{
    // Three sizes tell the sets apart in the preview: 12 pixels wide can only be B.
    folder.WriteFourProfiles("A", 8, 8, false);
    folder.WriteFourProfiles("B", 12, 12, false);
    folder.WriteFourProfiles("C", 16, 16, false);
    ASSERT_TRUE(window->OpenImageSets({Q("A_Left.png"), Q("B_Left.png"), Q("C_Left.png")}));
    ui->imageSetList->setCurrentRow(1);
    window->Core()->SelectImageSet(1);
    ui->generateNormalsButton->click();
    ui->generateDepthButton->click();
    EXPECT_EQ(window->Core()->GetCurrentIndex(), 1);
    EXPECT_EQ(ui->depthMapPreview->pixmap(Qt::ReturnByValue).width(), 12);
    for (int set = 0; set < 3; ++set)
        EXPECT_TRUE(window->Core()->GetProcessor(set)->IsLoaded(ImageType::Depth)) << set;

    // Only the current set when the box is unchecked.
    ui->processAllSetsCheck->setChecked(false);
    ui->generateAoButton->click();
    EXPECT_TRUE(window->Core()->GetProcessor(1)->IsLoaded(ImageType::AO));
    EXPECT_FALSE(window->Core()->GetProcessor(0)->IsLoaded(ImageType::AO));
}

TEST_F(MapCommandsTest, AnisotropyWithoutAFlowMapIsRefusedAndWithOneIsSaved)
{
    OpenHero();
    ui->generateAnisotropyButton->click();
    EXPECT_FALSE(Loaded(ImageType::Anisotropy));
    ui->saveAnisotropyButton->click();
    // back() is the newest message, whatever the refused generation may have left before it.
    EXPECT_EQ(messages.back().title, "No anisotropy map created");

    folder.WriteProfile("Hero_Flow.png", 24, 24, 1, 0);
    window->DropFiles({Q("Hero_Flow.png")}, ui->flowMapPreviewAnisotropyTab);
    ui->generateAnisotropyButton->click();
    ASSERT_TRUE(Loaded(ImageType::Anisotropy));
    fileToSave = Q("aniso.png");
    ui->saveAnisotropyButton->click();
    EXPECT_EQ(proposedName, Q("Hero_Aniso.png"));
    EXPECT_TRUE(folder.Exists("aniso.png"));
}

TEST_F(MapCommandsTest, UnsavedMapsAreAskedAboutBeforeOtherSetsOrClosing)
{
    OpenHero();
    folder.WriteFourProfiles("Other", 8, 8, false);
    ui->generateNormalsButton->click();

    unsavedChoice = UnsavedChoice::Cancel;
    EXPECT_FALSE(window->OpenImageSets({Q("Other_Left.png")}));
    EXPECT_EQ(ui->imageSetList->item(0)->text(), "Hero");
    EXPECT_TRUE(Loaded(ImageType::Normal));
    // Events start out accepted, so a false isAccepted() means the window turned the close down.
    QCloseEvent close;
    QApplication::sendEvent(window.get(), &close);
    EXPECT_FALSE(close.isAccepted());

    unsavedChoice = UnsavedChoice::SaveAll;
    ASSERT_TRUE(window->OpenImageSets({Q("Other_Left.png")}));
    EXPECT_TRUE(folder.Exists("Hero_Normal.png"));
    EXPECT_EQ(ui->imageSetList->item(0)->text(), "Other");

    // Nothing generated since: no question.
    const int asked = unsavedQuestions;
    QCloseEvent second;
    QApplication::sendEvent(window.get(), &second);
    EXPECT_TRUE(second.isAccepted());
    EXPECT_EQ(unsavedQuestions, asked);
}
