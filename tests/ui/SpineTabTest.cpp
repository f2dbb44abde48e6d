// The Spine tab over the real window: the example rig plays in the preview, lit by its
// page's set from the moment it opens, the controls reach the skeleton, and a broken
// file changes nothing.
#include "SpineTab.h"
#include "FirstFrame.h"
#include "LightingPreview.h"
#include "SpineAnimation.h"
#include "SpineAnimationState.h"
#include "SpineData.h"
#include "SpineQtConnection.h"
#include "SpineSkeleton.h"
#include "SpineSkeletonData.h"
#include "WindowFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <QStyle>

#include <cmath>
#include <cstdlib>

namespace
{

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

class SpineTabTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        examples = QCoreApplication::applicationDirPath() + "/../Resources/Examples/";
        preview = window->Core()->GetLightingPreviewPointer();
    }

    void OpenSpineFile(const QString& path)
    {
        fileToOpen = path;
        ui->openSpineFileButton->click();
    }
    std::string CurrentSetName() const
    {
        const VantorCore* core = window->Core();
        const ImageSet* set = core->GetImageSet(core->GetCurrentIndex());
        return set ? set->basePath.substr(set->basePath.rfind('/') + 1) : "";
    }
    void WriteFile(const std::string& name, const std::string& text) const
    {
        QFile file(Q(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }

    QString examples;
    LightingPreview* preview = nullptr;
};

TEST_F(SpineTabTest, OpeningTheRigLoadsItsPageSetAndFillsTheSelectors)
{
    OpenSpineFile(examples + "ExampleRig.json");
    ASSERT_NE(preview->spine, nullptr);
    EXPECT_EQ(Items(ui->spineAnimationSelector), QStringList({"wag", "idle"}));
    EXPECT_EQ(Items(ui->spineSkinSelector), QStringList({"default", "tinted"}));
    EXPECT_EQ(ui->spineAnimationSelector->currentText(), "wag");
    EXPECT_EQ(preview->spine->AnimationState()->Current(0)->name, "wag");

    // The page's set replaces the example head, with the page image as its diffuse map.
    EXPECT_EQ(window->Core()->GetImageSetCount(), 1);
    EXPECT_EQ(CurrentSetName(), "ExampleRig");
    EXPECT_EQ(preview->processor, window->Core()->GetCurrentProcessor());
    ASSERT_TRUE(Loaded(ImageType::Diffuse));
    const QImage page(examples + "ExampleRig.png");
    EXPECT_EQ(Slot(ImageType::Diffuse)->GetColourPlane().convertToFormat(QImage::Format_ARGB32),
              page.convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(Loaded(ImageType::Left)); // a fellow member of the page's set
    // The example ships with its maps: the rig is lit in relief from the start.
    EXPECT_TRUE(Loaded(ImageType::Normal));
    EXPECT_TRUE(Loaded(ImageType::Depth));

    // "Clear Spine file" goes back to the sprite of that set.
    ui->clearSpineFileButton->click();
    EXPECT_EQ(preview->spine, nullptr);
    EXPECT_EQ(ui->spineAnimationSelector->count(), 0);
    EXPECT_EQ(ui->spineSkinSelector->count(), 0);
    EXPECT_EQ(CurrentSetName(), "ExampleRig");
    EXPECT_TRUE(Loaded(ImageType::Diffuse));
}

TEST_F(SpineTabTest, TheControlsReachTheSkeletonAndANewOneTakesTheirSettings)
{
    EXPECT_EQ(ui->spineAnimationSpeedSlider->value(), SpineTab::normalSpeedValue);
    EXPECT_DOUBLE_EQ(ui->spineMixDurationPicker->value(), 0.2);
    ui->spineAnimationSpeedSlider->setValue(75);
    ui->spineAnimationBackwardsCheck->setChecked(true);
    ui->spineMixDurationPicker->setValue(0.5);
    OpenSpineFile(examples + "ExampleRig.json");
    ASSERT_NE(preview->spine, nullptr);
    SpineData& spine = *preview->spine;
    EXPECT_FLOAT_EQ(spine.TimeScale(), 0.001f * std::sqrt(10.0f));
    EXPECT_TRUE(spine.PlayingBackwards());
    EXPECT_FLOAT_EQ(spine.MixDuration(), 0.5f);

    // Still at the left end, normal speed in the middle, ten times at the right.
    const struct
    {
        int slider;
        float speed;
    } speeds[] = {{0, 0.0f}, {5, 0.1f}, {25, 0.5f}, {50, 1.0f}, {60, 1.5849f}, {100, 10.0f}};
    for (const auto& s : speeds)
    {
        ui->spineAnimationSpeedSlider->setValue(s.slider);
        EXPECT_NEAR(spine.TimeScale(), s.speed * 0.001f, 1e-7f) << s.slider;
    }
    ui->spineAnimationBackwardsCheck->setChecked(false);
    EXPECT_FALSE(spine.PlayingBackwards());
    ui->spineMixDurationPicker->setValue(0);
    EXPECT_FLOAT_EQ(spine.MixDuration(), 0.0f);
    EXPECT_FLOAT_EQ(window->Core()->SpineMixDuration(), 0.0f);

    emit ui->spineAnimationSelector->activated(1);
    EXPECT_EQ(spine.AnimationState()->Current(0)->name, "idle");
    emit ui->spineSkinSelector->activated(1);
    ASSERT_NE(spine.Skeleton()->Skin(), nullptr);
    EXPECT_EQ(spine.Skeleton()->Skin()->name, "tinted");
}

// The "x1" mark sits under the slider's handle at normal speed, "0" at the end that
// stops the animation.
TEST_F(SpineTabTest, TheSpeedMarksSitWhereTheirSpeedsAre)
{
    window->resize(1280, 720);
    window->show();
    ui->tabWidget->setCurrentWidget(ui->spineTab);
    ASSERT_TRUE(WaitFor([&] { return ui->spineAnimationSpeedSlider->isVisible(); }));
    const QSlider* slider = ui->spineAnimationSpeedSlider;
    auto handleCentre = [slider](int value)
    {
        const int handle = slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider);
        const int at = QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value,
                                                       slider->width() - handle);
        return slider->mapTo(slider->window(), QPoint(at + handle / 2, 0)).x();
    };
    auto centre = [](const QLabel* label)
    { return label->mapTo(label->window(), label->rect().center()).x(); };
    EXPECT_EQ(ui->spineSpeedNormalLabel->text(), "x1");
    EXPECT_NEAR(centre(ui->spineSpeedNormalLabel), handleCentre(SpineTab::normalSpeedValue), 3);
    EXPECT_LT(centre(ui->spineSpeedLowLabel), handleCentre(0));
    EXPECT_GT(centre(ui->spineSpeedHighLabel), handleCentre(100));
    EXPECT_FLOAT_EQ(SpineTab::PlaybackSpeed(SpineTab::normalSpeedValue), 1.0f);
}

