#include "PreviewTab.h"

#include "LightListWidget.h"
#include "LightingPreview.h"
#include "QtVN.h"
#include "SavedLighting.h"
#include "VantorCore.h"
#include "WindowPrompts.h"
#include "ui_VantorMainWindow.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QSignalBlocker>
#include <QStatusBar>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// The window's status bar, where the tab's notices go; none while the tab stands alone.
QStatusBar* StatusBarOf(const QWidget* widget)
{
    auto* main = widget ? qobject_cast<QMainWindow*>(widget->window()) : nullptr;
    return main ? main->statusBar() : nullptr;
}
} // namespace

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
    ui->lightListGroup->Bind(core, ui->lightingPreviewWindow);
    connect(ui->lightListGroup, &LightListWidget::SelectionChanged, this,
            &PreviewTab::ShowSelectedLight);
    // The program for a scene is built inside the preview's paint: the notice waits for
    // the event loop. The log is out of sight, so the status bar says what happened.
    QPointer<PreviewTab> tab(this);
    core->GetLightingPreviewPointer()->programFailed = [tab](const std::string& what)
    {
        if (!tab)
            return;
        QMetaObject::invokeMethod(
            tab,
            [tab, w = QString::fromStdString(what)]
            {
                if (QStatusBar* bar = StatusBarOf(tab))
                    bar->showMessage(
                        "The preview couldn't build the " + w +
                        " and lights the sprite with light 1 alone: the log window has the "
                        "compiler's messages.");
            },
            Qt::QueuedConnection);
    };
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
    // name() gives the colour as #rrggbb, so the swatch does not show alpha.
    button->setStyleSheet(QString("background-color: %1").arg(colour.name()));
}

float Multiplier(const QDoubleSpinBox* picker)
{
    return static_cast<float>(picker->value());
}

// The slider position at or below a value: a value that a position stored shows that
// position again, whichever way float rounding left it (0.27 is a little under 27 / 100).
int StepAtOrBelow(float value, float step)
{
    return static_cast<int>(std::floor(value / step + 1e-3f));
}
} // namespace

const LightSettings& PreviewTab::Lighting() const
{
    return core->GetLightSettings();
}

const Light& PreviewTab::SelectedLight() const
{
    return core->GetLightingPreviewPointer()->lighting.SelectedLight();
}

void PreviewTab::ClampToControls(LightSettings& s) const
{
    auto clampTo = [](float& value, float low, float high)
    { value = std::clamp(value, low, high); };
    auto pickerRange = [&](float& value, const QDoubleSpinBox* picker) {
        clampTo(value, static_cast<float>(picker->minimum()),
                static_cast<float>(picker->maximum()));
    };
    auto sliderRange = [&](float& value, const QSlider* slider, float scale)
    {
        clampTo(value, static_cast<float>(slider->minimum()) * scale,
                static_cast<float>(slider->maximum()) * scale);
    };
    // A swatch shows channels 0 to 255 only.
    auto clampColour = [&](Colour& colour)
    {
        for (float* channel : {&colour.r, &colour.g, &colour.b, &colour.a})
            clampTo(*channel, 0, 1);
    };
    for (Colour* colour : {&s.backgroundColour, &s.upperAmbientColour, &s.lowerAmbientColour})
        clampColour(*colour);
    // Every light passes through the same controls once selected.
    for (int i = 0; i < s.lights.Count(); ++i)
    {
        Light& light = s.lights[i];
        clampColour(light.colour);
        pickerRange(light.intensity, ui->directionalLightIntensityPicker);
        sliderRange(light.attenuation, ui->attenutationStrengthSlider, 0.01f);
    }
    pickerRange(s.upperAmbientIntensity, ui->upperAmbientIntensityPicker);
    pickerRange(s.lowerAmbientIntensity, ui->lowerAmbientIntensityPicker);
    sliderRange(s.wrap, ui->wrapAroundLightingSlider, 0.1f);
}

