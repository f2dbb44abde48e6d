/*
 * Passes the depth tab's controls on to the core as settings and commands. Bind has to run before
 * the handlers are of use, because it stores the form and core pointers they dereference. The edit
 * check box is the master switch: it sets the enabled state of the groups, buttons and shortcuts
 * and decides which tool the preview holds. Handlers read the widgets they need at the moment they
 * run and scale slider positions into the values the core takes. Edge and selection commands then
 * call ShowDepth, which reports the depth map as changed.
 */
#include "DepthEditingTab.h"

#include "DepthEditTool.h"
#include "VantorCore.h"
#include "ui_VantorMainWindow.h"

#include <QShortcut>

DepthEditingTab::DepthEditingTab(QWidget* parent) : QWidget(parent) {}

void DepthEditingTab::Bind(Ui::VantorMainWindow* form, VantorCore* theCore)
{
    ui = form;
    core = theCore;
    // Matches slots to this tab's child widgets by object name, so the form must already be set
    // up. Renaming a widget or its slot breaks the link without a compile error.
    QMetaObject::connectSlotsByName(this);
    // The depth-map box starts enabled and follows the check box from its first change.
    for (QWidget* group : {static_cast<QWidget*>(form->edgeSelectionGroup),
                           static_cast<QWidget*>(form->pixelSelectionGroup),
                           static_cast<QWidget*>(form->editingGroup),
                           static_cast<QWidget*>(form->depthMapPreviewBoxDepthEditor)})
        connect(form->editDepthCheck, &QCheckBox::toggled, group, &QWidget::setEnabled);
    // The history is only stepped through while editing, as the keys are.
    for (QWidget* button : {static_cast<QWidget*>(form->depthUndoButton),
                            static_cast<QWidget*>(form->depthRedoButton)})
    {
        // The signal fires on changes, not for the state the box already has, so the starting
        // state is copied by hand.
        button->setEnabled(form->editDepthCheck->isChecked());
        connect(form->editDepthCheck, &QCheckBox::toggled, button, &QWidget::setEnabled);
    }

    // Window-wide keys, live only while editing so other widgets keep their own undo.
    QWidget* top = window();
    // The shortcuts belong to the top window, not to the tab, so the tab must already sit in its
    // final window when Bind runs.
    undoKey = new QShortcut(QKeySequence::Undo, top);
    redoKey = new QShortcut(QKeySequence::Redo, top);
    connect(undoKey, &QShortcut::activated, this, &DepthEditingTab::on_depthUndoButton_clicked);
    connect(redoKey, &QShortcut::activated, this, &DepthEditingTab::on_depthRedoButton_clicked);
    // Ctrl+Y too, unless it is already the platform's redo (two equal keys would be ambiguous).
    const QKeySequence ctrlY(Qt::CTRL | Qt::Key_Y);
    // Where redo is already Ctrl+Y, redoKeyY stays null, which is why the loops over the three
    // keys test each pointer.
    if (redoKey->key() != ctrlY)
    {
        redoKeyY = new QShortcut(ctrlY, top);
        connect(redoKeyY, &QShortcut::activated, this,
                &DepthEditingTab::on_depthRedoButton_clicked);
    }
    for (QShortcut* key : {undoKey, redoKey, redoKeyY})
        if (key)
            key->setEnabled(form->editDepthCheck->isChecked());
}

void DepthEditingTab::ShowDepth()
{
    core->MapChanged(ImageType::Depth);
}

// PaintSelection is the fallback and covers both selection radios; adding and removing differ in
// the sign of the intensity, not in the mode.
DepthEditMode DepthEditingTab::ChosenMode() const
{
    if (ui->addEdgesRadio->isChecked())
        return DepthEditMode::AddEdges;
    if (ui->removeRadioEdges->isChecked())
        return DepthEditMode::RemoveEdges;
    return DepthEditMode::PaintSelection;
}

float DepthEditingTab::SignedIntensity() const
{
    const float value = static_cast<float>(ui->paintingIntensityPicker->value());
    return ui->removeSelectionRadio->isChecked() ? -value : value;
}

bool DepthEditingTab::Respect() const
{
    return ui->edgesRespectSelectionCheck->isChecked();
}

// The mode is fixed when a tool is built, so each change of mode needs a new tool.
void DepthEditingTab::ChooseTool()
{
    VNPreviewWindow* preview = ui->lightingPreviewWindow;
    if (ui->editDepthCheck->isChecked())
        preview->SetTool(std::make_unique<DepthEditTool>(core, ChosenMode()));
    else
        preview->SetTool(nullptr);
}

void DepthEditingTab::on_editDepthCheck_toggled(bool checked)
{
    core->SetDepthEditingState(checked);
    // Leaving the editor puts back the shader the chooser shows. The chooser's entries must keep
    // the order of ShaderEnum for this cast to hold.
    if (!checked)
        core->SelectShader(static_cast<ShaderEnum>(ui->shaderChooser->currentIndex()));
    for (QShortcut* key : {undoKey, redoKey, redoKeyY})
        if (key)
            key->setEnabled(checked);
    ChooseTool();
    // A set without a depth map got an empty one to edit.
    ShowDepth();
}

