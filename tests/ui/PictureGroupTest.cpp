// The "From picture" group in the window: live maps from its sliders, the per-set choice
// of where normals come from, and a loaded specular map that is never replaced unasked.
#include "PictureGroup.h"
#include "CliProcess.h"
#include "FirstFrame.h"
#include "LiveMaps.h"
#include "MapCommands.h"
#include "ProcessorFixture.h"
#include "SuffixSet.h"
#include "VantorCore.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSlider>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Adds shortcuts to the widgets inside pictureGroup and a painted test picture. The tests tell
// which generators ran by counting the log lines below with Runs, so they clear log.lines whenever
// the count should start again.
class PictureGroupTest : public WindowFixture
{
protected:
    template <typename T> T* Find(const char* name) const
    {
        // Looks only inside the group. A wrong name is reported but null is still returned,
        // because ASSERT cannot be used in a function that returns a value.
        T* child = ui->pictureGroup->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QSlider* Slider(const char* name) const { return Find<QSlider>(name); }
    QComboBox* Chooser() const { return Find<QComboBox>("normalSourceChooser"); }
    void Click(const char* button) const { Find<QPushButton>(button)->click(); }
    // A 32 x 32 egg with painted bands on transparency, alone in its set.
    std::string WriteEgg(const std::string& name) const
    {
        MakeImage(32, 32,
                  [](int x, int y)
                  {
                      // An ellipse around 15.5, the middle of pixels 0 to 31, with radii 14 and
                      // 12. At x = 0, u is about -1.11, so the edge column is transparent.
                      const float u = (x - 15.5f) / 14, v = (y - 15.5f) / 12;
                      // Bands four pixels wide: x from 0 to 3 gives 0.3, from 4 to 7 gives 0.9.
                      const float band = (x / 4) % 2 ? 0.9f : 0.3f;
                      return Colour(band, band, 0.5f, u * u + v * v < 1 ? 1.0f : 0.0f);
                  })
            ->SaveToDisk(folder.Path(name));
        return folder.Path(name);
    }
    // Text of the log lines that mark a generator's run; Runs finds nothing if the wording there
    // changes.
    static constexpr const char* pictureRun = "Generating normals from the picture";
    static constexpr const char* profileRun = "Generating normals from lighting profiles";
    static constexpr const char* specularRun = "Generating specular map from the picture";
};

TEST_F(PictureGroupTest, ASetWithOnlyItsPictureGetsLiveMapsWhileTheSlidersMove)
{
    ASSERT_TRUE(window->OpenImageSets({QString::fromStdString(WriteEgg("Egg_Diffuse.png"))}));
    EXPECT_FALSE(Chooser()->isEnabled()) << "no profiles: nothing to choose";
    EXPECT_EQ(Chooser()->currentIndex(), static_cast<int>(NormalSource::Picture));
    ui->generateNormalsButton->click();
    ui->generateDepthButton->click();
    Click("generateSpecularButton");
    ASSERT_TRUE(Loaded(ImageType::Normal));
    ASSERT_TRUE(Loaded(ImageType::Depth));
    ASSERT_TRUE(Loaded(ImageType::Specular));
    EXPECT_TRUE(questions.empty()) << "nothing loaded to replace";
    // Forgets the runs of the three clicks, so Runs counts live runs only.
    log.lines.clear();

    const std::vector<Colour> before = Slot(ImageType::Normal)->ReadPixels();
    const std::uint64_t depth = Revision(ImageType::Depth);
    Drag(Slider("detailSlider"), {60, 90, 120, 150, 180});
    // Slider positions are hundredths, and the last one of the drag counts: 180 gives 1.8.
    EXPECT_FLOAT_EQ(window->Core()->pictureHeight.detail, 1.8f);
    // Waits for depth and not only for the normals, since depth is remade from the new normals and
    // follows them.
    ASSERT_TRUE(WaitFor([&] { return Revision(ImageType::Depth) != depth; }));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Runs(pictureRun), 1) << "one run for the whole drag";
    EXPECT_NE(Slot(ImageType::Normal)->ReadPixels(), before);
    EXPECT_EQ(Runs(specularRun), 0);