void PreviewTab::InitialiseLightingSettings(bool factoryDefaults)
{
    LightSettings s;
    std::string error;
    std::vector<std::string> refused;
    const QString readFrom = QString::fromStdString(SavedLighting::ReadPath(
        lightSettingsPath.toStdString(), installedLightSettingsPath.toStdString()));
    // A missing file is the first start; one that is there but cannot be read is said.
    const bool unread = !factoryDefaults &&
                        !s.ReadFromFile(readFrom.toStdString(), error, &refused) &&
                        QFileInfo(readFrom).exists();
    if (unread)
        LogLine("Couldn't read the lighting settings from " + readFrom + ": " +
                QString::fromStdString(error) + "; the default lighting is used.");
    for (const std::string& problem : refused)
        LogLine(QString::fromStdString(problem));
    // The log is out of sight: the status bar points to it.
    QStatusBar* bar = StatusBarOf(this);
    if (bar && (unread || !refused.empty()))
        bar->showMessage("Some of the saved lighting in " + readFrom +
                         " could not be used; the log says what.");
    // A control that already stands at its end would not move, so its slot would not
    // replace a value beyond it: the preview would use what no control shows.
    ClampToControls(s);
    core->SetLightSettings(s);

    // A picker that changes runs its own slot, which stores the value it shows.
    ui->upperAmbientIntensityPicker->setValue(s.upperAmbientIntensity);
    ui->lowerAmbientIntensityPicker->setValue(s.lowerAmbientIntensity);

    ShowSwatch(ui->backgroundColourButton, QtVN::VNToQt(s.backgroundColour));
    ShowSwatch(ui->upperAmbientColourButton, QtVN::VNToQt(s.upperAmbientColour));
    ShowSwatch(ui->lowerAmbientColourButton, QtVN::VNToQt(s.lowerAmbientColour));

    {
        const QSignalBlocker lockBlocker(ui->lockAmbientLightingCheck);
        const QSignalBlocker showBlocker(ui->showLightCheck);
        ui->lockAmbientLightingCheck->setChecked(s.ambientLock);
        ui->showLightCheck->setChecked(s.showLight);
    }
    SetLowerAmbientEnabled(!s.ambientLock);

    // A slider that moves here runs its own slot, which replaces the value by the
    // slider's own: 0.55 becomes 0.5 unless the slider already stood at 5.
    ui->wrapAroundLightingSlider->setValue(StepAtOrBelow(s.wrap, 0.1f));
    ui->lightListGroup->Refresh();
    ShowSelectedLight();
}

void PreviewTab::ShowSelectedLight()
{
    const PreviewLighting& lighting = core->GetLightingPreviewPointer()->lighting;
    const Light& light = lighting.SelectedLight();
    // As on loading: a picker or slider that moves stores the value it shows.
    ui->directionalLightIntensityPicker->setValue(light.intensity);
    ShowSwatch(ui->directionalLightColourButton, QtVN::VNToQt(light.colour));
    {
        const QSignalBlocker directionalBlocker(ui->useDirectionalLightCheck);
        ui->useDirectionalLightCheck->setChecked(light.Directional());
    }
    ui->attenutationStrengthSlider->setValue(StepAtOrBelow(light.attenuation, 0.01f));
    // The slider steps by 0.02: showing a light must not move it onto a step.
    const QSignalBlocker zBlocker(ui->lightZPosSlider);
    const float z = lighting.SelectedIndex() == 0 ? lighting.lightZSetting : light.position.z;
    ui->lightZPosSlider->setValue(static_cast<int>(std::lround((1 - z) * 50)));
    ShowLightPositionLabels();
}

void PreviewTab::ShowLightPositionLabels()
{
    // In horizontal orbit light 1's slider sets its height; the others' is always z.
    const LightingPreview* preview = core->GetLightingPreviewPointer();
    const bool height = preview->lighting.animationType == HorizontalOrbit &&
                        preview->lighting.SelectedIndex() == 0;
    ui->lightPosLabel->setText(height ? "Light Y position" : "Light Z position");
    ui->lightPosUpperLabel->setText(height ? "Top" : "Background");
    ui->lightPosLowerLabel->setText(height ? "Bottom" : "Foreground");
}