TEST_F(SpineTabTest, ABrokenFileKeepsWhatPlaysAndTellsTheUser)
{
    OpenSpineFile(examples + "ExampleRig.json");
    const SpineData* playing = preview->spine.get();
    ASSERT_NE(playing, nullptr);

    // A readable atlas whose page set exists, beside a skeleton cut short.
    folder.WriteDiffuse("Broken_Diffuse.png", 16, 16);
    folder.WriteDiffuse("Broken.png", 16, 16);
    WriteFile("Broken.atlas", "Broken.png\nsize: 16, 16\nr\nbounds: 0, 0, 16, 16\n");
    WriteFile("Broken.json", R"({"bones": [{"name": "root"}], "slots": [{"name": )");
    messages.clear();
    OpenSpineFile(Q("Broken.json"));

    EXPECT_EQ(preview->spine.get(), playing);
    EXPECT_EQ(Items(ui->spineAnimationSelector), QStringList({"wag", "idle"}));
    EXPECT_EQ(CurrentSetName(), "ExampleRig");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Couldn't load Spine file");
    EXPECT_NE(messages[0].text.find("Broken.json"), std::string::npos);
    EXPECT_TRUE(log.Has("Couldn't load the Spine file"));
}

TEST_F(SpineTabTest, TheCompanionSetIsNamedAfterThePageImage)
{
    const struct
    {
        const char* page;
        const char* companion;
    } cases[] = {{"/art/hero.png", "/art/hero_Diffuse.png"},
                 {"/art/v1.2/hero.page.jpg", "/art/v1.2/hero.page_Diffuse.jpg"},
                 {"/art/hero", "/art/hero_Diffuse"},
                 {"hero.png", "./hero_Diffuse.png"}};
    for (const auto& c : cases)
        EXPECT_EQ(SpineCompanionName(c.page), c.companion) << c.page;
}

