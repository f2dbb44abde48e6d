/*
 * Turns what the user does on the map generation form into changes of the core's parameters and
 * into commands. Bind must run first, since it sets the pointers the handlers use and connects
 * them. A parameter handler writes the new value to the core, then tells MapCommands which stage
 * it belongs to so live maps can follow, and, but for the selected-edges switch, emits
 * ParametersChanged. Generate, save and command-line buttons pass straight on to MapCommands and
 * keep no state here.
 */
#include "MapGenerationTab.h"

#include "LiveMaps.h"
#include "MapCommands.h"
#include "VantorCore.h"
#include "ui_VantorMainWindow.h"

#include <QSignalBlocker>

namespace
{
const MapCommands::LongRun normalsRun = {
    "This process is estimated to take some time (more than ten seconds). This is affected by "
    "the size and number of images being processed. Are you sure you want to proceed?"};
const MapCommands::LongRun depthRun = {
    "This process is estimated to take some time (more than ten seconds). This is affected by "
    "the size and number of images and the number of depth iterations selected. Are you sure "
    "you want to proceed?"};
const MapCommands::LongRun aoRun = {
    "This process is estimated to take some time (more than ten seconds). This is affected by "
    "the size and number of imagesand the ratio of box size to step size. Are you sure you want "
    "to proceed?"};
} // namespace

MapGenerationTab::MapGenerationTab(QWidget* parent) : QWidget(parent) {}

void MapGenerationTab::Bind(Ui::VantorMainWindow* form, VantorCore* core, MapCommands* commands)
{
    // The pointers are set before the slots are connected, because the handlers use them without a
    // null check.
    ui = form;
    this->core = core;
    this->commands = commands;
    // Matches slots named on_<object>_<signal> with child widgets by object name, so the form's
    // widgets must already exist under this tab. Renaming a widget or slot on one side only breaks
    // the connection, and a second call would connect everything twice.
    QMetaObject::connectSlotsByName(this);
    // The save handler compares these texts, so they must change in both places.
    ui->normalAlphaChooser->addItems({"Empty", "Opacity", "Depth"});
    for (QWidget* hidden : {ui->normalCLIParams, ui->depthCLIParams, ui->aoCLIParams})
        hidden->hide();
}

// ------------------------------------------------------------------ generation and saving

void MapGenerationTab::on_generateNormalsButton_clicked()
{
    commands->Generate(ImageType::Normal, &normalsRun);
}

void MapGenerationTab::on_generateDepthButton_clicked()
{
    commands->Generate(ImageType::Depth, &depthRun);
}

void MapGenerationTab::on_generateAoButton_clicked()
{
    commands->Generate(ImageType::AO, &aoRun);
}

void MapGenerationTab::on_saveNormalsButton_clicked()
{
    const QString alpha = ui->normalAlphaChooser->currentText();
    // Any text other than the first two falls through to NormalDepth, so a new item needs its own
    // case here.
    const ImageType saved = alpha == "Empty"     ? ImageType::Normal
                            : alpha == "Opacity" ? ImageType::NormalOpacity
                                                 : ImageType::NormalDepth;
    // The map required is Normal whichever alpha is chosen; only the type saved differs.
    commands->SaveSingleMap(ImageType::Normal, saved, "You haven't created a normal map to save!",
                            "No normal map created");
}

void MapGenerationTab::on_saveDepthButton_clicked()
{
    commands->SaveSingleMap(ImageType::Depth, ImageType::Depth,
                            "You haven't created a depth map to save!", "No depth map created");
}

void MapGenerationTab::on_saveAoButton_clicked()
{
    commands->SaveSingleMap(ImageType::AO, ImageType::AO, "You haven't created an AO map to save!",
                            "No AO map created");
}

// ------------------------------------------------------------------ parameters

void MapGenerationTab::on_bendNormalsPicker_valueChanged(double value)
{
    // Finishing an edit repeats the value: no new maps for that.
    const bool changed = core->normalBend != static_cast<float>(value);
    // Stored before ParameterChanged, so a regeneration started there finds the new bend. The
    // comparison above casts to float first, since a double such as 0.1 would never equal its
    // stored float.
    core->normalBend = static_cast<float>(value);
    if (changed)
        commands->ParameterChanged(ImageType::Normal);
    emit ParametersChanged();
}

void MapGenerationTab::on_bendNormalsPicker_editingFinished()
{
    on_bendNormalsPicker_valueChanged(ui->bendNormalsPicker->value());
}