void PreviewTab::SetLowerAmbientEnabled(bool enabled)
{
    ui->lowerAmbientLightLabel->setEnabled(enabled);
    ui->lowerAmbientColourButton->setEnabled(enabled);
    ui->lowerAmbientIntensityPicker->setEnabled(enabled);
}

// An invalid colour stands for no choice: the swatch then stays as it was, and callers must test
// the result before sending it on.
QColor PreviewTab::ChooseColour(QPushButton* button, const Colour& current)
{
    const QColor chosen = prompts->chooseColour(QtVN::VNToQt(current), window());
    if (chosen.isValid())
        ShowSwatch(button, chosen);
    return chosen;
}

// `send` is the core's setter for the light in question, which lets three buttons share this path.
// The intensity is read from its picker after the dialog closes, so the new colour goes out with
// the strength shown at that moment.
void PreviewTab::ChooseLightColour(QPushButton* button, const Colour& current,
                                   const QDoubleSpinBox* intensity,
                                   void (VantorCore::*send)(const Colour&, float))
{
    const QColor chosen = ChooseColour(button, current);
    if (chosen.isValid())
        (core->*send)(QtVN::QtToVN(chosen), Multiplier(intensity));
}

void PreviewTab::on_backgroundColourButton_clicked()
{
    // The background has no intensity, so it bypasses ChooseLightColour and is sent alone.
    const QColor chosen = ChooseColour(ui->backgroundColourButton, Lighting().backgroundColour);
    if (chosen.isValid())
        core->SetBackgroundColour(QtVN::QtToVN(chosen));
}

void PreviewTab::on_directionalLightColourButton_clicked()
{
    ChooseLightColour(ui->directionalLightColourButton, SelectedLight().colour,
                      ui->directionalLightIntensityPicker, &VantorCore::SetDirectLightColour);
    ui->lightListGroup->Refresh();
}

void PreviewTab::on_upperAmbientColourButton_clicked()
{
    ChooseLightColour(ui->upperAmbientColourButton, Lighting().upperAmbientColour,
                      ui->upperAmbientIntensityPicker, &VantorCore::SetUpperAmbientColour);
}

void PreviewTab::on_lowerAmbientColourButton_clicked()
{
    ChooseLightColour(ui->lowerAmbientColourButton, Lighting().lowerAmbientColour,
                      ui->lowerAmbientIntensityPicker, &VantorCore::SetLowerAmbientColour);
}

void PreviewTab::on_lockAmbientLightingCheck_toggled(bool checked)
{
    core->SetAmbientColourLock(checked);
    SetLowerAmbientEnabled(!checked);
}

void PreviewTab::on_directionalLightIntensityPicker_valueChanged(double value)
{
    core->SetDirectLightColour(SelectedLight().colour, static_cast<float>(value));
}

void PreviewTab::on_upperAmbientIntensityPicker_valueChanged(double value)
{
    core->SetUpperAmbientColour(Lighting().upperAmbientColour, static_cast<float>(value));
}

void PreviewTab::on_lowerAmbientIntensityPicker_valueChanged(double value)
{
    core->SetLowerAmbientColour(Lighting().lowerAmbientColour, static_cast<float>(value));
}

void PreviewTab::on_animationStyleChooser_activated(int index)
{
    static const AnimationType styles[] = {NoAnimation, VerticalOrbit, HorizontalOrbit};
    if (index < 0 || index >= static_cast<int>(std::size(styles)))
        return;
    core->SetLightAnimation(styles[index]);
    ShowLightPositionLabels();
}

void PreviewTab::on_wrapAroundLightingSlider_valueChanged(int value)
{
    // The same 0.1 is used by ClampToControls and, inverted, by InitialiseLightingSettings; change
    // all three together.
    core->SetLightWrapValue(static_cast<float>(value) * 0.1f);
}

