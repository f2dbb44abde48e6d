// The Depth editing tab in the real window: the keys, the preview's tool and program,
// and the questions that keep hand edits from being lost unasked.
#include "DepthEditTool.h"
#include "DepthEditor.h"
#include "FirstFrame.h"
#include "LightingPreview.h"
#include "LiveMaps.h"
#include "MapCommands.h"
#include "MemberFileWatcher.h"
#include "ProcessorFixture.h"
#include "WindowFixture.h"

#include <QCloseEvent>
#include <QTest>

namespace
{
// Asked compares whole titles, so this must match the dialog's title exactly.
constexpr const char* discardTitle = "Discard depth edits?";

// Every test starts with the Hero set open in a real window, its normal and depth maps made at 24
// by 24. Edits are made through the widgets or the core's mouse calls, then checked in the editor,
// the depth slot and the questions that the fixture records.
class DepthEditingTabTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A failed ASSERT inside the helper only leaves the helper; the wrapper makes it end SetUp
        // as well.
        ASSERT_NO_FATAL_FAILURE(OpenHeroWithNormalsAndDepth(24));
    }
    VantorCore& Core() const { return *window->Core(); }
    // Looked up on each call, not kept, so a test always talks to the editor that is current at
    // that moment.
    DepthEditor* Editor() const { return Core().GetCurrentDepthEditor(); }
    // Returns a copy, so a result kept from before an edit can be compared with the map after it.
    std::vector<Colour> Depth() const { return Slot(ImageType::Depth)->ReadPixels(); }
    QImage DepthBox() const
    {
        return ui->depthMapPreviewDepthEditor->pixmap(Qt::ReturnByValue).toImage();
    }
    // Edit depth on, a dab of selection in the middle, pushed forward.
    void PaintAndShift()
    {
        // A click toggles, and tests call this more than once, so it must not switch editing off
        // again.
        if (!ui->editDepthCheck->isChecked())
            ui->editDepthCheck->click();
        LightingPreview& preview = *Core().GetLightingPreviewPointer();
        preview.Resize(400, 400);
        // With a 400 by 400 view and the camera reset, the point 200, 200 is the middle of the
        // view. The last argument of the mouse calls is false for the press and true for the
        // release.
        Core().ResetCamera();
        Core().ReceiveMouseButton(200, 200, 0, false);
        Core().ReceiveMouseButton(200, 200, 0, true);
        ui->moveSelectionForwardButton->click();
        // Fails early if the dab or the shift had no effect; otherwise the tests about lost edits
        // would have nothing to lose.
        ASSERT_TRUE(Core().HasDepthBeenEdited());
    }
    int Asked(const std::string& title) const
    {
        return static_cast<int>(std::count(questions.begin(), questions.end(), title));
    }
};
} // namespace

TEST_F(DepthEditingTabTest, CtrlZAndCtrlYStepThroughTheEditsAndTheDepthBoxFollows)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display for the preview's GL context";
    VNPreviewWindow* view = ui->lightingPreviewWindow;
    ASSERT_TRUE(ShowAndWaitForFirstFrame(window.get(), view));
    window->activateWindow();
    // Key events reach the window's shortcuts only while it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    LightingPreview& preview = *Core().GetLightingPreviewPointer();

    // Another shader is chosen first, so entering depth editing has to change the program and
    // leaving it has to bring the chooser's one back.
    ui->enablePaletteShaderButton->click();
    ui->editDepthCheck->click();
    EXPECT_EQ(preview.GetCurrentProgram(), preview.GetProgram(DepthEditing));
    ASSERT_NE(dynamic_cast<DepthEditTool*>(view->CurrentTool()), nullptr);

    // A click in the preview paints through the tool, the core and the editor.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    // Painting a selection is a history step of its own, before any depth has moved.
    ASSERT_EQ(Editor()->HistoryCount(), 1);
    const std::vector<Colour> before = Depth();
    const QImage boxBefore = DepthBox();
    ui->moveSelectionForwardButton->click();
    const std::vector<Colour> shifted = Depth();
    ASSERT_NE(shifted, before);
    EXPECT_NE(DepthBox(), boxBefore);

    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Depth(), before);
    EXPECT_EQ(DepthBox(), boxBefore);
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Depth(), shifted);
    // The history holds the paint at position 0 and the shift at 1. Undo and redo have led back to
    // 1, so two more undos go through 0 to -1, which means nothing is applied.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Editor()->HistoryPosition(), -1);
    // A largest value of zero means no pixel is selected: undoing the first step took back the
    // painted selection too.
    EXPECT_EQ(*std::max_element(Editor()->GetSelection().begin(), Editor()->GetSelection().end()),
              0.0f);

    // Off: the chooser's shader and the light tool again, and the keys do nothing.
    ui->editDepthCheck->click();
    // The chooser's index is used directly as a ShaderEnum value, so its entries must stand in the
    // order of the enum.
    EXPECT_EQ(preview.GetCurrentProgram(),
              preview.GetProgram(static_cast<ShaderEnum>(ui->shaderChooser->currentIndex())));
    EXPECT_EQ(dynamic_cast<DepthEditTool*>(view->CurrentTool()), nullptr);
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    // Two undone steps are still there to redo, so an unchanged position shows that the key was
    // ignored.
    EXPECT_EQ(Editor()->HistoryPosition(), -1);
}