    const std::vector<Colour> gloss = Slot(ImageType::Specular)->ReadPixels();
    Drag(Slider("specularThresholdSlider"), {10, 20});
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Runs(specularRun), 1);
    EXPECT_EQ(Runs(pictureRun), 1) << "the specular map alone follows its sliders";
    EXPECT_NE(Slot(ImageType::Specular)->ReadPixels(), gloss);

    // The outline shapes both.
    Find<QComboBox>("outlineChooser")->setCurrentIndex(1);
    // The log was not cleared since the drags, so one more run of each brings both counts from 1
    // to 2.
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Runs(pictureRun), 2);
    EXPECT_EQ(Runs(specularRun), 2);
}

TEST_F(PictureGroupTest, EachSetWithProfilesKeepsItsOwnChoice)
{
    folder.WriteFourProfiles("A", 16, 16, true);
    folder.WriteFourProfiles("B", 16, 16, true);
    ASSERT_TRUE(window->OpenImageSets({Q("A_Left.png"), Q("B_Left.png")}));
    // With this off, a click generates for the current set alone, and each run counted below
    // belongs to one set.
    ui->processAllSetsCheck->setChecked(false);
    EXPECT_TRUE(Chooser()->isEnabled());
    EXPECT_EQ(Chooser()->currentIndex(), static_cast<int>(NormalSource::Profiles));
    Chooser()->setCurrentIndex(static_cast<int>(NormalSource::Picture));
    // setCurrentIndex does not emit activated, which Qt sends only for a choice by the user, so
    // the test sends it itself.
    emit Chooser()->activated(static_cast<int>(NormalSource::Picture));

    // Switching sets has to bring back the source stored with that set: B was not touched and
    // still shows Profiles.
    window->Core()->SelectImageSet(1);
    EXPECT_EQ(Chooser()->currentIndex(), static_cast<int>(NormalSource::Profiles));
    log.lines.clear();
    ui->generateNormalsButton->click();
    EXPECT_EQ(Runs(profileRun), 1);
    window->Core()->SelectImageSet(0);
    EXPECT_EQ(Chooser()->currentIndex(), static_cast<int>(NormalSource::Picture));
    ui->generateNormalsButton->click();
    EXPECT_EQ(Runs(pictureRun), 1);

    // A drag of a shape slider remakes picture normals, not blended ones (the profiles
    // give those their shape), and a detail slider remakes both.
    emit Chooser()->activated(static_cast<int>(NormalSource::Blend));
    // Whatever the change of source starts has to end before the log is cleared, or it would be
    // counted against the shape slider.
    ASSERT_TRUE(Settled());
    log.lines.clear();
    Drag(Slider("shapeSlider"), {50});
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Runs(profileRun), 0);
    Drag(Slider("detailSlider"), {100});
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Runs(profileRun), 1);
    EXPECT_TRUE(log.Has("Laying the picture's detail on the normals..."));
}