void PreviewTab::on_attenutationStrengthSlider_valueChanged(int value)
{
    core->SetAttenuationStrength(static_cast<float>(value) * 0.01f);
}

void PreviewTab::on_lightZPosSlider_valueChanged(int value)
{
    // The top of the slider is the background, behind the sprite.
    core->GetLightingPreviewPointer()->SetSelectedLightZ(-(static_cast<float>(value) / 50.0f - 1));
}

void PreviewTab::on_showLightCheck_toggled(bool checked)
{
    core->SetLightIconVisibility(checked);
}

void PreviewTab::on_useDirectionalLightCheck_toggled(bool checked)
{
    core->SetDirectionalLight(checked);
    ui->lightListGroup->Refresh();
}

void PreviewTab::on_resetToDefaultLightingButton_clicked()
{
    // Goes back to the saved settings file, so changes made since the last save are dropped.
    InitialiseLightingSettings(false);
}

void PreviewTab::on_saveAsDefaultLightingButton_clicked()
{
    std::string error;
    if (SavedLighting::Save(Lighting(), lightSettingsPath.toStdString(), error))
        return;
    const QString text = "Couldn't save the lighting settings to " + lightSettingsPath + ": " +
                         QString::fromStdString(error) + ".";
    LogLine(text);
    core->messageBox(text.toStdString(), "Save lighting");
}

void PreviewTab::on_returnFactoryDefaultsButton_clicked()
{
    // Only the core and the controls change. The saved file stays, so the reset button still
    // returns to it until the settings are saved again.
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
    LightingPreview* preview = core->GetLightingPreviewPointer();
    preview->lighting.specularMultiplier = static_cast<float>(value) * 0.2f;
    preview->RequestFrame();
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
    LightingPreview* preview = core->GetLightingPreviewPointer();
    preview->display.textureFiltering = checked;
    preview->RequestFrame();
}

void PreviewTab::on_shaderChooser_activated(int index)
{
    core->SelectShader(static_cast<ShaderEnum>(index));
    const QString text = "The cel/palette shader colours the sprite from its palette and "
                         "index map, and this set has none yet: make them on the Palettes "
                         "tab, until then the sprite shows black.";
    QStatusBar* bar = StatusBarOf(this);
    // Without a palette the program has no colours to pick and the sprite goes black.
    if (index == CelPalette && !(core->HasNonDefaultImageOfType(ImageType::Palette) &&
                                 core->HasNonDefaultImageOfType(ImageType::Index)))
    {
        LogLine(text);
        if (bar)
            bar->showMessage(text);
    }
    else if (bar && bar->currentMessage() == text)
        bar->clearMessage(); // another program draws: the warning is stale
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
    // One slider step is 10 units of rotation, so position 3 sends 30.
    core->SetPreviewRotation(static_cast<float>(value) * 10);
}

void PreviewTab::on_recentreRotationButton_clicked()
{
    core->RecentrePreviewRotation();
    // A slider that moves runs its slot and sends rotation 0 as well. One already at 0 sends
    // nothing, which is why the recentring above is a call of its own.
    ui->rotationSlider->setValue(0);
}

// Call this before SetTilePreview(false), while the flag still tells whether tiles were showing.
// The camera is reset only then, so switching between billboard and mesh keeps the user's view.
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
    // Drops earlier camera changes first, so the height set below applies to a fresh view.
    camera.Reset();
    const float tilesHigh = 10.0f;
    // The height needed for the full width of the tiles to fit. Sprite aspect 2 in a view of
    // aspect 1.6 gives 10 * 2 / 1.6 = 12.5.
    const float fit = tilesHigh * preview->GetSpriteAspect() / camera.GetAspectRatio();
    // The larger need wins, plus a 5% margin: 12.5 becomes 13.125. A square sprite in the same
    // view needs only 6.25 for its width, so the 10 units of height decide and give 10.5.
    camera.SetHeight(std::max(tilesHigh, fit) * 1.05f);
}
