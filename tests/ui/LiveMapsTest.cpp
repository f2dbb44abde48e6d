#include "LiveMaps.h"
#include "FirstFrame.h"
#include "LightingPreview.h"
#include "MapCommands.h"
#include "WindowFixture.h"

#include <QStatusBar>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The coalescing, the drafts while held and the fall-back to release, with a clock the
// test moves.
class LiveMapsTest : public ::testing::Test
{
protected:
    // Fires the coalescing timer until nothing waits, as the event loop would in time.
    void Settle()
    {
        for (int fired = 0; fired < 100 && live.RunScheduledNow(); ++fired)
        {
        }
    }
    struct Run
    {
        std::vector<ImageType> stages;
        LiveQuality quality;
    };
    static std::vector<ImageType> Sorted(std::vector<ImageType> stages)
    {
        std::sort(stages.begin(), stages.end());
        return stages;
    }

    std::vector<Run> runs;
    QStringList statuses;
    bool held = false;
    qint64 clock = 0;
    qint64 runCost = 1;
    // What a run leaves as drafts: depth, when it was drafted.
    LiveMaps live{{[this](const std::vector<ImageType>& stages, LiveQuality quality)
                   {
                       runs.push_back({stages, quality});
                       clock += runCost;
                       return quality == LiveQuality::Draft
                                  ? std::vector<ImageType>{ImageType::Depth}
                                  : std::vector<ImageType>{};
                   },
                   [this] { return held; }, [this](const QString& text) { statuses << text; },
                   [this] { return clock; }}};
};

TEST_F(LiveMapsTest, ChangesArrivingTogetherCostOneRun)
{
    for (int step = 0; step < 20; ++step)
    {
        live.Changed(ImageType::AO);
        live.Changed(ImageType::Depth);
    }
    live.Changed(ImageType::Normal);
    live.Changed(ImageType::Specular); // any generator's stage, not only the three
    EXPECT_TRUE(runs.empty());         // nothing runs inside the change handlers
    Settle();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(Sorted(runs[0].stages),
              Sorted({ImageType::AO, ImageType::Depth, ImageType::Normal, ImageType::Specular}));
    EXPECT_EQ(runs[0].quality, LiveQuality::Exact);
    EXPECT_FALSE(live.IsPending());
    EXPECT_TRUE(statuses.isEmpty());
}

// While a slider is held a run drafts; letting go makes what it drafted exactly, once,
// and so does switching live maps off: no draft is ever left as the map.
TEST_F(LiveMapsTest, HeldDragsDraftAndTheReleaseMakesTheDraftsExactly)
{
    held = true;
    for (int step = 0; step < 3; ++step)
    {
        live.Changed(ImageType::Normal);
        Settle();
    }
    ASSERT_EQ(runs.size(), 3u);
    for (const Run& run : runs)
        EXPECT_EQ(run.quality, LiveQuality::Draft);
    EXPECT_EQ(live.Drafts(), std::vector<ImageType>{ImageType::Depth});
    held = false;
    live.Released();
    Settle();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs.back().stages, std::vector<ImageType>{ImageType::Depth});
    EXPECT_EQ(runs.back().quality, LiveQuality::Exact);
    EXPECT_TRUE(live.Drafts().empty());
    live.Released(); // nothing drafted since: nothing to make
    Settle();
    EXPECT_EQ(runs.size(), 4u);

    held = true;
    live.Changed(ImageType::AO);
    Settle();
    held = false;
    live.SetEnabled(false);
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs.back().stages, std::vector<ImageType>{ImageType::Depth});
    EXPECT_EQ(runs.back().quality, LiveQuality::Exact);
}

TEST_F(LiveMapsTest, SwitchedOffNothingRuns)
{
    live.SetEnabled(false);
    live.Changed(ImageType::Normal);
    live.Released();
    Settle();
    EXPECT_TRUE(runs.empty());
    // Switching off also drops a change that was waiting.
    live.SetEnabled(true);
    live.Changed(ImageType::Depth);
    live.SetEnabled(false);
    Settle();
    EXPECT_TRUE(runs.empty());
}