// Frames after `frames` more swaps of the preview.
QImage NextFrame(QOpenGLWidget* view, int frames = 2)
{
    int swapped = 0;
    // An idle preview draws only when asked: each frame asks for the next.
    const QMetaObject::Connection counted = QObject::connect(
        view, &QOpenGLWidget::frameSwapped, [&swapped, view] { ++swapped, view->update(); });
    view->update();
    const bool drawn = WaitFor([&] { return swapped >= frames; });
    QObject::disconnect(counted);
    return drawn ? view->grabFramebuffer() : QImage();
}

TEST_F(SpineTabTest, TheRigIsDrawnInThePreviewLitByThePagesMaps)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display for the preview's GL context";
    VNPreviewWindow* view = ui->lightingPreviewWindow;
    ASSERT_TRUE(ShowAndWaitForFirstFrame(window.get(), view));
    VantorCore* core = window->Core();
    core->SetLightAnimation(NoAnimation);
    core->SetLightIconVisibility(false);
    core->SetBackgroundColour(Colour(0, 0, 0, 1));
    OpenSpineFile(examples + "ExampleRig.json");
    ASSERT_NE(preview->spine, nullptr);
    ui->spineAnimationSpeedSlider->setValue(0); // a still pose, lit with no map generated

    // World positions to framebuffer pixels (the frame counts device pixels).
    auto pixel = [&](const QImage& frame, float x, float y)
    {
        const Camera& c = preview->camera;
        const int px = static_cast<int>((x - c.GetLeftExtreme()) / c.width * frame.width());
        const int py = static_cast<int>((c.GetTopExtreme() - y) / c.height * frame.height());
        return QColor(frame.pixel(px, py));
    };
    auto brightness = [](const QColor& c) { return c.red() + c.green() + c.blue(); };
    // A directional light lights a flat surface alike from either side: only the normal
    // map makes the sides differ.
    preview->lighting.firstLight().type = LightType::Directional;
    preview->lighting.firstLight().position = Vector3D(-1.5f, 0, 0.5f);
    const QImage litFromLeft = NextFrame(view);
    preview->lighting.firstLight().position = Vector3D(1.5f, 0, 0.5f);
    const QImage litFromRight = NextFrame(view);
    ASSERT_FALSE(litFromLeft.isNull());
    ASSERT_FALSE(litFromRight.isNull());

    // The body (a disc about x = -0.35) is drawn; above the tail, where the sprite would
    // show the page's tail stripes, nothing is.
    const float bodyLeft = -0.6f, bodyRight = -0.1f;
    EXPECT_GT(brightness(pixel(litFromLeft, -0.35f, 0)), 0);
    EXPECT_EQ(brightness(pixel(litFromLeft, 0.5f, 0.85f)), 0);
    // Each side of the body is brighter when the light is on its side.
    EXPECT_GT(brightness(pixel(litFromLeft, bodyLeft, 0)),
              brightness(pixel(litFromRight, bodyLeft, 0)));
    EXPECT_GT(brightness(pixel(litFromRight, bodyRight, 0)),
              brightness(pixel(litFromLeft, bodyRight, 0)));

    // Cleared, the preview draws the page's set as the sprite again.
    ui->clearSpineFileButton->click();
    const QImage sprite = NextFrame(view);
    ASSERT_FALSE(sprite.isNull());
    EXPECT_GT(brightness(pixel(sprite, 0.5f, 0.85f)), 0);
}

} // namespace
