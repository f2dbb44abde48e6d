/*
 * Drives the whole main window through its real widgets and checks what comes out the other end:
 * core parameters, loaded slots, labels, list rows and opened windows. The fixture supplies the
 * window, a temporary folder of images and scripted answers for dialogs and menus, so a test sets
 * the answer first, then clicks or sends the event, then looks at the result. A test begins with
 * the example set loaded and may replace it by opening others. Test images differ in size where a
 * check must tell which file reached a slot.
 */
#include "WindowFixture.h"

#include "CLIParamsHelper.h"
#include "HelpWindow.h"
#include "InspectionWindow.h"
#include "LogWindow.h"
#include "MapCommands.h"
#include "ProcessorFixture.h"

#include <QDropEvent>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace
{
// Kept outside the tests because Qt takes a plain function as message handler, which can't capture
// a local list. It outlives a single test, so whoever installs the handler must clear it first.
QStringList connectionWarnings;

// Messages that don't match are dropped and nothing is passed on to the earlier handler, so this
// should stay installed only for the few lines being watched.
void RecordConnectionWarnings(QtMsgType, const QMessageLogContext&, const QString& text)
{
    // The name-based hookup of on_object_signal slots and explicit connect calls word their
    // complaints differently, hence several patterns for one kind of mistake.
    if (text.contains("No matching signal for") ||
        text.contains("QMetaObject::connectSlotsByName") || text.contains("QObject::connect"))
        connectionWarnings << text;
}
} // namespace

using MainWindowTest = WindowFixture;

TEST_F(MainWindowTest, EveryHandlerFindsItsSignalAndTheFormFitsTheWindow)
{
    connectionWarnings.clear();
    // The connections are made while Open() runs, so the handler has to be in place before it. The
    // previous one goes back before the first check, so that later messages take their usual way.
    const QtMessageHandler previous = qInstallMessageHandler(RecordConnectionWarnings);
    Open();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(connectionWarnings.isEmpty()) << connectionWarnings.join("\n").toStdString();

    // The form's size, or the screen's free area when that is smaller.
    const QRect free = window->screen()->availableGeometry();
    // The minimum size hint wins over the screen. With 1280 free pixels the width is 1280, but if
    // the layout needs at least 1300 it is 1300; on a wide screen it stays 1600.
    EXPECT_EQ(window->width(),
              std::max(std::min(1600, free.width()), window->minimumSizeHint().width()));
    EXPECT_LE(window->height(), 863);
    EXPECT_EQ(window->windowTitle(), "Vantor");
    // The tallest tab must not push the window past its height.
    EXPECT_LE(window->minimumSizeHint().height(), 863);

    const QStringList titles = {"Images", "Map Generation", "Preview",   "Palettes",
                                "Spine",  "Depth editing",  "Anisotropy"};
    // Stops the test on a mismatch, since comparing titles by index means little once a tab is
    // missing or added.
    ASSERT_EQ(ui->tabWidget->count(), titles.size());
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(ui->tabWidget->tabText(i), titles[i]);
    EXPECT_EQ(ui->tabWidget->currentIndex(), 0);
    // isHidden() reads the widget's own flag. isVisible() would also be false for a widget that
    // merely sits on a tab not currently shown.
    EXPECT_TRUE(ui->normalCLIParams->isHidden());
    EXPECT_FALSE(ui->showParamsHelperButton->isHidden());
}