TEST_F(LiveMapsTest, SlowRunsWaitForTheReleaseUntilARunIsFastAgain)
{
    held = true;
    runCost = LiveMaps::slowMs + 50;
    live.Changed(ImageType::Depth);
    Settle();
    ASSERT_EQ(runs.size(), 1u); // the first run during a drag always happens
    EXPECT_TRUE(live.OnReleaseOnly());
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_TRUE(statuses.back().contains("150 ms"));
    EXPECT_TRUE(statuses.back().contains("released"));

    for (int step = 0; step < 5; ++step)
        live.Changed(ImageType::AO);
    live.Changed(ImageType::Depth);
    Settle();
    EXPECT_EQ(runs.size(), 1u);
    held = false;
    live.Released();
    Settle();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(Sorted(runs.back().stages), Sorted({ImageType::AO, ImageType::Depth}));
    EXPECT_EQ(runs.back().quality, LiveQuality::Exact);

    // A change without a held slider (a spin box) still runs at once.
    runCost = 1;
    live.Changed(ImageType::AO);
    Settle();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FALSE(live.OnReleaseOnly());
    EXPECT_EQ(statuses.back(), "Live maps follow the sliders again.");
    held = true;
    live.Changed(ImageType::Normal);
    Settle();
    EXPECT_EQ(runs.size(), 4u);
}

// The window's live maps on a small set with generated normals and depth.
class LiveWindowTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenHeroWithNormalsAndDepth(24));
        log.lines.clear();
    }

    static constexpr const char* normalRun = "Generating normals from lighting profiles";
    static constexpr const char* depthRun = "Generating depth map from normals";
};

TEST_F(LiveWindowTest, DraggedDialRegeneratesTheNormalsAndTheStaleDepthFollows)
{
    EXPECT_TRUE(ui->liveMapsCheck->isChecked());
    const std::uint64_t depth = Revision(ImageType::Depth);
    const std::vector<Colour> flatNormals = Slot(ImageType::Normal)->ReadPixels();
    const std::vector<Colour> flatDepth = Slot(ImageType::Depth)->ReadPixels();

    Drag(ui->rotateNormalsAmountDial, {5, 10, 15, 20, 25, 30, 35, 40});
    EXPECT_FLOAT_EQ(window->Core()->normalRotationAmount, 40);
    ASSERT_TRUE(WaitFor([&] { return Revision(ImageType::Depth) != depth; }));
    ASSERT_TRUE(Settled());

    EXPECT_EQ(Runs(normalRun), 1); // one run for the whole drag
    EXPECT_EQ(Runs(depthRun), 1);
    EXPECT_NE(Slot(ImageType::Normal)->ReadPixels()[12 + 12 * 24].b, flatNormals[12 + 12 * 24].b);
    EXPECT_NE(Slot(ImageType::Depth)->ReadPixels(), flatDepth);
    EXPECT_FALSE(Loaded(ImageType::AO)); // never generated: not made by a drag either
}

TEST_F(LiveWindowTest, ADepthSliderRegeneratesDepthAndAoButNotTheNormals)
{
    ui->generateAoButton->click();
    const std::uint64_t normal = Revision(ImageType::Normal);
    const std::uint64_t ao = Revision(ImageType::AO);
    Drag(ui->lowFrequencyEmphasisSlider, {10, 15});
    ASSERT_TRUE(WaitFor([&] { return Revision(ImageType::AO) != ao; }));
    EXPECT_EQ(Revision(ImageType::Normal), normal);
    EXPECT_EQ(Runs(normalRun), 0);
    EXPECT_EQ(Runs(depthRun), 1);
}

TEST_F(LiveWindowTest, PaintedDepthAndTheAoMadeFromItAreLeftAlone)
{
    ui->generateAoButton->click();
    const std::uint64_t normal = Revision(ImageType::Normal);
    const std::uint64_t depth = Revision(ImageType::Depth);
    const std::uint64_t ao = Revision(ImageType::AO);
    window->Core()->GetCurrentProcessor()->NoteHandEdit();
    Drag(ui->rotateNormalsAmountDial, {30});
    ASSERT_TRUE(WaitFor([&] { return Revision(ImageType::Normal) != normal; }));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Revision(ImageType::Depth), depth);
    EXPECT_EQ(Revision(ImageType::AO), ao);
    // An AO parameter still regenerates the AO from the painted depth.
    ui->aoFlatnessSlider->setValue(4);
    ASSERT_TRUE(WaitFor([&] { return Revision(ImageType::AO) != ao; }));
    EXPECT_EQ(Revision(ImageType::Depth), depth);
}

