/*
 * Connects the set list, the sheet-frame controls, the playback timer and the export presets to
 * the core and the map commands. Bind must come first: it stores the pointers, connects the slots,
 * loads the presets and shows the current set's frames. Where code refills the set list, the sheet
 * controls or the preset chooser, signals are blocked so that the refill is not taken for a user's
 * choice. Choosing a set, a new frame layout or a preset goes to the core and then emits
 * ParametersChanged. Playback keeps its position in playingFrame, which a new layout resets.
 */
#include "ImagesTab.h"

#include "MapCommands.h"
#include "PresetLibrary.h"
#include "VantorCore.h"
#include "WindowPrompts.h"
#include "ui_VantorMainWindow.h"

#include <QSignalBlocker>

ImagesTab::ImagesTab(QWidget* parent) : QWidget(parent) {}

// Defined here because PresetLibrary is incomplete in the header, and the unique_ptr needs the
// full type to delete it.
ImagesTab::~ImagesTab() = default;

void ImagesTab::Bind(Ui::VantorMainWindow* form, VantorCore* core, MapCommands* commands,
                     WindowPrompts* prompts)
{
    ui = form;
    this->core = core;
    this->commands = commands;
    this->prompts = prompts;
    QMetaObject::connectSlotsByName(this);
    // A starting value; ticking the animate box starts the timer with the picker's interval
    // instead.
    frameTimer.setInterval(100);
    connect(&frameTimer, &QTimer::timeout, this, &ImagesTab::AdvanceFrame);
    connect(&saveButtonTimer, &QTimer::timeout, this, &ImagesTab::ReenableSaveButton);
    LoadPresets();
    ShowCurrentSet();
}

void ImagesTab::ShowSetNames(const std::vector<std::string>& names)
{
    const QSignalBlocker blocker(ui->imageSetList);
    ui->imageSetList->clear();
    for (const std::string& name : names)
        ui->imageSetList->addItem(QString::fromStdString(name));
}

void ImagesTab::on_loadImageSetButton_clicked()
{
    const QStringList files = prompts->openFiles(window(), "Open Images", commands->OpenFolder(),
                                                 MapCommands::imageFilter);
    if (files.isEmpty() || !commands->OpenImageSets(files))
        return;
    ui->imageSetList->setCurrentRow(0);
    // Setting the row from code does not emit clicked, so the core has to be told separately.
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
    {
        frameTimer.start(ui->millisPerFramePicker->value());
    }
    else
    {
        frameTimer.stop();
        StopFramePlayback();
    }
}

void ImagesTab::on_framesPerSecondPicker_valueChanged(int fps)
{
    // The two pickers set each other with whole-number division. 30 fps gives 33 ms, which gives
    // 30 fps again, and the exchange ends there because setting an unchanged value emits nothing.
    ui->millisPerFramePicker->setValue(1000 / fps);
}

void ImagesTab::on_millisPerFramePicker_valueChanged(int ms)
{
    ui->framesPerSecondPicker->setValue(1000 / ms);
    // The picker is read again because the line above may have changed it: 60 ms gives 16 fps,
    // whose handler sets 62 ms, while the argument still says 60.
    frameTimer.setInterval(ui->millisPerFramePicker->value());
}

void ImagesTab::AdvanceFrame()
{
    // A sprite sheet plays its frames; sets play one after another.
    const std::vector<FrameRect> frames = core->PlayableFrames();
    if (!frames.empty())
    {
        // Starting from -1, the first tick shows frame 0; four frames then run 0, 1, 2, 3, 0. The
        // remainder also brings the position back into range if there are fewer frames than
        // before.
        playingFrame = (playingFrame + 1) % static_cast<int>(frames.size());
        core->ShowFrame(&frames[static_cast<std::size_t>(playingFrame)]);
        return;
    }
    StopFramePlayback();
    const int count = ui->imageSetList->count();
    const int row = ui->imageSetList->currentRow();
    // After the last row playback returns to the first: with three sets, row 2 is followed by row
    // 0.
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
        // A failed save leaves the button enabled and its text unchanged, so the save can be tried
        // again at once.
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
    // The timer repeats by default, so it is stopped here after its first timeout.
    saveButtonTimer.stop();
}

