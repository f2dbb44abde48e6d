#pragma once

#include <QGroupBox>

class QCheckBox;
class QDoubleSpinBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class VantorCore;
class VNPreviewWindow;
struct PreviewLighting;

// The Preview tab's list of lights: add, duplicate, remove and select, each light's on/off
// switch, its shadows and its falloff radius, and what a left drag in the preview moves.
// The selected light's other controls are the Light settings group's.
class LightListWidget : public QGroupBox
{
    Q_OBJECT
public:
    explicit LightListWidget(QWidget* parent = nullptr);

    // Once the form is set up.
    void Bind(VantorCore* core, VNPreviewWindow* preview);
    // Shows the preview's lights again, after a load or a change made elsewhere.
    void Refresh();
    // Selects a light of the list and shows it.
    void Select(int index);

signals:
    // Another light is selected, or the list was replaced: its controls need showing.
    void SelectionChanged();

private:
    PreviewLighting& Lighting() const;
    void AddLight();
    void DuplicateLight();
    void RemoveLight();
    void TakeRow(int row);
    void TakeCheck(QListWidgetItem* item);
    void ShowSelectedFields();
    void Changed();

    VantorCore* core = nullptr;
    VNPreviewWindow* preview = nullptr;
    QListWidget* list;
    QPushButton* addButton;
    QPushButton* duplicateButton;
    QPushButton* removeButton;
    QCheckBox* shadowsCheck;
    QDoubleSpinBox* radiusPicker;
    QRadioButton* dragFirstRadio;
    QRadioButton* dragSelectedRadio;
    bool refreshing = false;
};
