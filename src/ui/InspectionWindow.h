#pragma once

#include <QMainWindow>
#include <QSize>
#include <QSizeF>

#include <memory>

class Image;

namespace Ui
{
class InspectionWindow;
}

// One slot's image at a larger size: a snapshot that does not follow later changes.
class InspectionWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit InspectionWindow(QWidget* parent = nullptr);
    ~InspectionWindow() override;

    // Shows the colour plane and sizes the window to 500 pixels high at the image's
    // aspect ratio, scaled down to fit the screen where that is too large. A missing or
    // empty image leaves the window as it is.
    void SetImage(const Image* image);

    // `wanted` scaled down, keeping its aspect, until it fits within `bound`; at least 1 x 1.
    static QSize Fitted(const QSizeF& wanted, const QSize& bound);

private:
    QSize AvailableSize() const;

    std::unique_ptr<Ui::InspectionWindow> ui;
};