// ------------------------------------------------------------------ sprite sheets

void ImagesTab::StopFramePlayback()
{
    // The timer is left alone: if it is running, its next tick begins at frame 0 of whatever
    // layout is then set.
    playingFrame = -1;
    core->ShowFrame(nullptr);
}

void ImagesTab::ShowCurrentSet()
{
    const FrameLayout layout = core->GetCurrentFrames();
    {
        // Without the blockers each setter would run ApplyFrames while the other controls still
        // held the previous set's values, and that mixture would be written into the current set.
        const QSignalBlocker a(ui->sheetFramesChooser), b(ui->sheetColumnsPicker),
            c(ui->sheetRowsPicker);
        // The chooser's entries must keep the order of FrameLayout::Kind, since index and kind are
        // cast into each other here and in ApplyFrames.
        ui->sheetFramesChooser->setCurrentIndex(static_cast<int>(layout.kind));
        if (layout.kind == FrameLayout::Kind::Grid)
        {
            ui->sheetColumnsPicker->setValue(layout.columns);
            ui->sheetRowsPicker->setValue(layout.rows);
        }
    }
    ShowFramesSummary();
}

void ImagesTab::ApplyFrames()
{
    FrameLayout layout;
    layout.kind = static_cast<FrameLayout::Kind>(ui->sheetFramesChooser->currentIndex());
    // For the other kinds the pickers are ignored and columns and rows keep their defaults, so
    // leftover picker values do not make a layout look changed.
    if (layout.kind == FrameLayout::Kind::Grid)
    {
        layout.columns = ui->sheetColumnsPicker->value();
        layout.rows = ui->sheetRowsPicker->value();
    }
    // An unchanged layout ends here, so playback goes on and no maps are updated for nothing.
    if (layout == core->GetCurrentFrames())
        return;
    StopFramePlayback();
    core->SetCurrentFrames(layout);
    ShowFramesSummary();
    // Frames change every map made from the picture: live maps follow.
    commands->ParameterChanged(ImageType::Normal);
    emit ParametersChanged();
}

void ImagesTab::ShowFramesSummary()
{
    // Index 1 must stand for the grid kind, and index 2, tested below, for frames found by their
    // gutters.
    const bool grid = ui->sheetFramesChooser->currentIndex() == 1;
    ui->sheetColumnsPicker->setEnabled(grid);
    ui->sheetRowsPicker->setEnabled(grid);
    std::string problem;
    // When no frames come back, the reason in problem becomes the summary. A single frame leaves
    // the summary blank unless the gutter search was chosen.
    const std::vector<FrameRect> frames = core->CurrentFrameRects(&problem);
    QString text;
    if (frames.empty())
        text = QString::fromStdString(problem);
    else if (frames.size() > 1 && grid)
        text = QString("%1 frames of %2 x %3 pixels")
                   .arg(frames.size())
                   .arg(frames[0].width)
                   .arg(frames[0].height);
    else if (frames.size() > 1)
        text = QString("%1 frames found").arg(frames.size());
    else if (ui->sheetFramesChooser->currentIndex() == 2)
        text = "No empty gutters found: the set is one frame.";
    ui->sheetFramesSummary->setText(text);
}

void ImagesTab::on_sheetFramesChooser_currentIndexChanged(int)
{
    ApplyFrames();
}

void ImagesTab::on_sheetColumnsPicker_valueChanged(int)
{
    ApplyFrames();
}

void ImagesTab::on_sheetRowsPicker_valueChanged(int)
{
    ApplyFrames();
}

// ------------------------------------------------------------------ export presets

