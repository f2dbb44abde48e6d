#pragma once

#include <QGroupBox>

#include <memory>
#include <vector>

class MapCommands;
class QAbstractSlider;
class QLabel;
class VantorCore;
struct WindowPrompts;
namespace Ui
{
class PictureGroup;
}

// The "From picture" group of the Map Generation tab: where a set's normals come from,
// the height made from its picture (outline, shape, bevel, detail, strength) and the
// specular map made from its brightness, with live maps while the sliders move.
class PictureGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit PictureGroup(QWidget* parent = nullptr);
    ~PictureGroup() override;

    void Bind(VantorCore* core, MapCommands* commands, WindowPrompts* prompts);
    // The current set's choice of source, which only a set with profiles can make.
    void ShowCurrentSet();
    QLabel* SpecularPreview() const;

signals:
    // A parameter the helper window shows may have changed.
    void ParametersChanged();

private slots:
    void on_normalSourceChooser_activated(int index);
    void on_outlineChooser_currentIndexChanged(int index);
    void on_keyColourButton_clicked();
    void on_keyTolerancePicker_valueChanged(int value);
    void on_shapeSlider_valueChanged(int value);
    void on_bevelSlider_valueChanged(int value);
    void on_bevelWidthPicker_valueChanged(int value);
    void on_bevelProfileChooser_currentIndexChanged(int index);
    void on_detailSlider_valueChanged(int value);
    void on_detailRadiusPicker_valueChanged(int value);
    void on_detailChannelChooser_currentIndexChanged(int index);
    void on_detailInvertCheck_toggled(bool checked);
    void on_strengthSlider_valueChanged(int value);
    void on_specularThresholdSlider_valueChanged(int value);
    void on_specularContrastSlider_valueChanged(int value);
    void on_specularBlurPicker_valueChanged(int value);
    void on_specularInvertCheck_toggled(bool checked);
    void on_generateSpecularButton_clicked();
    void on_saveSpecularButton_clicked();

private:
    // A height parameter changed; `shapeOnly` ones do not reach blended normals.
    void HeightChanged(bool shapeOnly = false);
    // The outline changed: it shapes the normals and bounds the specular map.
    void OutlineChanged();
    void SpecularChanged();
    // The controls from the core's parameters.
    void ShowSettings();
    void ShowKeyColour();

    std::unique_ptr<Ui::PictureGroup> form;
    VantorCore* core = nullptr;
    MapCommands* commands = nullptr;
    WindowPrompts* prompts = nullptr;
};