void DepthEditingTab::on_depthUndoButton_clicked()
{
    core->UndoDepthCommand();
}

void DepthEditingTab::on_depthRedoButton_clicked()
{
    core->RedoDepthCommand();
}

// Sets the mode in the core and in the preview's tool together so the two agree. With editing off
// the core still takes the mode, and the tool is built from the radios once editing starts.
void DepthEditingTab::ChooseMode(DepthEditMode mode)
{
    core->SetDepthEditorMode(mode);
    ChooseTool();
}

void DepthEditingTab::on_addSelectionRadio_clicked(bool checked)
{
    if (!checked)
        return;
    // Switching radios does not change the picker, so its valueChanged signal would not send the
    // new sign; it is sent here.
    core->SetPaintingIntensity(static_cast<float>(ui->paintingIntensityPicker->value()));
    ChooseMode(DepthEditMode::PaintSelection);
}

void DepthEditingTab::on_removeSelectionRadio_clicked(bool checked)
{
    if (!checked)
        return;
    core->SetPaintingIntensity(-static_cast<float>(ui->paintingIntensityPicker->value()));
    ChooseMode(DepthEditMode::PaintSelection);
}

void DepthEditingTab::on_addEdgesRadio_clicked(bool checked)
{
    if (checked)
        ChooseMode(DepthEditMode::AddEdges);
}

void DepthEditingTab::on_removeRadioEdges_clicked(bool checked)
{
    if (checked)
        ChooseMode(DepthEditMode::RemoveEdges);
}

void DepthEditingTab::on_moveSelectionForwardButton_clicked()
{
    // Slider steps are tenths: position 25 shifts the selection by 2.5.
    core->ShiftSelectionForward(static_cast<float>(ui->depthMovementSlider->value()) * 0.1f);
}

void DepthEditingTab::on_moveSelectionBackButton_clicked()
{
    core->ShiftSelectionBack(static_cast<float>(ui->depthMovementSlider->value()) * 0.1f);
}

void DepthEditingTab::on_showDepthContoursCheckbox_toggled(bool checked)
{
    core->SetContourDisplay(checked);
}

void DepthEditingTab::on_detectEdgesFromDiffuseAlphaButton_clicked()
{
    core->GetEdgesFromDiffuseAlpha(Respect());
    ShowDepth();
}

void DepthEditingTab::on_detectEdgesFromNormalsButton_clicked()
{
    core->GetEdgesFromNormals(static_cast<float>(ui->normalEdgesSensitivitySlider->value()) * 0.05f,
                              Respect());
    ShowDepth();
}

void DepthEditingTab::on_detectSilhouetteEdgesButton_clicked()
{
    // The factor is 1/255, so a higher sensitivity passes a lower value: position 0 gives 1.0, 51
    // gives 0.8.
    core->GetEdgesFromSilhouette(
        1.0f - static_cast<float>(ui->silhouetteEdgesSensitivitySlider->value()) * 0.003921569f,
        Respect());
    ShowDepth();
}

void DepthEditingTab::on_detectDiffuseColourEdgesButton_clicked()
{
    // The same inversion starting from 3, with a factor of 3/255: position 85 gives 2.0.
    core->GetEdgesFromDiffuseColour(
        3.0f - static_cast<float>(ui->diffuseColourSensitivitySlider->value()) * 0.011764706f,
        Respect());
    ShowDepth();
}

void DepthEditingTab::on_removeEdgeSpecksButton_clicked()
{
    core->RemoveEdgeSpecks();
    ShowDepth();
}

void DepthEditingTab::on_adjacentDepthPaintCheckbox_toggled(bool checked)
{
    if (checked)
        core->SetFalloffByDepth(static_cast<float>(ui->selectByDepthWidthSlider->value()) * 0.1f);
    else
        core->DisableFalloffByDepth();
}

void DepthEditingTab::on_selectByDepthWidthSlider_sliderMoved(int value)
{
    // With the box unticked the new width is not sent; ticking it later reads the slider's
    // position then.
    if (ui->adjacentDepthPaintCheckbox->isChecked())
        core->SetFalloffByDepth(static_cast<float>(value) * 0.1f);
}

void DepthEditingTab::on_growSelectionButton_clicked()
{
    core->ExpandSelection(static_cast<float>(ui->growthDropoffPicker->value()));
    ShowDepth();
}

void DepthEditingTab::on_clearSelectionButton_clicked()
{
    core->ClearSelection();
    ShowDepth();
}

void DepthEditingTab::on_solidPaintingRadiusPicker_valueChanged(int value)
{
    core->SetSolidPaintingRadius(value);
}

void DepthEditingTab::on_paintingDropoffPicker_valueChanged(int value)
{
    core->SetPaintingFalloffDistance(value);
}

void DepthEditingTab::on_paintingIntensityPicker_valueChanged(double)
{
    // Goes through SignedIntensity so the sign survives an edit: 0.4 is sent as -0.4 while the
    // remove radio is checked.
    core->SetPaintingIntensity(SignedIntensity());
}

void DepthEditingTab::on_clearEdgesButton_clicked()
{
    core->ClearAllEdges();
    ShowDepth();
}
