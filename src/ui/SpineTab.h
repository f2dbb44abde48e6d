#pragma once

#include <QWidget>

#include <string>
#include <vector>

namespace Ui
{
class VantorMainWindow;
}

// The Spine tab: the animation and skin choices of the loaded skeleton.
class SpineTab : public QWidget
{
    Q_OBJECT
public:
    explicit SpineTab(QWidget* parent = nullptr);

    // Once the form is set up; connects the tab's handlers.
    void Bind(Ui::VantorMainWindow* form);

    // The core's new choices; not a user's choice of one.
    void ShowSkeletonChoices(const std::vector<std::string>& animations,
                             const std::vector<std::string>& skins);

private:
    Ui::VantorMainWindow* ui = nullptr;
};
