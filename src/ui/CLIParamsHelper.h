#pragma once

#include <QMainWindow>

#include <memory>
#include <string>

class VantorCore;

namespace Ui
{
class cliparamshelper;
}

// Shows the batch tool's arguments for the current parameters and composes the command
// line that writes the ticked maps of the current set.
class CLIParamsHelper : public QMainWindow
{
    Q_OBJECT

public:
    explicit CLIParamsHelper(QWidget* parent = nullptr);
    ~CLIParamsHelper() override;

    void SetCore(VantorCore* core) { this->core = core; }
    // Marks the helper as shown, shows it and fills it.
    void Open();
    bool WasShown() const { return shown; }

    // The parameter boxes from the core.
    void Refresh();
    // Everything, once the helper has been shown; until then nothing.
    void RefreshSaveParams();

private slots:
    void on_saveNormalCheck_clicked();
    void on_saveDepthCheck_clicked();
    void on_saveNormalDepthCheck_clicked();
    void on_saveNormalOpacityCheck_clicked();
    void on_saveAoCheck_clicked();
    void on_savePaletteCheck_clicked();
    void on_saveIndexCheck_clicked();
    void on_saveAnisotropyCheck_clicked();
    void on_saveSpecularCheck_clicked();

private:
    std::string SaveFlags() const;
    std::string FinalCommand(const std::string& saveFlags) const;

    std::unique_ptr<Ui::cliparamshelper> form;
    VantorCore* core = nullptr;
    bool shown = false;
};
