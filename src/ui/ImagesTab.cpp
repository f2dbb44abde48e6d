/*
 * Handles the image set list, its playback as an animation and the saving of all outputs. Choosing
 * a set by loading or clicking selects it in the core and emits ParametersChanged, while playback
 * only selects. Two timers drive the rest: one steps through the list, the other gives the save
 * button its normal look back.
 */
#include "ImagesTab.h"

#include "MapCommands.h"
#include "VantorCore.h"
#include "WindowPrompts.h"
#include "ui_VantorMainWindow.h"

#include <QSignalBlocker>

ImagesTab::ImagesTab(QWidget* parent) : QWidget(parent) {}

void ImagesTab::Bind(Ui::VantorMainWindow* form, VantorCore* core, MapCommands* commands,
                     WindowPrompts* prompts)
{
    ui = form;
    this->core = core;
    this->commands = commands;
    this->prompts = prompts;
    QMetaObject::connectSlotsByName(this);
    frameTimer.setInterval(100);
    connect(&frameTimer, &QTimer::timeout, this, &ImagesTab::AdvanceFrame);
    connect(&saveButtonTimer, &QTimer::timeout, this, &ImagesTab::ReenableSaveButton);
}

void ImagesTab::ShowSetNames(const std::vector<std::string>& names)
{
    // Keeps the refill from being reported as changes of the current row.
    const QSignalBlocker blocker(ui->imageSetList);
    ui->imageSetList->clear();
    for (const std::string& name : names)
        ui->imageSetList->addItem(QString::fromStdString(name));
}

void ImagesTab::on_loadImageSetButton_clicked()
{
    const QStringList files = prompts->openFiles(window(), "Open Images", commands->OpenFolder(),
                                                 MapCommands::imageFilter);
    // A cancelled dialog or a failed load leaves the selection alone.
    if (files.isEmpty() || !commands->OpenImageSets(files))
        return;
    // Setting the row in code does not emit clicked, so the core is told separately.
    ui->imageSetList->setCurrentRow(0);
    core->SelectImageSet(0);
    emit ParametersChanged();
}

void ImagesTab::on_imageSetList_clicked(const QModelIndex& index)
{
    core->SelectImageSet(index.row());
    emit ParametersChanged();
}

// ------------------------------------------------------------------ frame animation

void ImagesTab::on_imageSetAnimateCheckbox_toggled(bool checked)
{
    if (checked)
        frameTimer.start(ui->millisPerFramePicker->value());
    else
        frameTimer.stop();
}

void ImagesTab::on_framesPerSecondPicker_valueChanged(int fps)
{
    // The two pickers update each other until a value no longer changes. 60 fps gives 16 ms, which
    // sets this picker to 62, and 1000 / 62 is 16 again, so it stops. Both are divisors and must
    // stay above 0.
    ui->millisPerFramePicker->setValue(1000 / fps);
}

void ImagesTab::on_millisPerFramePicker_valueChanged(int ms)
{
    ui->framesPerSecondPicker->setValue(1000 / ms);
    // Reads the picker instead of ms, because the line above may have changed it: 60 ms gives 16
    // fps, which sets 62 ms.
    frameTimer.setInterval(ui->millisPerFramePicker->value());
}

void ImagesTab::AdvanceFrame()
{
    const int count = ui->imageSetList->count();
    const int row = ui->imageSetList->currentRow();
    // Wraps from the last row to the first.
    ui->imageSetList->setCurrentRow(row == count - 1 ? 0 : row + 1);
    core->SelectImageSet(ui->imageSetList->currentRow());
}

// ------------------------------------------------------------------ output set

void ImagesTab::on_saveOutputSetButton_clicked()
{
    if (!prompts->yesNo("This will save all the outputs that you've generated, with their default "
                        "names. It will overwrite existing files with the same if there are any. "
                        "Are you sure this is what you want?",
                        "Save image set output?"))
        return;
    QStringList failed;
    if (!commands->SaveOutputs(ui->saveAllOutputSetsCheck->isChecked(), &failed))
    {
        // Returning here leaves the button enabled for another try.
        prompts->message("These files could not be written:\n" + failed.join("\n"),
                         "Output set not saved");
        return;
    }
    ui->saveOutputSetButton->setText("Saved!");
    ui->saveOutputSetButton->setEnabled(false);
    saveButtonTimer.start(2000);
}

void ImagesTab::ReenableSaveButton()
{
    ui->saveOutputSetButton->setText("Save output set");
    ui->saveOutputSetButton->setEnabled(true);
    // A QTimer repeats by default, so it is stopped after its first shot.
    saveButtonTimer.stop();
}
