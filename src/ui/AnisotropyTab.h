#pragma once

#include <QWidget>

class MapCommands;
class VantorCore;
namespace Ui
{
class VantorMainWindow;
}

// The Anisotropy tab: the anisotropy map from a flow map and the anisotropic shader.
class AnisotropyTab : public QWidget
{
    Q_OBJECT
public:
    explicit AnisotropyTab(QWidget* parent = nullptr);

    // Once the form is set up; connects the tab's handlers.
    void Bind(Ui::VantorMainWindow* form, VantorCore* core, MapCommands* commands);

signals:
    // A parameter the helper window shows may have changed.
    void ParametersChanged();

private slots:
    void on_anisotropyExpansionsPicker_valueChanged(int value);
    void on_anisotropyFormatChooser_currentIndexChanged(int index);
    void on_generateAnisotropyButton_clicked();
    void on_saveAnisotropyButton_clicked();
    void on_anisotropyCLIParams_clicked();
    void on_enableAnisotropicShaderBUtton_clicked();

private:
    Ui::VantorMainWindow* ui = nullptr;
    VantorCore* core = nullptr;
    MapCommands* commands = nullptr;
};
