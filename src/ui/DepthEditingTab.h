#pragma once

#include "DepthEditMode.h"

#include <QWidget>

class QShortcut;
class VantorCore;
namespace Ui
{
class VantorMainWindow;
}

// The Depth editing tab: "Edit depth" turns the depth editor on, chooses the preview's
// depth-editing tool and program and enables the tab's groups; every other control
// sends its setting or command to the current set's editor through the core.
class DepthEditingTab : public QWidget
{
    Q_OBJECT
public:
    explicit DepthEditingTab(QWidget* parent = nullptr);

    // Once the form is set up; connects the tab's handlers and the undo and redo keys.
    void Bind(Ui::VantorMainWindow* form, VantorCore* core);

private slots:
    void on_editDepthCheck_toggled(bool checked);
    void on_depthUndoButton_clicked();
    void on_depthRedoButton_clicked();
    void on_addSelectionRadio_clicked(bool checked);
    void on_removeSelectionRadio_clicked(bool checked);
    void on_addEdgesRadio_clicked(bool checked);
    void on_removeRadioEdges_clicked(bool checked);
    void on_moveSelectionForwardButton_clicked();
    void on_moveSelectionBackButton_clicked();
    void on_showDepthContoursCheckbox_toggled(bool checked);
    void on_detectEdgesFromDiffuseAlphaButton_clicked();
    void on_detectEdgesFromNormalsButton_clicked();
    void on_detectSilhouetteEdgesButton_clicked();
    void on_detectDiffuseColourEdgesButton_clicked();
    void on_removeEdgeSpecksButton_clicked();
    void on_adjacentDepthPaintCheckbox_toggled(bool checked);
    void on_selectByDepthWidthSlider_sliderMoved(int value);
    void on_growSelectionButton_clicked();
    void on_clearSelectionButton_clicked();
    void on_solidPaintingRadiusPicker_valueChanged(int value);
    void on_paintingDropoffPicker_valueChanged(int value);
    void on_paintingIntensityPicker_valueChanged(double value);
    void on_clearEdgesButton_clicked();

private:
    void ChooseMode(DepthEditMode mode);
    // The preview's tool for the chosen paint mode while editing, the light tool otherwise.
    void ChooseTool();
    DepthEditMode ChosenMode() const;
    float SignedIntensity() const;
    bool Respect() const;
    void ShowDepth();

    Ui::VantorMainWindow* ui = nullptr;
    VantorCore* core = nullptr;
    QShortcut* undoKey = nullptr;
    QShortcut* redoKey = nullptr;
    QShortcut* redoKeyY = nullptr;
};
