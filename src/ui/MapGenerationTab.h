#pragma once

#include <QWidget>

class MapCommands;
class VantorCore;
namespace Ui
{
class VantorMainWindow;
}

// The Map Generation tab: the normal, depth and AO parameters and their generate and
// save buttons.
class MapGenerationTab : public QWidget
{
    Q_OBJECT
public:
    explicit MapGenerationTab(QWidget* parent = nullptr);

    // Once the form is set up; connects the tab's handlers.
    void Bind(Ui::VantorMainWindow* form, VantorCore* core, MapCommands* commands);

signals:
    // A parameter the helper window shows may have changed.
    void ParametersChanged();

private slots:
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
    void on_greenConventionChooser_currentIndexChanged(int index);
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
    void on_liveMapsCheck_toggled(bool checked);

private:
    Ui::VantorMainWindow* ui = nullptr;
    VantorCore* core = nullptr;
    MapCommands* commands = nullptr;
};
