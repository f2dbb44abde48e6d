/*
 * Turns the tab's controls into calls on the core. Bind must come before any handler runs, since
 * the handlers use the pointers it stores. Opening a file loads the skeleton and then sends it the
 * current speed and direction; ShowSkeletonChoices fills the two selectors, and a user's pick goes
 * to the core as a name.
 */
#include "SpineTab.h"

#include "MapCommands.h"
#include "VantorCore.h"
#include "WindowPrompts.h"
#include "ui_VantorMainWindow.h"

#include <QSignalBlocker>

#include <cmath>

SpineTab::SpineTab(QWidget* parent) : QWidget(parent) {}

void SpineTab::Bind(Ui::VantorMainWindow* form, VantorCore* core, MapCommands* commands,
                    WindowPrompts* prompts)
{
    ui = form;
    this->core = core;
    this->commands = commands;
    this->prompts = prompts;
    // Finds child widgets by the object name inside each slot's name, so renaming only the widget
    // or only the slot breaks the link.
    QMetaObject::connectSlotsByName(this);
    // The picker's starting value raises no signal after the connection, so it is sent by hand.
    core->SetSpineMixDuration(static_cast<float>(ui->spineMixDurationPicker->value()));
}

float SpineTab::PlaybackSpeed(int sliderValue)
{
    if (sliderValue <= 0)
        return 0.0f;
    // Both formulas give 1 at 50. Below it, 25 gives 25 / 50 = 0.5; above it, 75 gives 10 to the
    // power 25 / 50, about 3.16.
    if (sliderValue <= normalSpeedValue)
        return static_cast<float>(sliderValue) / normalSpeedValue;
    return std::pow(10.0f, static_cast<float>(sliderValue - normalSpeedValue) /
                               static_cast<float>(100 - normalSpeedValue));
}

void SpineTab::ShowSkeletonChoices(const std::vector<std::string>& animations,
                                   const std::vector<std::string>& skins)
{
    const QSignalBlocker animationBlocker(ui->spineAnimationSelector);
    const QSignalBlocker skinBlocker(ui->spineSkinSelector);
    ui->spineAnimationSelector->clear();
    ui->spineSkinSelector->clear();
    for (const std::string& name : animations)
        ui->spineAnimationSelector->addItem(QString::fromStdString(name));
    for (const std::string& name : skins)
        ui->spineSkinSelector->addItem(QString::fromStdString(name));
}

// A cancelled dialog, a refused discard or a failed load returns early, so the commands object is
// told and the playback applied only after a successful load.
void SpineTab::on_openSpineFileButton_clicked()
{
    const QString file = prompts->openFile(window(), "Open Spine File", "Spine JSON (*.json)");
    if (file.isNull())
        return;
    // The skeleton's page brings its own image set in place of the loaded ones.
    if (!commands->ConfirmDiscardUnsaved())
        return;
    if (!core->LoadSpineFile(file.toUtf8().toStdString()))
        return;
    commands->SetsLoaded();
    ApplyPlaybackControls();
}

void SpineTab::ApplyPlaybackControls()
{
    // Called directly, because controls that have not moved send no signal.
    on_spineAnimationSpeedSlider_valueChanged(ui->spineAnimationSpeedSlider->value());
    on_spineAnimationBackwardsCheck_toggled(ui->spineAnimationBackwardsCheck->isChecked());
}

void SpineTab::on_clearSpineFileButton_clicked()
{
    core->ClearSpineObject();
}

void SpineTab::on_spineAnimationSelector_activated(int index)
{
    // An index outside the list gives a null text, and nothing is sent.
    const QString name = ui->spineAnimationSelector->itemText(index);
    if (!name.isNull())
        core->PlaySpineAnimation(name.toUtf8().toStdString());
}

void SpineTab::on_spineSkinSelector_activated(int index)
{
    const QString name = ui->spineSkinSelector->itemText(index);
    if (!name.isNull())
        core->SwitchToSpineSkin(name.toUtf8().toStdString());
}

void SpineTab::on_spineAnimationSpeedSlider_valueChanged(int value)
{
    core->SetSpinePlaybackSpeed(PlaybackSpeed(value));
}

void SpineTab::on_spineAnimationBackwardsCheck_toggled(bool checked)
{
    core->SetSpinePlayingBackwards(checked);
}

void SpineTab::on_spineMixDurationPicker_valueChanged(double seconds)
{
    core->SetSpineMixDuration(static_cast<float>(seconds));
}
