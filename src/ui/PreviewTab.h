#pragma once

#include "Colour.h"
#include "LightSettings.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QDoubleSpinBox;
class QPushButton;
class VantorCore;
struct WindowPrompts;
namespace Ui
{
class VantorMainWindow;
}

// The Preview tab: the lighting, which the user can save as the default, and the shader
// and geometry of the preview. The lighting record is the preview's own; the tab edits
// it through the core and shows it.
class PreviewTab : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewTab(QWidget* parent = nullptr);

    // Once the form is set up; connects the tab's handlers.
    void Bind(Ui::VantorMainWindow* form, VantorCore* core, WindowPrompts* prompts);

    // Restores the saved lighting (or, with `factoryDefaults`, the defaults) into the
    // preview and the tab. Values beyond a control's range become the nearest it shows.
    void InitialiseLightingSettings(bool factoryDefaults);
    const LightSettings& Lighting() const;
    // The light the light controls show and change.
    const Light& SelectedLight() const;
    // The selected light's values into the light controls.
    void ShowSelectedLight();
    // Where "Save lighting" writes and "Load saved lighting" reads.
    // "Save lighting" writes `path`; the lighting is read from it, or from `installed`
    // while the user has saved none.
    const QString& LightSettingsPath() const { return lightSettingsPath; }
    void SetLightSettingsPath(const QString& path, const QString& installed = QString())
    {
        lightSettingsPath = path;
        installedLightSettingsPath = installed;
    }

private slots:
    // Light settings
    void on_backgroundColourButton_clicked();
    void on_directionalLightColourButton_clicked();
    void on_upperAmbientColourButton_clicked();
    void on_lowerAmbientColourButton_clicked();
    void on_lockAmbientLightingCheck_toggled(bool checked);
    void on_directionalLightIntensityPicker_valueChanged(double value);
    void on_upperAmbientIntensityPicker_valueChanged(double value);
    void on_lowerAmbientIntensityPicker_valueChanged(double value);
    void on_animationStyleChooser_activated(int index);
    void on_wrapAroundLightingSlider_valueChanged(int value);
    void on_attenutationStrengthSlider_valueChanged(int value);
    void on_lightZPosSlider_valueChanged(int value);
    void on_showLightCheck_toggled(bool checked);
    void on_useDirectionalLightCheck_toggled(bool checked);
    void on_resetToDefaultLightingButton_clicked();
    void on_saveAsDefaultLightingButton_clicked();
    void on_returnFactoryDefaultsButton_clicked();

    // Shader and geometry settings
    void on_ambientOcclusinoIntensitySlider_valueChanged(int value);
    void on_depthMultiplySlider_valueChanged(int value);
    void on_specMultiplierSlider_valueChanged(int value);
    void on_shadowsCheck_toggled(bool checked);
    void on_glossFromSpecAlphaCheck_toggled(bool checked);
    void on_celShadingCheck_toggled(bool checked);
    void on_celShadingLevelsPicker_valueChanged(int value);
    void on_textureFilteringCheckBox_toggled(bool checked);
    void on_shaderChooser_activated(int index);
    void on_reloadShadersButton_clicked();
    void on_rotationSlider_valueChanged(int value);
    void on_recentreRotationButton_clicked();
    void on_billboardRadioButton_clicked();
    void on_meshRadioButton_clicked();
    void on_tiledRadioButton_clicked();

private:
    // The colour chosen for `button` (then shown on it); invalid when cancelled.
    QColor ChooseColour(QPushButton* button, const Colour& current);
    void ChooseLightColour(QPushButton* button, const Colour& current,
                           const QDoubleSpinBox* intensity,
                           void (VantorCore::*send)(const Colour&, float));
    void ClampToControls(LightSettings& s) const;
    // The view framed on the sprite again when the tiles, framed whole, are left.
    void LeaveTiles();
    void SetLowerAmbientEnabled(bool enabled);
    void ShowLightPositionLabels();
    void LogLine(const QString& text);

    Ui::VantorMainWindow* ui = nullptr;
    VantorCore* core = nullptr;
    WindowPrompts* prompts = nullptr;
    QString lightSettingsPath;
    QString installedLightSettingsPath;
};
