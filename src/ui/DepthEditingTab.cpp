#include "DepthEditingTab.h"

#include "ui_VantorMainWindow.h"

DepthEditingTab::DepthEditingTab(QWidget* parent) : QWidget(parent) {}

void DepthEditingTab::Bind(Ui::VantorMainWindow* form)
{
    QMetaObject::connectSlotsByName(this);
    // The depth-map box starts enabled and follows the check box from its first change.
    for (QWidget* group : {static_cast<QWidget*>(form->edgeSelectionGroup),
                           static_cast<QWidget*>(form->pixelSelectionGroup),
                           static_cast<QWidget*>(form->editingGroup),
                           static_cast<QWidget*>(form->depthMapPreviewBoxDepthEditor)})
        connect(form->editDepthCheck, &QCheckBox::toggled, group, &QWidget::setEnabled);
}
