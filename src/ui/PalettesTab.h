#pragma once

#include <QWidget>

class MapCommands;
class VantorCore;
namespace Ui
{
class VantorMainWindow;
}

// The Palettes tab: palette and index maps and the palette shader.
class PalettesTab : public QWidget
{
    Q_OBJECT
public:
    explicit PalettesTab(QWidget* parent = nullptr);

    // Once the form is set up; connects the tab's handlers.
    void Bind(Ui::VantorMainWindow* form, VantorCore* core, MapCommands* commands);

signals:
    // A parameter the helper window shows may have changed.
    void ParametersChanged();

private slots:
    void on_paletteHeightPicker_valueChanged(int value);
    void on_sampleLightingCheck_toggled(bool checked);
    void on_generatePaletteButton_clicked();
    void on_generateIndexButton_clicked();
    void on_savePaletteButton_clicked();
    void on_saveIndexButton_clicked();
    void on_paletteCLIParams_clicked();
    void on_enablePaletteShaderButton_clicked();

private:
    Ui::VantorMainWindow* ui = nullptr;
    VantorCore* core = nullptr;
    MapCommands* commands = nullptr;
};
