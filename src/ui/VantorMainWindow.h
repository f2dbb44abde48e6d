#pragma once

#include "ImageType.h"
#include "WindowPrompts.h"

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QStringList>

#include <map>

class CLIParamsHelper;
class HelpWindow;
class LogWindow;
class MapCommands;
class QLabel;
class QMenu;
class VantorCore;
namespace Ui
{
class VantorMainWindow;
}

// The main window: owns the core, composes the tab pages over the one form, shows
// every slot in preview boxes and takes drops and the preview boxes' menu.
class VantorMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // An empty `files` opens the example set.
    explicit VantorMainWindow(QWidget* parent = nullptr, const QStringList& files = {},
                              WindowPrompts prompts = WindowPrompts::Interactive());
    ~VantorMainWindow() override;

    static constexpr int NoSlot = 22;

    VantorCore* Core() const { return core; }
    Ui::VantorMainWindow* Form() const { return ui; }
    WindowPrompts& Prompts() { return prompts; }
    MapCommands* Commands() const { return commands; }
    const std::map<ImageType, QList<QLabel*>>& PreviewBoxes() const { return previewBoxes; }
    HelpWindow* Help() const { return helpWindow; }
    LogWindow* Log() const { return logWindow; }
    CLIParamsHelper* ParamsHelper() const { return paramsHelper; }

    void InitialisePreviewBoxPointers();
    int GetImageTypeFromWidget(QWidget* widget) const;
    // The same as a drop of `files` onto `target` (null: not onto a preview box).
    void DropFiles(const QStringList& files, QWidget* target);
    // The right-click menu for `target`, as if opened at `globalPos`.
    void OpenContextMenu(QWidget* target, const QPoint& globalPos);
    // Loads the sets of `files` after asking about unsaved maps; false when nothing changed.
    bool OpenImageSets(const QStringList& files);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BindPages();
    void InstallCallbacks();
    void CreateSecondaryWindows();
    void LoadArrowPictures(const QString& resourceFolder);
    void SetArrowLabels();
    void FitTabsToTheirPages();
    void UpdatePreviewOfType(ImageType type);
    void UpdateAllPreviews();

    VantorCore* core = nullptr;
    std::map<ImageType, QList<QLabel*>> previewBoxes;
    QMenu* imageContextMenu = nullptr;
    Ui::VantorMainWindow* ui = nullptr;
    HelpWindow* helpWindow = nullptr;
    LogWindow* logWindow = nullptr;
    CLIParamsHelper* paramsHelper = nullptr;
    QImage downLeftArrowImage;
    QImage rightArrowImage;
    QImage longRightArrowImage;
    QImage upArrowImage;

    WindowPrompts prompts;
    MapCommands* commands = nullptr;
};