void ImagesTab::LoadPresets()
{
    presets = std::make_unique<PresetLibrary>(PresetLibrary::Folders(core->GetResourcePath()));
    {
        const QSignalBlocker blocker(ui->exportPresetChooser);
        ui->exportPresetChooser->clear();
        // Items are added in the library's order, so a chooser index is also an index into
        // Presets().
        for (const ExportPreset& preset : presets->Presets())
            ui->exportPresetChooser->addItem(QString::fromStdString(preset.name));
        ui->exportPresetChooser->setToolTip(
            "How saved maps are named and encoded for an engine. Presets are text files in "
            "the resource folder's \"presets\" and in " +
            QString::fromStdString(PresetLibrary::UserFolder()) +
            " (see the manual's \"Export presets\").");
    }
    for (const std::string& problem : presets->Problems())
        commands->LogLine("Export preset left out: " + QString::fromStdString(problem));
    // The refill was blocked, so the handler is called by hand to give the core its preset and
    // fill the summary.
    on_exportPresetChooser_currentIndexChanged(ui->exportPresetChooser->currentIndex());
}

QString ImagesTab::ChosenPreset() const
{
    return ui->exportPresetChooser->currentText();
}

void ImagesTab::ChoosePreset(const QString& name)
{
    const int index = ui->exportPresetChooser->findText(name);
    if (index >= 0)
        ui->exportPresetChooser->setCurrentIndex(index);
}

void ImagesTab::RestorePreset(const QString& name)
{
    if (name.isEmpty() || ui->exportPresetChooser->findText(name) >= 0)
    {
        ChoosePreset(name);
        return;
    }
    // Kept so that PresetToRemember returns this name instead of the substitute shown in the
    // chooser.
    missingPreset = name;
    commands->Note("The export preset \"" + name +
                   "\" chosen last time is not among the presets (its file was moved, deleted "
                   "or could not be read): maps are saved as \"" +
                   ChosenPreset() + "\" has them until another is chosen.");
}

QString ImagesTab::PresetToRemember() const
{
    return missingPreset.isEmpty() ? ChosenPreset() : missingPreset;
}

void ImagesTab::on_exportPresetChooser_activated(int)
{
    // This signal comes from a user's pick, not from setCurrentIndex, so a preset restored by code
    // does not clear the missing name.
    missingPreset.clear();
}

void ImagesTab::on_exportPresetChooser_currentIndexChanged(int index)
{
    // The index is -1 when the chooser is empty, and presets is null until LoadPresets has run.
    if (!presets || index < 0 || index >= static_cast<int>(presets->Presets().size()))
        return;
    const ExportPreset& preset = presets->Presets()[static_cast<std::size_t>(index)];
    core->SetExportPreset(preset);
    ui->exportPresetSummary->setText(PresetSummary(preset));
    ui->savePackedCheck->setEnabled(!preset.packed.empty() || preset.godotResource);
    emit ParametersChanged();
}

// Joins the parts with semicolons, with the details of the normals inside the first part. Suffix
// "_n", flat transparency and 16-bit depth give "Normals as _n, flat where the sprite is
// transparent; 16-bit depth."
QString ImagesTab::PresetSummary(const ExportPreset& preset)
{
    if (preset.IsDefault())
        return "Each map as made, under its usual suffix.";
    QStringList parts;
    const std::string& normal = preset.SuffixOf(ImageType::Normal);
    QString normals =
        normal.empty() ? QString("No normal map") : "Normals as " + QString::fromStdString(normal);
    if (preset.green != GreenConvention::AsGenerated)
        normals += QString(", ") + GreenConventionLabel(preset.green);
    if (preset.transparency == NormalTransparency::Flat)
        normals += ", flat where the sprite is transparent";
    else if (preset.transparency == NormalTransparency::Transparent)
        normals += ", transparent where the sprite is";
    parts << normals;
    if (preset.depthBits == 16)
        parts << "16-bit depth";
    QStringList packed;
    for (const PackedMap& map : preset.packed)
        packed << QString::fromStdString(map.suffix);
    if (!packed.isEmpty())
        parts << "packed " + packed.join(", ");
    if (preset.godotResource)
        parts << "a Godot CanvasTexture (.tres)";
    if (preset.namesFromDiffuse)
        parts << "named after the diffuse file";
    return parts.join("; ") + ".";
}