TEST_F(DepthEditingTabTest, PaintModesAndSettingsReachTheEditor)
{
    ui->editDepthCheck->click();
    ui->removeSelectionRadio->click();
    ui->paintingIntensityPicker->setValue(0.5);
    // Removing is painting with a negative intensity: the picker stays at 0.5 and the radio button
    // decides the sign.
    EXPECT_FLOAT_EQ(Editor()->GetPaintIntensity(), -0.5f);
    ui->addSelectionRadio->click();
    EXPECT_FLOAT_EQ(Editor()->GetPaintIntensity(), 0.5f);
    ui->addEdgesRadio->click();
    EXPECT_EQ(Editor()->GetMode(), DepthEditMode::AddEdges);
    auto* tool = dynamic_cast<DepthEditTool*>(ui->lightingPreviewWindow->CurrentTool());
    ASSERT_NE(tool, nullptr);
    // The tool and the editor each report a mode, and the radio button has to reach both.
    EXPECT_EQ(tool->Mode(), DepthEditMode::AddEdges);

    // The depth band follows the slider only while "Select adjacent depths" is checked.
    ui->selectByDepthWidthSlider->setValue(20);
    // setValue does not emit sliderMoved, which Qt sends only while the handle is dragged, so the
    // drag is imitated by hand.
    emit ui->selectByDepthWidthSlider->sliderMoved(20);
    EXPECT_FLOAT_EQ(Editor()->GetDepthBand(), -1);
    ui->adjacentDepthPaintCheckbox->click();
    // The band is a tenth of the slider's value, so 20 gives 2.0; -1 stands for no band.
    EXPECT_FLOAT_EQ(Editor()->GetDepthBand(), 2.0f);
    ui->adjacentDepthPaintCheckbox->click();
    EXPECT_FLOAT_EQ(Editor()->GetDepthBand(), -1);
}

TEST_F(DepthEditingTabTest, RegeneratingHandEditedDepthAsksFirst)
{
    // The cases run in order on one window, so each begins with the map the previous one left. The
    // third, for example, edits again the map that the second refused to replace.
    const struct
    {
        const char* name;
        bool edit;
        bool save; // the edited map saved before generating
        bool yes;
        int asked;
        bool regenerated;
    } cases[] = {
        {"not edited: no question", false, false, true, 0, true},
        {"edited, answered no: kept", true, false, false, 1, false},
        {"edited, answered yes: replaced", true, false, true, 1, true},
        // Saving leaves the hand work in the map: replacing it still asks.
        {"edited and saved, answered no: kept", true, true, false, 1, false},
        {"edited and saved, answered yes: replaced", true, true, true, 1, true},
    };
    fileToSave = Q("Hero_Depth.png");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        questions.clear();
        if (c.edit)
            PaintAndShift();
        if (c.save)
        {
            ui->saveDepthButton->click();
            // Saving clears this flag, yet the last two cases still expect a question, so the flag
            // alone cannot decide whether to ask.
            ASSERT_FALSE(Core().HasDepthBeenEdited());
        }
        const std::uint64_t revision = Slot(ImageType::Depth)->GetRevision();
        const Image* image = Slot(ImageType::Depth);
        answerYes = c.yes;
        ui->generateDepthButton->click();
        EXPECT_EQ(Asked(discardTitle), c.asked);
        // A new map may arrive as another Image object or as a new revision of the same one;
        // either counts as regenerated.
        EXPECT_EQ(Slot(ImageType::Depth) != image ||
                      Slot(ImageType::Depth)->GetRevision() != revision,
                  c.regenerated);
        // The flag survives only if the edits were neither saved nor replaced, which is the second
        // case alone.
        EXPECT_EQ(Core().HasDepthBeenEdited(), c.edit && !c.save && !c.regenerated);
    }
}

