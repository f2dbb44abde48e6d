#pragma once

#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

class MapCommands;
class QModelIndex;
class VantorCore;
struct WindowPrompts;
namespace Ui
{
class VantorMainWindow;
}

// The Images tab: loading sets, the list of loaded sets, stepping through them as
// frames and saving the output set.
class ImagesTab : public QWidget
{
    Q_OBJECT
public:
    explicit ImagesTab(QWidget* parent = nullptr);

    // Once the form is set up; connects the tab's handlers.
    void Bind(Ui::VantorMainWindow* form, VantorCore* core, MapCommands* commands,
              WindowPrompts* prompts);

    // The core's new list of sets; not a user's choice of one.
    void ShowSetNames(const std::vector<std::string>& names);
    const QTimer& FrameTimer() const { return frameTimer; }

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

private:
    Ui::VantorMainWindow* ui = nullptr;
    VantorCore* core = nullptr;
    MapCommands* commands = nullptr;
    WindowPrompts* prompts = nullptr;
    QTimer frameTimer;
    QTimer saveButtonTimer;
};
