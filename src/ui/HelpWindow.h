#pragma once

#include <QMainWindow>

#include <memory>
#include <string>

namespace Ui
{
class HelpWindow;
}

// The local HTML manual, scrolled to the section of the "?" that was pressed.
class HelpWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);
    ~HelpWindow() override;

    // Loads the file again (so an edited manual shows) and scrolls to the anchor;
    // a missing file leaves the view empty.
    void SetHelpTarget(const std::string& file, const std::string& anchor);
    // Shows the window and opens the manual of that resource folder at the anchor.
    void ShowManualAt(const std::string& resourcePath, const std::string& anchor);
    const std::string& Anchor() const { return anchor; }

private:
    std::string anchor;
    std::unique_ptr<Ui::HelpWindow> ui;
};
