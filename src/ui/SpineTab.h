#pragma once

#include <QWidget>

#include <string>
#include <vector>

class MapCommands;
class VantorCore;
struct WindowPrompts;
namespace Ui
{
class VantorMainWindow;
}

// The Spine tab: opening and clearing a skeleton, its animation and skin, how fast and
// which way it plays, and how long a change of animation takes to cross over.
class SpineTab : public QWidget
{
    Q_OBJECT
public:
    explicit SpineTab(QWidget* parent = nullptr);

    // Once the form is set up; connects the tab's handlers.
    void Bind(Ui::VantorMainWindow* form, VantorCore* core, MapCommands* commands,
              WindowPrompts* prompts);

    // Times normal speed for a position of the speed slider: still at 0, normal in the
    // middle (50), ten times at 100; slower linearly below the middle, faster by equal
    // ratios above it.
    static float PlaybackSpeed(int sliderValue);
    static constexpr int normalSpeedValue = 50;

    // The core's new choices; not a user's choice of one.
    void ShowSkeletonChoices(const std::vector<std::string>& animations,
                             const std::vector<std::string>& skins);

private slots:
    void on_openSpineFileButton_clicked();
    void on_clearSpineFileButton_clicked();
    void on_spineAnimationSelector_activated(int index);
    void on_spineSkinSelector_activated(int index);
    void on_spineAnimationSpeedSlider_valueChanged(int value);
    void on_spineAnimationBackwardsCheck_toggled(bool checked);
    void on_spineMixDurationPicker_valueChanged(double seconds);

private:
    // A new skeleton plays as the speed slider and the direction box say.
    void ApplyPlaybackControls();

    Ui::VantorMainWindow* ui = nullptr;
    VantorCore* core = nullptr;
    MapCommands* commands = nullptr;
    WindowPrompts* prompts = nullptr;
};