TEST_F(LiveWindowTest, SwitchedOffOrLoadedFromAFileNothingIsRegenerated)
{
    ui->liveMapsCheck->click();
    Drag(ui->rotateNormalsAmountDial, {30});
    ui->refinementStepsPicker->setValue(20);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Runs(normalRun), 0);
    EXPECT_EQ(Runs(depthRun), 0);
    ui->liveMapsCheck->click();

    // A normal map from a file is the artist's: neither it nor what follows it is
    // replaced, though the depth generated here still follows its own parameters.
    folder.WriteGrey("Hero_Normal.png", 24, 24, 0.5f);
    answerYes = true;
    unsavedChoice = UnsavedChoice::Discard;
    ASSERT_TRUE(window->OpenImageSets({Q("Hero_Left.png")}));
    ui->generateDepthButton->click();
    const std::uint64_t normal = Revision(ImageType::Normal);
    const std::uint64_t depth = Revision(ImageType::Depth);
    Drag(ui->rotateNormalsAmountDial, {10});
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Revision(ImageType::Normal), normal);
    EXPECT_EQ(Revision(ImageType::Depth), depth);
    ui->refinementStepsPicker->setValue(30);
    ASSERT_TRUE(WaitFor([&] { return Revision(ImageType::Depth) != depth; }));
    EXPECT_EQ(Revision(ImageType::Normal), normal);
}

// The regenerated maps reach the screen: textures of replaced maps are uploaded anew.
TEST_F(LiveWindowTest, ThePreviewDrawsTheRegeneratedMapsOnItsNextFrame)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display for the preview's GL context";
    QOpenGLWidget* view = ui->lightingPreviewWindow;
    ASSERT_TRUE(ShowAndWaitForFirstFrame(window.get(), view));
    const QImage before = view->grabFramebuffer();
    ASSERT_FALSE(before.isNull());
    const std::uint64_t normal = Revision(ImageType::Normal);
    Drag(ui->rotateNormalsAmountDial, {60});
    ui->rotateNormalsDirectionPicker->setValue(90);
    ASSERT_TRUE(WaitFor([&] { return Revision(ImageType::Normal) != normal; }));
    ASSERT_TRUE(Settled());
    const QImage after = view->grabFramebuffer();
    ASSERT_EQ(after.size(), before.size());
    const QPoint centre(before.width() / 2, before.height() / 2);
    EXPECT_NE(after.pixel(centre), before.pixel(centre));
}

TEST_F(LiveWindowTest, SpinBoxesRegenerateOnlyWhenTheirValueChanges)
{
    emit ui->bendNormalsPicker->editingFinished(); // leaving the box repeats its value
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Runs(normalRun), 0);
    const std::uint64_t normal = Revision(ImageType::Normal);
    ui->bendNormalsPicker->setValue(1.5);
    emit ui->bendNormalsPicker->editingFinished();
    ASSERT_TRUE(WaitFor([&] { return Revision(ImageType::Normal) != normal; }));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Runs(normalRun), 1);
}

// Runs while the slider is held are drafts; the release leaves exactly the maps the
// generate buttons make with the final values.
TEST_F(LiveWindowTest, AHeldDragShowsDraftsAndTheReleaseLeavesTheExactMaps)
{
    ui->generateAoButton->click();
    LiveMaps* live = window->Commands()->Live();
    QAbstractSlider* slider = ui->aoFlatnessSlider;
    slider->setSliderDown(true);
    for (int position : {3, 6, 9})
    {
        slider->setSliderPosition(position);
        QCoreApplication::processEvents();
        live->RunScheduledNow();
    }
    EXPECT_EQ(live->Drafts(), std::vector<ImageType>{ImageType::AO});
    const std::vector<std::uint8_t> draft = Slot(ImageType::AO)->ReadRedBytes();
    slider->setSliderDown(false);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(live->Drafts().empty());
    const std::vector<std::uint8_t> released = Slot(ImageType::AO)->ReadRedBytes();
    EXPECT_NE(released, draft);
    ui->generateAoButton->click();
    EXPECT_EQ(Slot(ImageType::AO)->ReadRedBytes(), released);
}
