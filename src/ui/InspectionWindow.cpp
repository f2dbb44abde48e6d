#include "InspectionWindow.h"

#include "Image.h"
#include "ui_InspectionWindow.h"

#include <QPixmap>

InspectionWindow::InspectionWindow(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::InspectionWindow>())
{
    ui->setupUi(this);
}

InspectionWindow::~InspectionWindow() = default;

void InspectionWindow::SetImage(const Image* image)
{
    if (!image || image->IsEmpty())
        return;
    const QPixmap pixmap =
        QPixmap::fromImage(image->GetColourPlane()).scaledToHeight(512, Qt::FastTransformation);
    ui->previewBox->setPixmap(pixmap);
    const float aspect = static_cast<float>(image->Width()) / static_cast<float>(image->Height());
    resize(static_cast<int>(500.0f * aspect), 500);
}
