#include "PreviewCommandBar.h"

#include "VantorCore.h"

PreviewCommandBar::PreviewCommandBar(QWidget* parent) : QWidget(parent) {}

void PreviewCommandBar::Bind(VantorCore* core)
{
    this->core = core;
    QMetaObject::connectSlotsByName(this);
}

void PreviewCommandBar::on_resetCameraButton_clicked()
{
    core->ResetCamera();
}

void PreviewCommandBar::on_showLogButton_clicked()
{
    emit LogRequested();
}

void PreviewCommandBar::on_showParamsHelperButton_clicked()
{
    emit ParamsHelperRequested();
}
