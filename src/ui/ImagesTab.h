#pragma once

#include "SheetFrames.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class MapCommands;
class PresetLibrary;
struct ExportPreset;
class QModelIndex;
class VantorCore;
struct WindowPrompts;
namespace Ui
{
class VantorMainWindow;
}

// The Images tab: loading sets, the list of loaded sets, the current set's sprite-sheet
// frames, stepping through sets or frames, and saving the output set under a preset.
class ImagesTab : public QWidget
{
    Q_OBJECT
public:
    explicit ImagesTab(QWidget* parent = nullptr);
    ~ImagesTab() override;

    // Once the form is set up; connects the tab's handlers.
    void Bind(Ui::VantorMainWindow* form, VantorCore* core, MapCommands* commands,
              WindowPrompts* prompts);

    // The core's new list of sets; not a user's choice of one.
    void ShowSetNames(const std::vector<std::string>& names);
    const QTimer& FrameTimer() const { return frameTimer; }
    // The current set changed: its frames are shown.
    void ShowCurrentSet();
    // The export preset chosen, by name; choosing an unknown name keeps the choice.
    QString ChosenPreset() const;
    void ChoosePreset(const QString& name);
    // The preset saved at the last close. One that is gone (its file moved, deleted or
    // unreadable) is named in a note with the preset used instead, and stays the one to
    // remember until the artist chooses another, so it comes back with its file.
    void RestorePreset(const QString& name);
    QString PresetToRemember() const;
    // What a preset writes, in a line.
    static QString PresetSummary(const ExportPreset& preset);

signals:
    // A parameter the helper window shows may have changed.
    void ParametersChanged();

public slots:
    void AdvanceFrame();
    void ReenableSaveButton();

private slots:
    void on_loadImageSetButton_clicked();
    void on_imageSetList_clicked(const QModelIndex& index);
    void on_imageSetAnimateCheckbox_toggled(bool checked);
    void on_framesPerSecondPicker_valueChanged(int fps);
    void on_millisPerFramePicker_valueChanged(int ms);
    void on_saveOutputSetButton_clicked();
    void on_exportPresetChooser_currentIndexChanged(int index);
    void on_exportPresetChooser_activated(int index);
    void on_sheetFramesChooser_currentIndexChanged(int index);
    void on_sheetColumnsPicker_valueChanged(int columns);
    void on_sheetRowsPicker_valueChanged(int rows);

private:
    void LoadPresets();
    // The sheet controls' choice into the current set.
    void ApplyFrames();
    void ShowFramesSummary();
    // Back to the whole sheet in the preview.
    void StopFramePlayback();

    Ui::VantorMainWindow* ui = nullptr;
    VantorCore* core = nullptr;
    MapCommands* commands = nullptr;
    WindowPrompts* prompts = nullptr;
    QTimer frameTimer;
    QTimer saveButtonTimer;
    QString missingPreset;
    std::unique_ptr<PresetLibrary> presets;
    // The sheet frame the preview shows while frames play; -1 when none.
    int playingFrame = -1;
};