void MapGenerationTab::on_rotateNormalsDial_sliderMoved(int value)
{
    const int direction = 270 - value;
    // Dial and direction run opposite ways, offset by 270, and a negative result wraps by 360:
    // dial 90 gives 180, dial 300 gives -30 and so 330. The core is not written here; the picker's
    // valueChanged does that.
    ui->rotateNormalsDirectionPicker->setValue(direction < 0 ? 630 - value : direction);
}

void MapGenerationTab::on_rotateNormalsDial_sliderPressed()
{
    // A press without a drag sends no sliderMoved, so the dial's present position is applied here.
    on_rotateNormalsDial_sliderMoved(ui->rotateNormalsDial->value());
}

void MapGenerationTab::on_rotateNormalsDirectionPicker_valueChanged(int value)
{
    core->normalRotationDirection = static_cast<float>(value);
    commands->ParameterChanged(ImageType::Normal);
    // While the dial is held, setValue would emit sliderMoved and feed back into the picker that
    // is being handled.
    const QSignalBlocker blocker(ui->rotateNormalsDial);
    // The inverse of the dial's mapping: direction 330 gives 300, while 180 gives 450, over 360,
    // and so 90. Direction 270 matches both ends of the dial and lands on 360, not 0.
    ui->rotateNormalsDial->setValue(630 - value <= 360 ? 630 - value : 270 - value);
    emit ParametersChanged();
}

void MapGenerationTab::on_rotateNormalsAmountPicker_valueChanged(int value)
{
    core->normalRotationAmount = static_cast<float>(value);
    commands->ParameterChanged(ImageType::Normal);
    emit ParametersChanged();
}

void MapGenerationTab::on_greenConventionChooser_currentIndexChanged(int index)
{
    // Item 1 is green down, what the flip setting (and -nFlipY) has always meant.
    core->SetNormalsFlippedYStatus(index == 1);
    commands->ParameterChanged(ImageType::Normal);
    emit ParametersChanged();
}

void MapGenerationTab::on_autofixFlatNormalsCheck_toggled(bool checked)
{
    core->autofixFlatNormals = checked;
    commands->ParameterChanged(ImageType::Normal);
    emit ParametersChanged();
}

void MapGenerationTab::on_lowFrequencyEmphasisSlider_sliderMoved(int value)
{
    // The slider counts in twentieths, so 10 becomes 0.5. The divisor is a double because integer
    // division would drop the fraction.
    core->lowFrequencyEmphasis = static_cast<float>(value / 20.0);
    commands->ParameterChanged(ImageType::Depth);
    emit ParametersChanged();
}

void MapGenerationTab::on_respectSelectedEdgesCheckbox_toggled(bool checked)
{
    core->respectSelectedEdges = checked;
    commands->ParameterChanged(ImageType::Depth);
}

void MapGenerationTab::on_refinementStepsPicker_valueChanged(int value)
{
    core->depthRefinementSteps = value;
    commands->ParameterChanged(ImageType::Depth);
    emit ParametersChanged();
}

void MapGenerationTab::on_aoFlatnessSlider_valueChanged(int value)
{
    // Slider position 9 becomes 0.9; dividing by an integer 10 would give 0.
    core->aoLightFlatness = static_cast<float>(value / 10.0); // as "0.9" on the batch line reads
    commands->ParameterChanged(ImageType::AO);
    emit ParametersChanged();
}

void MapGenerationTab::on_coneGradientPicker_valueChanged(double value)
{
    core->aoConeGradient = static_cast<float>(value);
    commands->ParameterChanged(ImageType::AO);
    emit ParametersChanged();
}

void MapGenerationTab::on_boxSizePicker_valueChanged(int value)
{
    core->aoBoxSize = value;
    // Names AO as the stage that changed, not Normal or Depth; MapCommands works out from the
    // stage which maps are stale.
    commands->ParameterChanged(ImageType::AO);
    emit ParametersChanged();
}

void MapGenerationTab::on_stepSizePicker_valueChanged(int value)
{
    core->aoStepSize = value;
    commands->ParameterChanged(ImageType::AO);
    emit ParametersChanged();
}

void MapGenerationTab::on_liveMapsCheck_toggled(bool checked)
{
    commands->SetLiveMaps(checked);
}

// ------------------------------------------------------------------ command lines

void MapGenerationTab::on_normalCLIParams_clicked()
{
    // The text comes from the core's values, not from the widgets, so it reflects what the
    // handlers above have stored.
    commands->ShowParams(core->GetNormalCLIParams());
}

void MapGenerationTab::on_depthCLIParams_clicked()
{
    commands->ShowParams(core->GetDepthCLIParams());
}

void MapGenerationTab::on_aoCLIParams_clicked()
{
    commands->ShowParams(core->GetAOCLIParams());
}
