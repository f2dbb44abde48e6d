#pragma once

#include "Colour.h"
#include "ImageType.h"
#include "LightSettings.h"
#include "SessionMaps.h"
#include "WindowPrompts.h"

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CLIParamsHelper;
class HelpWindow;
class LiveMaps;
class LogWindow;
class MemberFileWatcher;
class QAbstractSlider;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QMenu;
class QModelIndex;
class VantorCore;
namespace Ui
{
class VantorMainWindow;
}

// The main window: owns the core, shows every slot in preview boxes and turns the
// controls into core commands.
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
    MemberFileWatcher* Watcher() const { return watcher; }
    const std::map<ImageType, QList<QLabel*>>& PreviewBoxes() const { return previewBoxes; }
    const QTimer& FrameTimer() const { return frameTimer; }
    HelpWindow* Help() const { return helpWindow; }
    LogWindow* Log() const { return logWindow; }
    CLIParamsHelper* ParamsHelper() const { return paramsHelper; }
    const LightSettings& Lighting() const { return lightSettings; }
    LiveMaps* Live() const { return liveMaps; }

    void InitialisePreviewBoxPointers();
    int GetImageTypeFromWidget(QWidget* widget) const;
    // The same as a drop of `files` onto `target` (null: not onto a preview box).
    void DropFiles(const QStringList& files, QWidget* target);
    // The right-click menu for `target`, as if opened at `globalPos`.
    void OpenContextMenu(QWidget* target, const QPoint& globalPos);
    // Loads the sets of `files` after asking about unsaved maps; false when nothing changed.
    bool OpenImageSets(const QStringList& files);
    void SaveImageSet();

    // Restores the saved lighting (or, with `factoryDefaults`, the defaults) into the
    // record, the Preview tab and the preview.
    void InitialiseLightingSettings(bool factoryDefaults);
    // Where "Save lighting" writes and "Load saved lighting" reads.
    const QString& LightSettingsPath() const { return lightSettingsPath; }
    void SetLightSettingsPath(const QString& path) { lightSettingsPath = path; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public slots:
    void AdvanceFrame();
    void ReenableSaveButton();

private slots:
    // Images tab
    void on_loadImageSetButton_clicked();
    void on_imageSetList_clicked(const QModelIndex& index);
    void on_imageSetAnimateCheckbox_toggled(bool checked);
    void on_framesPerSecondPicker_valueChanged(int fps);
    void on_millisPerFramePicker_valueChanged(int ms);
    void on_saveOutputSetButton_clicked();
    void on_showLogButton_clicked();
    void on_showParamsHelperButton_clicked();

    // Map Generation tab
    void on_generateNormalsButton_clicked();
    void on_generateDepthButton_clicked();
    void on_generateAoButton_clicked();
    void on_saveNormalsButton_clicked();
    void on_saveDepthButton_clicked();
    void on_saveAoButton_clicked();
    void on_bendNormalsPicker_valueChanged(double value);
    void on_bendNormalsPicker_editingFinished();
    void on_rotateNormalsDial_sliderMoved(int value);
    void on_rotateNormalsDial_sliderPressed();
    void on_rotateNormalsDirectionPicker_valueChanged(int value);
    void on_rotateNormalsAmountPicker_valueChanged(int value);
    void on_flipYCheck_toggled(bool checked);
    void on_autofixFlatNormalsCheck_toggled(bool checked);
    void on_lowFrequencyEmphasisSlider_sliderMoved(int value);
    void on_respectSelectedEdgesCheckbox_toggled(bool checked);
    void on_refinementStepsPicker_valueChanged(int value);
    void on_aoFlatnessSlider_valueChanged(int value);
    void on_coneGradientPicker_valueChanged(double value);
    void on_boxSizePicker_valueChanged(int value);
    void on_stepSizePicker_valueChanged(int value);
    void on_normalCLIParams_clicked();
    void on_depthCLIParams_clicked();
    void on_aoCLIParams_clicked();

    // Palettes and Anisotropy tabs
    void on_paletteHeightPicker_valueChanged(int value);
    void on_sampleLightingCheck_toggled(bool checked);
    void on_generatePaletteButton_clicked();
    void on_generateIndexButton_clicked();
    void on_savePaletteButton_clicked();
    void on_saveIndexButton_clicked();
    void on_anisotropyExpansionsPicker_valueChanged(int value);
    void on_anisotropyFormatChooser_currentIndexChanged(int index);
    void on_generateAnisotropyButton_clicked();
    void on_saveAnisotropyButton_clicked();
    void on_paletteCLIParams_clicked();
    void on_anisotropyCLIParams_clicked();
    void on_enablePaletteShaderButton_clicked();
    void on_enableAnisotropicShaderBUtton_clicked();
    void on_liveMapsCheck_toggled(bool checked);

    // Preview tab: light settings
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

    // Preview tab: shader and geometry settings; the command bar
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
    void on_resetCameraButton_clicked();

private:
    struct Generation
    {
        ImageType map;
        const char* name;
        std::int64_t (VantorCore::*estimate)(bool) const; // null: no warning
        std::int64_t threshold;
        const char* warning;
    };
    static const Generation normalsGeneration;
    static const Generation depthGeneration;
    static const Generation aoGeneration;

    void InstallCallbacks();
    void CreateSecondaryWindows();
    void FillFixedChoosers();
    void LoadArrowPictures(const QString& resourceFolder);
    void SetArrowLabels();
    void LoadInitialSets(const QStringList& files);

    // Lighting
    void ChooseColour(QPushButton* button, Colour& stored, const QDoubleSpinBox* intensity,
                      void (VantorCore::*send)(const Colour&));
    void SetLowerAmbientEnabled(bool enabled);

    // Live maps
    void CreateLiveMaps();
    // The sliders and dials whose drag live maps follow.
    std::vector<QAbstractSlider*> LiveSliders() const;
    void ParameterChanged(ImageType stage);
    void RegenerateLive(ImageType stage);
    // The generated maps of the current set that a change of `stage` makes stale.
    std::vector<ImageType> LiveChain(ImageType stage) const;
    // Regenerates `maps` of the current set in the order given; `report` hears of each.
    void RegenerateInOrder(const std::vector<ImageType>& maps,
                           const std::function<void(ImageType, bool)>& report);

    // Generation and saving
    void Generate(ImageType map, const Generation* warning = nullptr);
    bool GenerateOnCurrent(ImageType map);
    bool GenerateOnAllSets(ImageType map);
    void SaveSingleMap(ImageType required, ImageType saved, const QString& missingText,
                       const QString& missingTitle);
    void SaveCheckedOutputs(QStringList* failed);
    bool SaveOutputs(bool allSets, QStringList* failed);
    bool SaveTypeOfCurrent(ImageType type, QStringList* failed);
    bool ConfirmDiscardUnsaved();
    void ShowParams(const std::string& params);
    void RefreshSaveParams();

    // Sets loaded and files on disk
    void SetsLoaded();
    void WatchLoadedMembers();
    void MemberChanged(int set, int type, const QString& path);
    void ImageWritten(const std::string& path);
    void LogLine(const QString& text);

    VantorCore* core = nullptr;
    std::map<ImageType, QList<QLabel*>> previewBoxes;
    QMenu* imageContextMenu = nullptr;
    Ui::VantorMainWindow* ui = nullptr;
    LightSettings lightSettings;
    HelpWindow* helpWindow = nullptr;
    LogWindow* logWindow = nullptr;
    CLIParamsHelper* paramsHelper = nullptr;
    QTimer frameTimer;
    QTimer saveButtonTimer;
    QImage downLeftArrowImage;
    QImage rightArrowImage;
    QImage longRightArrowImage;
    QImage upArrowImage;

    WindowPrompts prompts;
    SessionMaps sessionMaps;
    MemberFileWatcher* watcher = nullptr;
    LiveMaps* liveMaps = nullptr;
    QString lightSettingsPath;
};
