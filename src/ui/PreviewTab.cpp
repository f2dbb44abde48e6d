#include "PreviewTab.h"

#include "LightingPreview.h"
#include "QtVN.h"
#include "VantorCore.h"
#include "WindowPrompts.h"
#include "ui_VantorMainWindow.h"

#include <QMainWindow>
#include <QSignalBlocker>
#include <QStatusBar>

#include <algorithm>
#include <iterator>

PreviewTab::PreviewTab(QWidget* parent) : QWidget(parent) {}

void PreviewTab::Bind(Ui::VantorMainWindow* form, VantorCore* core, WindowPrompts* prompts)
{
    ui = form;
    this->core = core;
    this->prompts = prompts;
    QMetaObject::connectSlotsByName(this);
    ui->animationStyleChooser->addItems(
        {"None (follow cursor)", "Vertical orbit", "Horizontal orbit"});
    ui->shaderChooser->addItems({"Standard Phong", "Cel/palette shader", "Phong/Ward anisotropic"});
}

void PreviewTab::LogLine(const QString& text)
{
    core->log.AppendText(text.toStdString());
}

// ------------------------------------------------------------------ lighting

namespace
{
void ShowSwatch(QPushButton* button, const QColor& colour)
{
    button->setStyleSheet(QString("background-color: %1").arg(colour.name()));
}

float Multiplier(const QDoubleSpinBox* picker)
{
    return static_cast<float>(picker->value());
}
} // namespace

void PreviewTab::InitialiseLightingSettings(bool factoryDefaults)
{
    lightSettings = LightSettings();
    if (!factoryDefaults)
        lightSettings.ReadFromFile(lightSettingsPath.toStdString());
    LightSettings& s = lightSettings;

    // A picker that changes runs its own slot, which stores the value it shows.
    ui->directionalLightIntensityPicker->setValue(s.directLightIntensity);
    ui->upperAmbientIntensityPicker->setValue(s.upperAmbientIntensity);
    ui->lowerAmbientIntensityPicker->setValue(s.lowerAmbientIntensity);

    ShowSwatch(ui->backgroundColourButton, QtVN::VNToQt(s.backgroundColour));
    ShowSwatch(ui->directionalLightColourButton, QtVN::VNToQt(s.directLightColour));
    ShowSwatch(ui->upperAmbientColourButton, QtVN::VNToQt(s.upperAmbientColour));
    ShowSwatch(ui->lowerAmbientColourButton, QtVN::VNToQt(s.lowerAmbientColour));

    {
        const QSignalBlocker blocker(ui->lockAmbientLightingCheck);
        ui->lockAmbientLightingCheck->setChecked(s.ambientLock);
    }
    core->SetAmbientColourLock(s.ambientLock);
    SetLowerAmbientEnabled(!s.ambientLock);

    core->SetBackgroundColour(s.backgroundColour);
    core->SetDirectLightColour(s.directLightColour * s.directLightIntensity);
    core->SetUpperAmbientColour(s.upperAmbientColour * s.upperAmbientIntensity);
    core->SetLowerAmbientColour(s.lowerAmbientColour * s.lowerAmbientIntensity);

    LightingPreview* preview = core->GetLightingPreviewPointer();
    preview->lighting.showLight = s.showLight;
    preview->lighting.directionalLight = s.directional;
    {
        const QSignalBlocker showBlocker(ui->showLightCheck);
        const QSignalBlocker directionalBlocker(ui->useDirectionalLightCheck);
        ui->showLightCheck->setChecked(s.showLight);
        ui->useDirectionalLightCheck->setChecked(s.directional);
    }

    // A slider that moves here runs its own slot, which replaces the value by the
    // slider's own: 0.55 becomes 0.5 unless the slider already stood at 5.
    core->SetLightWrapValue(s.wrap);
    ui->wrapAroundLightingSlider->setValue(static_cast<int>(s.wrap * 10));
    core->SetAttenuationStrength(s.attenuation);
    ui->attenutationStrengthSlider->setValue(static_cast<int>(s.attenuation / 0.01f));
}

void PreviewTab::SetLowerAmbientEnabled(bool enabled)
{
    ui->lowerAmbientLightLabel->setEnabled(enabled);
    ui->lowerAmbientColourButton->setEnabled(enabled);
    ui->lowerAmbientIntensityPicker->setEnabled(enabled);
}