TEST_F(PictureGroupTest, ALoadedSpecularMapIsReplacedOnlyWhenAskedAndNeverLive)
{
    WriteEgg("Egg_Diffuse.png");
    folder.WriteGrey("Egg_Specular.png", 32, 32, 0.25f);
    ASSERT_TRUE(window->OpenImageSets({Q("Egg_Diffuse.png")}));
    const Image* loaded = Slot(ImageType::Specular);

    answerYes = false;
    Click("generateSpecularButton");
    // Comparing the whole list checks both the wording and that the question came once.
    EXPECT_EQ(questions, std::vector<std::string>{"Replace specular map?"});
    EXPECT_EQ(Slot(ImageType::Specular), loaded);
    // Live maps never touch it.
    Drag(Slider("specularThresholdSlider"), {20});
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Slot(ImageType::Specular), loaded);
    // Nor does "Save output set".
    ui->saveSpecularCheck->setChecked(true);
    answerYes = true;
    auto bytes = [this]
    {
        QFile file(Q("Egg_Specular.png"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray written = bytes();
    QStringList failed;
    // The box is ticked, yet the file must keep its bytes: a map that was loaded is not written
    // back.
    window->Commands()->SaveOutputs(false, &failed);
    EXPECT_EQ(bytes(), written);

    Click("generateSpecularButton");
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_NE(Slot(ImageType::Specular)->GetPixel(16, 16).r, 0.25f);
    // Made here, it follows the sliders and is saved with the others.
    const std::uint64_t made = Revision(ImageType::Specular);
    Drag(Slider("specularContrastSlider"), {600});
    ASSERT_TRUE(WaitFor([&] { return Revision(ImageType::Specular) != made; }));
    EXPECT_EQ(questions.size(), 2u) << "what was made here is not asked about again";
    // The same call as before now does write the file, because the map was generated here.
    window->Commands()->SaveOutputs(false, &failed);
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(SamePixels(Image(folder.Path("Egg_Specular.png")), *Slot(ImageType::Specular)));
}

// The preview lights the sprite with the new specular map on its next frame.
TEST_F(PictureGroupTest, ThePreviewShinesWithTheNewSpecularMapAtOnce)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display for the preview's GL context";
    ASSERT_TRUE(window->OpenImageSets({QString::fromStdString(WriteEgg("Egg_Diffuse.png"))}));
    ui->generateNormalsButton->click();
    QOpenGLWidget* view = ui->lightingPreviewWindow;
    ASSERT_TRUE(ShowAndWaitForFirstFrame(window.get(), view));
    // Matte everywhere, then shiny everywhere: the lit sprite must change.
    Find<QSlider>("specularThresholdSlider")->setValue(100);
    Click("generateSpecularButton");
    ASSERT_TRUE(Settled());
    QCoreApplication::processEvents();
    const QImage matte = view->grabFramebuffer();
    Find<QSlider>("specularThresholdSlider")->setValue(0);
    ASSERT_TRUE(Settled());
    // grabFramebuffer draws a frame itself, so no waiting for a repaint is needed.
    const QImage shiny = view->grabFramebuffer();
    // Images of different sizes are unequal anyway, so the sizes have to match before the pixels
    // say something.
    ASSERT_EQ(matte.size(), shiny.size());
    EXPECT_NE(matte, shiny);
}

// The batch line the helper gives must make the window's maps: slider positions are
// hundredths (and the AO flatness tenths) that a float holds only approximately, and
// the number written on the line must read back as the very value the window used.
TEST_F(PictureGroupTest, TheSlidersBatchLineMakesTheWindowsMaps)
{
    // At the example head's size a value one float step off moves some pixels.
    const QString head = Q("Head_Diffuse.png");
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(TestResourcePath()) + "Examples/ExampleHead_Diffuse.png", head));
    ASSERT_TRUE(window->OpenImageSets({head}));
    const std::pair<const char*, int> positions[] = {{"shapeSlider", 30},
                                                     {"detailSlider", 20},
                                                     {"strengthSlider", 30},
                                                     {"specularThresholdSlider", 30},
                                                     {"specularContrastSlider", 10}};
    for (const auto& [name, value] : positions)
        Slider(name)->setValue(value);
    // Tenths, so 9 is a flatness of 0.9.
    ui->aoFlatnessSlider->setValue(9);
    ui->generateNormalsButton->click();
    ui->generateDepthButton->click();
    ui->generateAoButton->click();
    Click("generateSpecularButton");

    VantorCore& core = *window->Core();
    const std::string params = core.GetNormalCLIParams() + core.GetPictureCLIParams() +
                               core.GetDepthCLIParams() + core.GetAOCLIParams() +
                               core.GetSpecularCLIParams();
    // The path is added as its own argument, since the split at spaces below would break a path
    // that contains one.
    std::vector<std::string> args = {"-source", head.toStdString()};
    // Empty parts come from doubled or leading spaces and must not reach the program as arguments.
    for (const QString& part : QString::fromStdString(params).split(' ', Qt::SkipEmptyParts))
        args.push_back(part.toStdString());
    // The outDir option must stay last because its value is pushed next. Depth has no save option
    // here: its parameters are passed because AO is built from it.
    for (const char* save : {"-nSave", "-aoSave", "-sSave", "-outDir"})
        args.push_back(save);
    args.push_back(folder.Path("batch"));
    const CliResult r = RunCli(args);
    ASSERT_EQ(r.exitCode, 0) << params << "\n" << r.err;
    for (ImageType type : {ImageType::Normal, ImageType::AO, ImageType::Specular})
    {
        const std::string suffix = SuffixSet().GetSuffix(type) + ".png";
        SCOPED_TRACE(suffix + params);
        // Both maps go through a file before they are compared, so rounding on save affects them
        // alike.
        ASSERT_TRUE(core.SaveCurrentImageByType(type, folder.Path("Window" + suffix)));
        EXPECT_TRUE(SamePixels(Image(folder.Path("batch/Head" + suffix)),
                               Image(folder.Path("Window" + suffix))));
    }
}
