/*
 * Passes the anisotropy controls of the main window to the core and the map commands. Bind has to
 * run before any handler, since they use the pointers it stores. The two parameter handlers write
 * into the core and then emit ParametersChanged.
 */
#include "AnisotropyTab.h"

#include "MapCommands.h"
#include "VantorCore.h"
#include "ui_VantorMainWindow.h"

#include <QSignalBlocker>

AnisotropyTab::AnisotropyTab(QWidget* parent) : QWidget(parent) {}

void AnisotropyTab::Bind(Ui::VantorMainWindow* form, VantorCore* core, MapCommands* commands)
{
    ui = form;
    this->core = core;
    this->commands = commands;
    // Searches this tab's child widgets by object name, so a renamed widget loses its handler
    // without a compile error.
    QMetaObject::connectSlotsByName(this);
    {
        // Filling the format chooser must not reach the core as a user's choice.
        const QSignalBlocker blocker(ui->anisotropyFormatChooser);
        ui->anisotropyFormatChooser->addItems(
            {"Standard vector format", "Angle-doubled vector format", "Orientation angle format"});
    }
    ui->anisotropyCLIParams->hide();
}

void AnisotropyTab::on_anisotropyExpansionsPicker_valueChanged(int value)
{
    core->anisotropyExpansionCount = value;
    emit ParametersChanged();
}

void AnisotropyTab::on_anisotropyFormatChooser_currentIndexChanged(int index)
{
    // The row number itself is stored, so the order of the texts in Bind matters: the
    // angle-doubled format is 1.
    core->anisotropyFormat = index;
    emit ParametersChanged();
}

void AnisotropyTab::on_generateAnisotropyButton_clicked()
{
    commands->Generate(ImageType::Anisotropy);
}

void AnisotropyTab::on_saveAnisotropyButton_clicked()
{
    commands->SaveSingleMap(ImageType::Anisotropy, ImageType::Anisotropy,
                            "You haven't created an anisotropy map to save!",
                            "No anisotropy map created");
}

void AnisotropyTab::on_anisotropyCLIParams_clicked()
{
    commands->ShowParams(core->GetAnisotropyCLIParams());
}

void AnisotropyTab::on_enableAnisotropicShaderBUtton_clicked()
{
    core->SelectShader(PhongWard);
}