void PreviewTab::ChooseColour(QPushButton* button, Colour& stored, const QDoubleSpinBox* intensity,
                              void (VantorCore::*send)(const Colour&))
{
    const QColor chosen = prompts->chooseColour(QtVN::VNToQt(stored), window());
    if (!chosen.isValid())
        return;
    ShowSwatch(button, chosen);
    stored = QtVN::QtToVN(chosen);
    (core->*send)(intensity ? stored * Multiplier(intensity) : stored);
}

void PreviewTab::on_backgroundColourButton_clicked()
{
    ChooseColour(ui->backgroundColourButton, lightSettings.backgroundColour, nullptr,
                 &VantorCore::SetBackgroundColour);
}

void PreviewTab::on_directionalLightColourButton_clicked()
{
    ChooseColour(ui->directionalLightColourButton, lightSettings.directLightColour,
                 ui->directionalLightIntensityPicker, &VantorCore::SetDirectLightColour);
}

void PreviewTab::on_upperAmbientColourButton_clicked()
{
    ChooseColour(ui->upperAmbientColourButton, lightSettings.upperAmbientColour,
                 ui->upperAmbientIntensityPicker, &VantorCore::SetUpperAmbientColour);
}

void PreviewTab::on_lowerAmbientColourButton_clicked()
{
    ChooseColour(ui->lowerAmbientColourButton, lightSettings.lowerAmbientColour,
                 ui->lowerAmbientIntensityPicker, &VantorCore::SetLowerAmbientColour);
}

void PreviewTab::on_lockAmbientLightingCheck_toggled(bool checked)
{
    lightSettings.ambientLock = checked;
    core->SetAmbientColourLock(checked);
    SetLowerAmbientEnabled(!checked);
}

void PreviewTab::on_directionalLightIntensityPicker_valueChanged(double value)
{
    lightSettings.directLightIntensity = static_cast<float>(value);
    core->SetDirectLightColour(lightSettings.directLightColour * static_cast<float>(value));
}

void PreviewTab::on_upperAmbientIntensityPicker_valueChanged(double value)
{
    lightSettings.upperAmbientIntensity = static_cast<float>(value);
    core->SetUpperAmbientColour(lightSettings.upperAmbientColour * static_cast<float>(value));
}

void PreviewTab::on_lowerAmbientIntensityPicker_valueChanged(double value)
{
    lightSettings.lowerAmbientIntensity = static_cast<float>(value);
    core->SetLowerAmbientColour(lightSettings.lowerAmbientColour * static_cast<float>(value));
}

void PreviewTab::on_animationStyleChooser_activated(int index)
{
    struct Style
    {
        AnimationType type;
        const char* position;
        const char* upper;
        const char* lower;
    };
    // In horizontal orbit the same slider sets the light's height.
    static const Style styles[] = {{NoAnimation, "Light Z position", "Background", "Foreground"},
                                   {VerticalOrbit, "Light Z position", "Background", "Foreground"},
                                   {HorizontalOrbit, "Light Y position", "Top", "Bottom"}};
    if (index < 0 || index >= static_cast<int>(std::size(styles)))
        return;
    const Style& style = styles[index];
    core->SetLightAnimation(style.type);
    ui->lightPosLabel->setText(style.position);
    ui->lightPosUpperLabel->setText(style.upper);
    ui->lightPosLowerLabel->setText(style.lower);
}

void PreviewTab::on_wrapAroundLightingSlider_valueChanged(int value)
{
    lightSettings.wrap = static_cast<float>(value) * 0.1f;
    core->SetLightWrapValue(lightSettings.wrap);
}

void PreviewTab::on_attenutationStrengthSlider_valueChanged(int value)
{
    lightSettings.attenuation = static_cast<float>(value) * 0.01f;
    core->SetAttenuationStrength(lightSettings.attenuation);
}

void PreviewTab::on_lightZPosSlider_valueChanged(int value)
{
    // The top of the slider is the background, behind the sprite.
    core->SetLightZPosition(-(static_cast<float>(value) / 50.0f - 1));
}

void PreviewTab::on_showLightCheck_toggled(bool checked)
{
    lightSettings.showLight = checked;
    core->SetLightIconVisibility(checked);
}

void PreviewTab::on_useDirectionalLightCheck_toggled(bool checked)
{
    lightSettings.directional = checked;
    core->GetLightingPreviewPointer()->lighting.directionalLight = checked;
}

