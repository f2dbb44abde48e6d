#include "InspectionWindow.h"

#include "Image.h"
#include "ui_InspectionWindow.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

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
    // 500 high at the image's aspect, but a sliver of an image must not ask for a window
    // or a pixmap wider or taller than the screen.
    const QSize bound = AvailableSize();
    const double aspect = static_cast<double>(image->Width()) / image->Height();
    const QSize window = Fitted(QSizeF(500.0 * aspect, 500), bound);
    const QSize picture = Fitted(QSizeF(512.0 * aspect, 512), bound);
    // Scaled before it becomes a pixmap, so no full-size copy is made on the display.
    const QImage scaled =
        image->GetColourPlane().scaled(picture, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    ui->previewBox->setPixmap(QPixmap::fromImage(scaled));
    resize(window);
}

QSize InspectionWindow::AvailableSize() const
{
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    return shown ? shown->availableGeometry().size() : QSize(1280, 720);
}

QSize InspectionWindow::Fitted(const QSizeF& wanted, const QSize& bound)
{
    double scale = 1;
    if (wanted.width() > bound.width())
        scale = bound.width() / wanted.width();
    if (wanted.height() * scale > bound.height())
        scale = bound.height() / wanted.height();
    return QSize(std::max(1, static_cast<int>(wanted.width() * scale)),
                 std::max(1, static_cast<int>(wanted.height() * scale)));
}
