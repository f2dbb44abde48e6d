/*
 * Stores the palette parameters in the core and passes the buttons on to MapCommands or, for the
 * shader, to the core. Bind must run before any handler, as the pointers it sets are used
 * unchecked.
 */
#include "PalettesTab.h"

#include "MapCommands.h"
#include "VantorCore.h"
#include "ui_VantorMainWindow.h"

PalettesTab::PalettesTab(QWidget* parent) : QWidget(parent) {}

void PalettesTab::Bind(Ui::VantorMainWindow* form, VantorCore* core, MapCommands* commands)
{
    ui = form;
    this->core = core;
    this->commands = commands;
    QMetaObject::connectSlotsByName(this);
    ui->paletteCLIParams->hide();
}

void PalettesTab::on_paletteHeightPicker_valueChanged(int value)
{
    // The value is stored and announced, but ParameterChanged is not called, so this handler asks
    // for no live regeneration.
    core->paletteHeight = value;
    emit ParametersChanged();
}

void PalettesTab::on_sampleLightingCheck_toggled(bool checked)
{
    core->paletteSampleLighting = checked;
    emit ParametersChanged();
}

void PalettesTab::on_generatePaletteButton_clicked()
{
    // No LongRun is passed here or for the index map, so Generate gets no warning text to ask
    // with.
    commands->Generate(ImageType::Palette);
}

void PalettesTab::on_generateIndexButton_clicked()
{
    commands->Generate(ImageType::Index);
}

void PalettesTab::on_savePaletteButton_clicked()
{
    commands->SaveSingleMap(ImageType::Palette, ImageType::Palette,
                            "You haven't created a palette to save!", "No palette created");
}

void PalettesTab::on_saveIndexButton_clicked()
{
    commands->SaveSingleMap(ImageType::Index, ImageType::Index,
                            "You haven't created an index map to save!", "No index map created");
}

void PalettesTab::on_paletteCLIParams_clicked()
{
    commands->ShowParams(core->GetPaletteCLIParams());
}

void PalettesTab::on_enablePaletteShaderButton_clicked()
{
    core->SelectShader(CelPalette);
}