void PreviewTab::on_resetToDefaultLightingButton_clicked()
{
    InitialiseLightingSettings(false);
}

void PreviewTab::on_saveAsDefaultLightingButton_clicked()
{
    // The resource folder may be read-only where the program is installed.
    if (!lightSettings.WriteToFile(lightSettingsPath.toStdString()))
        LogLine("Couldn't save the lighting settings to " + lightSettingsPath + ".");
}

void PreviewTab::on_returnFactoryDefaultsButton_clicked()
{
    InitialiseLightingSettings(true);
}

// ------------------------------------------------------------------ shader and geometry

void PreviewTab::on_ambientOcclusinoIntensitySlider_valueChanged(int value)
{
    core->SetAOIntensity(static_cast<float>(value) * 0.1f);
}

void PreviewTab::on_depthMultiplySlider_valueChanged(int value)
{
    core->SetDepthMultiplier(static_cast<float>(value));
}

void PreviewTab::on_specMultiplierSlider_valueChanged(int value)
{
    core->GetLightingPreviewPointer()->lighting.specularMultiplier = static_cast<float>(value) * 0.2f;
}

void PreviewTab::on_shadowsCheck_toggled(bool checked)
{
    core->SetShadowing(checked);
}

void PreviewTab::on_glossFromSpecAlphaCheck_toggled(bool checked)
{
    core->SetGlossFromSpecAlpha(checked);
}

void PreviewTab::on_celShadingCheck_toggled(bool checked)
{
    core->SetCelShading(checked);
}

void PreviewTab::on_celShadingLevelsPicker_valueChanged(int value)
{
    core->SetCelShadingLevel(value);
}

void PreviewTab::on_textureFilteringCheckBox_toggled(bool checked)
{
    core->GetLightingPreviewPointer()->display.textureFiltering = checked;
}

void PreviewTab::on_shaderChooser_activated(int index)
{
    core->SelectShader(static_cast<ShaderEnum>(index));
    // Without a palette the program has no colours to pick and the sprite goes black.
    if (index == CelPalette && !(core->HasNonDefaultImageOfType(ImageType::Palette) &&
                                 core->HasNonDefaultImageOfType(ImageType::Index)))
    {
        const QString text = "The cel/palette shader colours the sprite from its palette and "
                             "index map, and this set has none yet: make them on the Palettes "
                             "tab, until then the sprite shows black.";
        LogLine(text);
        if (auto* main = qobject_cast<QMainWindow*>(window()))
            main->statusBar()->showMessage(text);
    }
}

void PreviewTab::on_reloadShadersButton_clicked()
{
    // Compiling needs the preview's context; before its first frame the preview builds
    // them at that frame instead.
    ui->lightingPreviewWindow->makeCurrent();
    core->ReloadShaders();
    ui->lightingPreviewWindow->doneCurrent();
}

void PreviewTab::on_rotationSlider_valueChanged(int value)
{
    core->SetPreviewRotation(static_cast<float>(value) * 10);
}

void PreviewTab::on_recentreRotationButton_clicked()
{
    core->RecentrePreviewRotation();
    ui->rotationSlider->setValue(0);
}

void PreviewTab::LeaveTiles()
{
    LightingPreview* preview = core->GetLightingPreviewPointer();
    if (preview->display.tiled)
        preview->camera.Reset();
}

void PreviewTab::on_billboardRadioButton_clicked()
{
    LeaveTiles();
    core->SetTilePreview(false);
    core->SetDrawingAsMesh(false);
}

void PreviewTab::on_meshRadioButton_clicked()
{
    LeaveTiles();
    core->SetTilePreview(false);
    core->SetDrawingAsMesh(true);
}

void PreviewTab::on_tiledRadioButton_clicked()
{
    core->SetTilePreview(true);
    core->SetDrawingAsMesh(false);
    // A view framed on the sprite shows only the middle tile: all 5 x 5 are framed.
    LightingPreview* preview = core->GetLightingPreviewPointer();
    Camera& camera = preview->camera;
    camera.Reset();
    const float tilesHigh = 10.0f;
    const float fit = tilesHigh * preview->GetSpriteAspect() / camera.GetAspectRatio();
    camera.SetHeight(std::max(tilesHigh, fit) * 1.05f);
}