// Each page connects its own handlers: a page that never did, or did twice, shows here.
TEST_F(MainWindowTest, EveryPageAnswersItsControlsExactlyOnce)
{
    // Shared by all the stubs below, because a page may ask in different ways and only the number
    // of questions matters.
    int asked = 0;
    WindowPrompts& prompts = window->Prompts();
    prompts.message = [&](const QString&, const QString&) { ++asked; };
    prompts.yesNo = [&](const QString&, const QString&)
    {
        ++asked;
        // Answering no, like the invalid colour and the empty file name below, is what a cancelled
        // dialog gives, so a click ends at its question and writes no file.
        return false;
    };
    prompts.chooseColour = [&](const QColor&, QWidget*)
    {
        ++asked;
        return QColor();
    };
    // The example ships with its maps, so a save may ask for a file name instead.
    prompts.saveFile = [&](QWidget*, const QString&, const QString&, const QString&)
    {
        ++asked;
        return QString();
    };
    struct Case
    {
        // Used only to name the page in a failure message; the click goes to the button.
        QWidget* page;
        QPushButton* button;
    };
    const Case cases[] = {{ui->imagesTab, ui->saveOutputSetButton},
                          {ui->mapGenerationTab, ui->saveNormalsButton},
                          {ui->previewWindowTab, ui->backgroundColourButton},
                          {ui->palettesTab, ui->savePaletteButton},
                          {ui->anisotropyTab, ui->saveAnisotropyButton}};
    for (const Case& c : cases)
    {
        // Counted afresh for each button: 0 afterwards means the handler was never connected, 2
        // that it was connected twice.
        asked = 0;
        c.button->click();
        EXPECT_EQ(asked, 1) << c.page->objectName().toStdString();
    }

    // This button asks nothing through the prompts, so its signal is counted instead.
    QSignalSpy logRequests(ui->previewBar, &PreviewCommandBar::LogRequested);
    ui->showLogButton->click();
    EXPECT_EQ(logRequests.count(), 1);

    // The depth-map box starts enabled; all four follow the check box once it changes.
    const QWidget* groups[] = {ui->edgeSelectionGroup, ui->pixelSelectionGroup, ui->editingGroup,
                               ui->depthMapPreviewBoxDepthEditor};
    EXPECT_TRUE(ui->depthMapPreviewBoxDepthEditor->isEnabled());
    // Ticking comes first because setChecked() signals only on a real change. After the first pass
    // the box is surely ticked, so unticking it in the second does signal.
    for (bool editing : {true, false})
    {
        ui->editDepthCheck->setChecked(editing);
        for (const QWidget* group : groups)
            EXPECT_EQ(group->isEnabled(), editing) << group->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, ExampleSetFillsEveryLabelOfItsSlots)
{
    ASSERT_EQ(ui->imageSetList->count(), 1);
    for (ImageType type : {ImageType::Diffuse, ImageType::Left, ImageType::Depth})
        for (QLabel* label : window->PreviewBoxes().at(type))
        {
            const QPixmap shown = label->pixmap(Qt::ReturnByValue);
            ASSERT_FALSE(shown.isNull()) << label->objectName().toStdString();
            // The 512-pixel maps come at the size of their box, not their own.
            const QSize box = label->maximumSize() * label->devicePixelRatioF();
            // The box is measured in device pixels and the picture is fitted inside it. A 512 x
            // 512 map in a 200 x 100 box gives 100 x 100, and 200 x 200 on a screen with a pixel
            // ratio of 2.
            EXPECT_EQ(shown.size(),
                      Slot(type)->GetColourPlane().size().scaled(box, Qt::KeepAspectRatio))
                << label->objectName().toStdString();
        }
}

// A picture of another shape than its box is shown whole and in proportion: the box
// stretches what it holds, so the picture comes padded to the box's shape.
TEST_F(MainWindowTest, ThumbnailsKeepTheirPicturesProportions)
{
    // Twice as wide as high and solid red, so any padding shows up as transparent rows above and
    // below.
    const auto wide = MakeImage(32, 16, [](int, int) { return Colour(1, 0, 0, 1); });
    ASSERT_TRUE(wide->SaveToDisk(folder.Path("Wide_Diffuse.png")));
    window->Commands()->SlotLoaded(ImageType::Diffuse, Q("Wide_Diffuse.png"));
    QLabel* box = ui->diffuseMapPreview;
    const QImage shown = box->pixmap(Qt::ReturnByValue).toImage();
    const QSize shape = box->maximumSize();
    ASSERT_EQ(shown.width(), 32);
    // The width stays at the picture's 32 and the height follows the box, rounded down: a 200 x
    // 150 box gives 32 * 150 / 200 = 24 rows.
    EXPECT_EQ(shown.height(), 32 * shape.height() / shape.width());
    // Red across the middle, nothing above or below it.
    const int top = (shown.height() - 16) / 2;
    // With 24 rows, top is 4: rows 4 to 19 are red, rows 3 and 20 are transparent. The box must be
    // tall enough for at least 18 rows, or top - 1 would fall outside the image.
    EXPECT_EQ(qAlpha(shown.pixel(16, top - 1)), 0);
    EXPECT_EQ(QColor(shown.pixel(16, top)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(16, top + 15)), QColor(Qt::red));
    EXPECT_EQ(qAlpha(shown.pixel(16, top + 16)), 0);
}

TEST_F(MainWindowTest, FileOnTheCommandLineOpensItsSet)
{
    folder.WriteFourProfiles("Hero", 16, 16, true);
    // Only the Top file is named, yet the Left slot is checked below: one file is enough to bring
    // in the others of its set. The count of 1 shows that the example set was replaced.
    Open({Q("Hero_Top.png")});
    ASSERT_EQ(ui->imageSetList->count(), 1);
    EXPECT_EQ(ui->imageSetList->item(0)->text(), "Hero");
    EXPECT_EQ(Slot(ImageType::Left)->Width(), 16);
}

TEST_F(MainWindowTest, WidgetsMapToTheirSlotsAndEverythingElseToNoSlot)
{
    EXPECT_EQ(window->GetImageTypeFromWidget(ui->depthMapPreviewDepthEditor),
              ToIndex(ImageType::Depth));
    // Boxes on other tabs stand for the same slots, so the lookup must not depend on the tab.
    EXPECT_EQ(window->GetImageTypeFromWidget(ui->indexPreviewPalettesTab),
              ToIndex(ImageType::Index));
    // The casts give the list one element type. The front light box is the telling case, a preview
    // box that still has no slot, and a null widget must be accepted too.
    for (QWidget* other :
         {static_cast<QWidget*>(ui->frontLightPreviewBox), static_cast<QWidget*>(ui->imagesTab),
          static_cast<QWidget*>(ui->previewPanel), static_cast<QWidget*>(nullptr)})
        EXPECT_EQ(window->GetImageTypeFromWidget(other), VantorMainWindow::NoSlot);
}

TEST_F(MainWindowTest, LoadButtonOpensEverySetAndCancelChangesNothing)
{
    folder.WriteFourProfiles("Hero", 16, 16, false);
    folder.WriteFourProfiles("Villain", 8, 8, false);

    // An empty list is what a cancelled file dialog returns.
    filesToOpen.clear();
    ui->loadImageSetButton->click();
    EXPECT_EQ(ui->imageSetList->count(), 1);

    filesToOpen = QStringList{Q("Hero_Left.png"), Q("Villain_Top.png")};
    ui->loadImageSetButton->click();
    ASSERT_EQ(ui->imageSetList->count(), 2);
    // The first set opened becomes the current one. Hero is 16 wide and Villain 8, so the width
    // below confirms that the core agrees with the list.
    EXPECT_EQ(ui->imageSetList->currentRow(), 0);
    EXPECT_EQ(Slot(ImageType::Left)->Width(), 16);

    // A file that names no set: the core says why and the loaded sets stay.
    folder.WriteGrey("nosuffix.png", 4, 4, 0.5f);
    filesToOpen = QStringList{Q("nosuffix.png")};
    ui->loadImageSetButton->click();
    EXPECT_EQ(ui->imageSetList->count(), 2);
    EXPECT_EQ(messages.back().title, "Couldn't find valid filename suffix");
}

// Sends the window the same pair of events a desktop drag would, without needing a real drag.
// Events are delivered synchronously, so a test can check the outcome as soon as DropOn returns.
class DropTest : public WindowFixture
{
protected:
    // A real drop event with the cursor over `target`.
    void DropOn(QWidget* target, const QStringList& files)
    {
        // The target needs its final place on screen before its centre is turned into global
        // coordinates.
        window->show();
        // Scrolled into view, as the artist would before dropping on it.
        for (QWidget* up = target->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up))
            {
                area->ensureWidgetVisible(target);
                break;
            }
        // The events keep only a pointer to this data, so it has to live until both have been
        // delivered.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        const QPoint centre = target->mapToGlobal(target->rect().center());
        QCursor::setPos(centre);
        // The event goes to the window, not to the target, so the point is translated through
        // global coordinates. Cursor and event then name the same spot, whichever the handler
        // reads.
        const QPoint local = window->mapFromGlobal(centre);
        // Qt delivers a drop only to the widget that accepted the drag's entry.
        QDragEnterEvent enter(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        // A failed ASSERT leaves only this helper; the calling test still carries on with its own
        // checks.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
    }
};

TEST_F(DropTest, OnAPreviewBoxOfAnyTabOnlyTheFirstFileGoesIntoThatSlot)
{
    folder.WriteGrey("A_Depth.png", 8, 8, 0.25f);
    folder.WriteGrey("B_Depth.png", 4, 4, 0.75f);
    ui->tabWidget->setCurrentWidget(ui->depthEditingTab);
    ui->editDepthCheck->setChecked(true);
    DropOn(ui->depthMapPreviewDepthEditor, {Q("A_Depth.png"), Q("B_Depth.png")});
    ASSERT_TRUE(Loaded(ImageType::Depth));
    // A is 8 wide and B is 4, so 8 proves the first file was taken. The list still holding one set
    // shows that the drop filled a slot and opened nothing, and the label on the other tab must
    // follow as well.
    EXPECT_EQ(Slot(ImageType::Depth)->Width(), 8);
    EXPECT_EQ(ui->imageSetList->count(), 1);
    EXPECT_EQ(ui->depthMapPreview->pixmap(Qt::ReturnByValue).width(), 8);
}

TEST_F(DropTest, ElsewhereTheFirst32FilesOpenTheirSets)
{
    QStringList files;
    for (int i = 0; i < 40; ++i)
        files << QString::fromStdString(
            folder.WriteGrey("Set" + std::to_string(i) + "_Left.png", 4, 4, 0.5f));
    DropOn(ui->multipleImageSetsPanel, files);
    // The 40 files name 40 different sets. Set0 to Set31 are kept in the order dropped, and the
    // example set is gone, otherwise there would be 33.
    EXPECT_EQ(ui->imageSetList->count(), 32);
    EXPECT_EQ(ui->imageSetList->item(31)->text(), "Set31");
}

TEST_F(MainWindowTest, ContextMenuLoadsClearsAndIgnoresNonBoxes)
{
    folder.WriteGrey("Sheen_Silhouette.png", 6, 6, 0.5f);
    const QPoint anywhere(10, 10);

    window->OpenContextMenu(ui->imagesTab, anywhere);
    EXPECT_EQ(menusShown, 0);

    actionToChoose = "Load from file";
    // A null name stands for a cancelled file dialog: the menu was used, but the slot must stay
    // empty.
    fileToOpen = QString();
    window->OpenContextMenu(ui->silhouetteMapPreview, anywhere);
    EXPECT_FALSE(Loaded(ImageType::Silhouette));

    fileToOpen = Q("Sheen_Silhouette.png");
    window->OpenContextMenu(ui->silhouetteMapPreview, anywhere);
    ASSERT_TRUE(Loaded(ImageType::Silhouette));
    EXPECT_EQ(Slot(ImageType::Silhouette)->Width(), 6);

    actionToChoose = "Clear image";
    window->OpenContextMenu(ui->silhouetteMapPreview, anywhere);
    EXPECT_FALSE(Loaded(ImageType::Silhouette));

    actionToChoose = "";
    window->OpenContextMenu(ui->diffuseMapPreview, anywhere);
    EXPECT_TRUE(Loaded(ImageType::Diffuse));
    // Cancelled load, load, clear and no choice make four; the request on the tab itself never
    // showed a menu.
    EXPECT_EQ(menusShown, 4);

    // Each examination is its own window, freed when closed.
    actionToChoose = "Examine image";
    window->OpenContextMenu(ui->diffuseMapPreviewPaletteTab, anywhere);
    window->OpenContextMenu(ui->diffuseMapPreviewPaletteTab, anywhere);
    QList<InspectionWindow*> open = window->findChildren<InspectionWindow*>();
    ASSERT_EQ(open.size(), 2);
    EXPECT_TRUE(open[0]->isVisible());
    open[0]->close();
    // Closing only posts the deletion, and no event loop is running here to carry it out, so it is
    // delivered by hand. open[0] must not be used after this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChildren<InspectionWindow*>().size(), 1);
}

TEST_F(MainWindowTest, FrameRatePickersDriveEachOther)
{
    // Whole-number division both ways: 1000 / 7 gives 142 ms, and 1000 / 142 gives 7 again, so the
    // pickers settle instead of pushing each other on.
    ui->framesPerSecondPicker->setValue(7);
    EXPECT_EQ(ui->millisPerFramePicker->value(), 142);
    EXPECT_EQ(ui->framesPerSecondPicker->value(), 7);
    EXPECT_EQ(ui->imagesTab->FrameTimer().interval(), 142);

    ui->framesPerSecondPicker->setValue(2);
    // 999 ms rounds down to 1 frame per second, and that change in turn sets the milliseconds to
    // 1000. The typed value doesn't survive, and the timer has to take the settled one.
    ui->millisPerFramePicker->setValue(999);
    EXPECT_EQ(ui->framesPerSecondPicker->value(), 1);
    EXPECT_EQ(ui->millisPerFramePicker->value(), 1000);
    EXPECT_EQ(ui->imagesTab->FrameTimer().interval(), 1000);

    ui->imageSetAnimateCheckbox->setChecked(true);
    EXPECT_TRUE(ui->imagesTab->FrameTimer().isActive());
    ui->imageSetAnimateCheckbox->setChecked(false);
    EXPECT_FALSE(ui->imagesTab->FrameTimer().isActive());
}

TEST_F(MainWindowTest, FrameTickWrapsFromTheLastSetToTheFirst)
{
    // The widths come out as 4, 5 and 6 for A, B and C, so the width of the left profile tells
    // which set is current.
    for (const char* base : {"A", "B", "C"})
        folder.WriteFourProfiles(base, 4 + base[0] - 'A', 4, false);
    ASSERT_TRUE(window->OpenImageSets({Q("A_Left.png"), Q("B_Left.png"), Q("C_Left.png")}));
    ui->imageSetList->setCurrentRow(2);
    // List and core are both put on the last set, so the tick starts from the same place in each.
    // It is then called directly, without waiting for the timer.
    window->Core()->SelectImageSet(2);
    ui->imagesTab->AdvanceFrame();
    EXPECT_EQ(ui->imageSetList->currentRow(), 0);
    EXPECT_EQ(window->Core()->GetCurrentIndex(), 0);
    EXPECT_EQ(Slot(ImageType::Left)->Width(), 4);
}

// Both ways follow (270 - value) modulo 360, since the dial turns the other way from the direction
// and has another zero. Dial 300 gives -30, which wraps to 330, and direction 330 gives dial 300
// back. Directions 0 and 360 both end at dial 270.
TEST_F(MainWindowTest, DirectionDialAndPickerMapOntoEachOther)
{
    struct Case
    {
        int dial;
        int direction;
    };
    // Dragging the dial to `dial` gives `direction`.
    for (const Case& c : {Case{0, 270}, Case{300, 330}, Case{270, 0}, Case{90, 180}})
    {
        ui->rotateNormalsDial->setValue(c.dial);
        // setValue() on a dial nobody holds doesn't emit sliderMoved, so the drag signal is sent
        // by hand after the value is in place.
        emit ui->rotateNormalsDial->sliderMoved(c.dial);
        EXPECT_EQ(ui->rotateNormalsDirectionPicker->value(), c.direction) << c.dial;
        EXPECT_EQ(window->Core()->normalRotationDirection, static_cast<float>(c.direction));
    }
    // Typing a direction turns the dial.
    for (const Case& c : {Case{270, 0}, Case{360, 270}, Case{330, 300}, Case{180, 90}})
    {
        ui->rotateNormalsDirectionPicker->setValue(c.direction);
        EXPECT_EQ(ui->rotateNormalsDial->value(), c.dial) << c.direction;
    }
    ui->rotateNormalsAmountDial->setValue(60);
    EXPECT_EQ(ui->rotateNormalsAmountPicker->value(), 60);
    EXPECT_EQ(window->Core()->normalRotationAmount, 60.0f);
    ui->rotateNormalsAmountPicker->setValue(-90);
    EXPECT_EQ(ui->rotateNormalsAmountDial->value(), -90);
}

TEST_F(MainWindowTest, ParameterControlsWriteTheCoreParameters)
{
    VantorCore& core = *window->Core();
    // One control with the change made to it and the check that it arrived. A new case needs a
    // value other than the one the core starts with, or a control connected to nothing would pass.
    struct Case
    {
        const char* control;
        std::function<void()> change;
        std::function<bool()> written;
    };
    const Case cases[] = {
        {"bendNormalsPicker", [&] { ui->bendNormalsPicker->setValue(2.5); },
         [&] { return core.normalBend == 2.5f; }},
        {"greenConventionChooser", [&] { ui->greenConventionChooser->setCurrentIndex(1); },
         [&] { return core.flipNormalsY; }},
        {"autofixFlatNormalsCheck", [&] { ui->autofixFlatNormalsCheck->setChecked(false); },
         [&] { return !core.autofixFlatNormals; }},
        {"lowFrequencyEmphasisSlider",
         [&] { emit ui->lowFrequencyEmphasisSlider->sliderMoved(10); },
         [&] { return core.lowFrequencyEmphasis == 0.5f; }},
        {"refinementStepsPicker", [&] { ui->refinementStepsPicker->setValue(321); },
         [&] { return core.depthRefinementSteps == 321; }},
        {"respectSelectedEdgesCheckbox",
         [&] { ui->respectSelectedEdgesCheckbox->setChecked(true); },
         [&] { return core.respectSelectedEdges; }},
        {"aoFlatnessSlider", [&] { ui->aoFlatnessSlider->setValue(7); },
         [&] { return core.aoLightFlatness == 7 * 0.1f; }},
        {"coneGradientPicker", [&] { ui->coneGradientPicker->setValue(-0.05); },
         [&] { return core.aoConeGradient == -0.05f; }},
        {"boxSizePicker", [&] { ui->boxSizePicker->setValue(12); },
         [&] { return core.aoBoxSize == 12; }},
        {"stepSizePicker", [&] { ui->stepSizePicker->setValue(3); },
         [&] { return core.aoStepSize == 3; }},
        {"paletteHeightPicker", [&] { ui->paletteHeightPicker->setValue(64); },
         [&] { return core.paletteHeight == 64; }},
        {"sampleLightingCheck", [&] { ui->sampleLightingCheck->setChecked(true); },
         [&] { return core.paletteSampleLighting; }},
        {"anisotropyExpansionsPicker", [&] { ui->anisotropyExpansionsPicker->setValue(9); },
         [&] { return core.anisotropyExpansionCount == 9; }},
        {"anisotropyFormatChooser", [&] { ui->anisotropyFormatChooser->setCurrentIndex(2); },
         [&] { return core.anisotropyFormat == 2; }},
    };
    // The cases run in order on one window, so parameters set by earlier cases stay set. The
    // emphasis check after the loop relies on the 0.5 written here.
    for (const Case& c : cases)
    {
        c.change();
        EXPECT_TRUE(c.written()) << c.control;
    }
    // A slider moved without dragging leaves the emphasis as it was.
    ui->lowFrequencyEmphasisSlider->setValue(20);
    EXPECT_EQ(core.lowFrequencyEmphasis, 0.5f);
}

// The helper window is opened before the refinement steps change, so the last check shows that its
// text follows the controls while open, not just at the moment of opening.
TEST_F(MainWindowTest, HelpLogAndHelperButtonsOpenTheirWindows)
{
    struct Case
    {
        QPushButton* button;
        const char* anchor;
    };
    for (const Case& c :
         {Case{ui->spineTabHelpButton, "spineTab"}, Case{ui->aoMapGenHelpButton, "aoMapParams"},
          Case{ui->lightingPreviewHelpButton, "previewWindow"}})
    {
        c.button->click();
        EXPECT_TRUE(window->Help()->isVisible());
        EXPECT_EQ(window->Help()->Anchor(), c.anchor);
    }

    EXPECT_FALSE(window->Log()->isVisible());
    ui->showLogButton->click();
    EXPECT_TRUE(window->Log()->isVisible());

    ui->showParamsHelperButton->click();
    ASSERT_TRUE(window->ParamsHelper()->isVisible());
    auto* depthParams = window->ParamsHelper()->findChild<QTextEdit*>("depthGenParams");
    // findChild() looks the field up by object name and returns null when none matches, so
    // renaming it in the form stops the test here.
    ASSERT_NE(depthParams, nullptr);
    ui->refinementStepsPicker->setValue(250);
    EXPECT_NE(depthParams->toPlainText().indexOf("-dRefSteps 250"), -1)
        << depthParams->toPlainText().toStdString();
}