TEST_F(DepthEditingTabTest, LiveMapsLeaveAHandEditedDepthMapAlone)
{
    fileToSave = Q("Hero_Depth.png");
    // The second round paints on top of the first round's edits and then saves, so both states of
    // the map are tried.
    for (const bool saved : {false, true})
    {
        SCOPED_TRACE(saved ? "saved" : "not saved");
        PaintAndShift();
        if (saved)
            ui->saveDepthButton->click();
        const std::vector<Colour> edited = Depth();
        // Changes a depth setting that would otherwise call for a new map. The wait below lets the
        // live update finish; comparing sooner could pass before anything had run.
        ui->refinementStepsPicker->setValue(ui->refinementStepsPicker->value() + 10);
        QCoreApplication::processEvents();
        ASSERT_TRUE(WaitFor([this] { return !window->Commands()->Live()->IsPending(); }));
        EXPECT_EQ(Depth(), edited);
        EXPECT_TRUE(questions.empty());
    }
}

TEST_F(DepthEditingTabTest, UnsavedHandEditsAreAskedAboutUntilTheDepthMapIsSaved)
{
    // The generated maps are saved first, so only the edits are left to ask about.
    unsavedChoice = UnsavedChoice::SaveAll;
    // Sending the event directly delivers it at once, and isAccepted then tells whether the window
    // agreed to close. The window object stays alive for the steps that follow.
    QCloseEvent saveGenerated;
    QApplication::sendEvent(window.get(), &saveGenerated);
    ASSERT_TRUE(saveGenerated.isAccepted());

    PaintAndShift();
    unsavedChoice = UnsavedChoice::Cancel;
    // Closing above may already have raised a question, so the checks count from here.
    const int asked = unsavedQuestions;
    QCloseEvent close;
    QApplication::sendEvent(window.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_EQ(unsavedQuestions, asked + 1);

    fileToSave = Q("Hero_Depth.png");
    ui->saveDepthButton->click();
    ASSERT_TRUE(folder.Exists("Hero_Depth.png"));
    // Pixel 12, 12 is the middle of the 24 by 24 map, where the dab went, so the file must hold
    // the edited depth.
    EXPECT_EQ(QImage(fileToSave).pixelColor(12, 12).red(),
              Slot(ImageType::Depth)->GetColourPlane().pixelColor(12, 12).red());
    QCloseEvent again;
    QApplication::sendEvent(window.get(), &again);
    // The fixture would still answer Cancel, so an accepted close and an unchanged count both show
    // that nothing was asked.
    EXPECT_TRUE(again.isAccepted());
    EXPECT_EQ(unsavedQuestions, asked + 1);
}

TEST_F(DepthEditingTabTest, ADepthFileChangedOnDiskIsNotReloadedOverHandEditsUnasked)
{
    // The file has to exist before the set is opened, so that the depth map is loaded from it and
    // a later rewrite counts as a change on disk. Discard answers for the generated maps still
    // unsaved in the window.
    folder.WriteGrey("Hero_Depth.png", 24, 24, 0.5f);
    unsavedChoice = UnsavedChoice::Discard;
    ASSERT_TRUE(window->OpenImageSets({Q("Hero_Left.png")}));
    window->Commands()->Watcher()->retryDelayMs = 150;
    PaintAndShift();
    const std::vector<Colour> edited = Depth();

    answerYes = false;
    folder.WriteGrey("Hero_Depth.png", 24, 24, 0.9f);
    // The list of questions is not cleared between the two rewrites, so the count goes to 1 here
    // and to 2 below.
    ASSERT_TRUE(WaitFor([this] { return Asked(discardTitle) == 1; }));
    EXPECT_EQ(Depth(), edited);
    EXPECT_TRUE(Core().HasDepthBeenEdited());

    answerYes = true;
    folder.WriteGrey("Hero_Depth.png", 24, 24, 0.2f);
    ASSERT_TRUE(WaitFor([this] { return Asked(discardTitle) == 2; }));
    // The question is recorded before its answer takes effect, so the new pixels are waited for
    // separately.
    ASSERT_TRUE(WaitFor([&] { return Depth() != edited; }));
    EXPECT_FALSE(Core().HasDepthBeenEdited());
}

// A painted silhouette is grey, not black and white: the slider's far end finds its
// small steps, its middle only the large ones.
TEST_F(DepthEditingTabTest, SilhouetteEdgesAreFoundAtTheStepsAGreySilhouetteHas)
{
    // The only step is 0.1, from 0.45 in column 11 to 0.55 in column 12.
    auto silhouette = MakeProfile(24, 24, [](int x, int) { return x < 12 ? 0.45f : 0.55f; });
    ASSERT_TRUE(silhouette->SaveToDisk(folder.Path("Hero_Silhouette.png")));
    window->Commands()->SlotLoaded(ImageType::Silhouette, Q("Hero_Silhouette.png"));
    ui->editDepthCheck->click();
    auto edgesFound = [this]
    {
        int found = 0;
        // Right(11, y) is the edge between columns 11 and 12, so a complete line adds one for each
        // row, 24 in all.
        for (int y = 0; y < 24; ++y)
            found += Editor()->GetEdges().Right(11, y);
        return found;
    };
    const struct
    {
        const char* position;
        int value;
        int found; // edges between columns 11 and 12
    } cases[] = {
        {"middle", ui->silhouetteEdgesSensitivitySlider->maximum() / 2, 0},
        {"far end", ui->silhouetteEdgesSensitivitySlider->maximum(), 24},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position);
        // Removes the edges of the previous case, which would otherwise be counted again. The
        // slider is set before the button is clicked, as detection uses its value.
        ui->clearEdgesButton->click();
        ui->silhouetteEdgesSensitivitySlider->setValue(c.value);
        ui->detectSilhouetteEdgesButton->click();
        EXPECT_EQ(edgesFound(), c.found);
    }
}

