#pragma once

#include <QWidget>

namespace Ui
{
class VantorMainWindow;
}

// The Depth editing tab: its groups follow the "Edit depth" check box.
class DepthEditingTab : public QWidget
{
    Q_OBJECT
public:
    explicit DepthEditingTab(QWidget* parent = nullptr);

    // Once the form is set up; connects the tab's handlers.
    void Bind(Ui::VantorMainWindow* form);
};