TEST_F(DepthEditingTabTest, HistoryButtonsWorkOnlyWhileEditingAndTheAmountMarksSitAtTheSlider)
{
    for (QPushButton* button : {ui->depthUndoButton, ui->depthRedoButton})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    ui->editDepthCheck->click();
    for (QPushButton* button : {ui->depthUndoButton, ui->depthRedoButton})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    ui->editDepthCheck->click();
    for (QPushButton* button : {ui->depthUndoButton, ui->depthRedoButton})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();

    // The marks name the slider's ends, on its row, and sit on no button's row.
    window->show();
    ui->tabWidget->setCurrentWidget(ui->depthEditingTab);
    // The widgets need their tab shown and laid out before their geometry means anything.
    ASSERT_TRUE(WaitFor([this] { return ui->depthMovementSlider->isVisible(); }));
    // A widget's geometry is relative to its parent. Mapping it to the window lets widgets with
    // different parents be compared.
    const auto rowOf = [this](QWidget* w)
    {
        const QRect r = w->geometry();
        return QRect(w->parentWidget()->mapTo(window.get(), r.topLeft()), r.size());
    };
    const QRect slider = rowOf(ui->depthMovementSlider);
    for (QLabel* mark : {ui->depthMovementLittleLabel, ui->depthMovementLotLabel})
    {
        const QRect r = rowOf(mark);
        SCOPED_TRACE(mark->text().toStdString());
        // The mark's vertical centre has to fall within the slider's height, which leaves room for
        // a label and a slider of different heights.
        EXPECT_TRUE(r.center().y() >= slider.top() && r.center().y() <= slider.bottom());
        for (QPushButton* button : {ui->moveSelectionForwardButton, ui->moveSelectionBackButton})
        {
            const QRect b = rowOf(button);
            EXPECT_FALSE(r.center().y() >= b.top() && r.center().y() <= b.bottom());
        }
    }
    EXPECT_LT(rowOf(ui->depthMovementLittleLabel).right(), slider.left());
    EXPECT_GT(rowOf(ui->depthMovementLotLabel).left(), slider.right());
}

// A loop of edges dragged in the preview with a few quick events closes on its last
// one, and starts at the press, wherever the pointer was before: the brush inside it
// stays inside.
TEST_F(DepthEditingTabTest, ADraggedLoopOfEdgesClosesAndStartsAtThePress)
{
    ui->editDepthCheck->click();
    LightingPreview& preview = *Core().GetLightingPreviewPointer();
    preview.Resize(240, 240);
    Core().ResetCamera();
    // No button is down yet. A stroke that began at this old place would draw an edge from the
    // right side to the first corner, off the loop.
    Core().ReceiveMousePosition(230, 120); // the pointer's last place, right of the loop
    ui->addEdgesRadio->click();
    const QPoint corners[] = {{60, 60}, {180, 60}, {180, 180}, {60, 180}, {60, 60}};
    Core().ReceiveMouseButton(corners[0].x(), corners[0].y(), 0, false);
    // The first move repeats the press position and the last returns to it, so the four sides are
    // drawn from just five moves.
    for (const QPoint& p : corners)
        Core().ReceiveMousePosition(p.x(), p.y());
    Core().ReceiveMouseButton(corners[4].x(), corners[4].y(), 0, true);
    ui->addSelectionRadio->click();
    ui->solidPaintingRadiusPicker->setValue(20);
    ui->paintingDropoffPicker->setValue(20);
    // One dab in the middle of the view, inside the loop. With a radius and dropoff of 20, the
    // checks below show whether the edges hold it in.
    Core().ReceiveMouseButton(120, 120, 0, false);
    Core().ReceiveMouseButton(120, 120, 0, true);
    // The map pixels at the loop's corners, as the preview maps the view onto the map.
    auto pixelAt = [&preview](const QPoint& p) {
        return DepthEditor::MapCursor(preview.camera.GetPositionFromPixel(p.x(), p.y(), 0), 24, 24);
    };
    // Opposite corners are enough, since the loop's sides run along the axes: corner 0 is the
    // upper left and corner 2 the lower right.
    const DepthEditor::CursorPixel first = pixelAt(corners[0]), last = pixelAt(corners[2]);
    // Makes sure the loop covers several map pixels; in a tiny one, the checks of inside and
    // outside would prove little.
    ASSERT_GT(last.px - first.px, 4);
    const std::vector<float>& selection = Editor()->GetSelection();
    int inside = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
        {
            // The selection is stored row by row, so pixel 3, 2 is at 2 * 24 + 3 = 51.
            const float s = selection[static_cast<std::size_t>(y) * 24 + x];
            // Edges stand only on the loop's sides, which belong to the pixels just
            // inside its right and lower side and just outside its left and upper side.
            const bool onLoop =
                x >= first.px - 1 && x <= last.px && y >= first.py - 1 && y <= last.py;
            const bool edge = Editor()->GetEdges().Right(x, y) || Editor()->GetEdges().Lower(x, y);
            EXPECT_FALSE(edge && !onLoop) << x << "," << y << ": an edge off the loop";
            if (x >= first.px && x <= last.px && y >= first.py && y <= last.py)
                inside += s > 0;
            else
                ASSERT_EQ(s, 0.0f) << x << "," << y << " outside the loop";
        }
    // Without this, a dab that selected nothing would pass, because all the pixels outside would
    // be zero as well.
    EXPECT_GT(inside, 0);
}
