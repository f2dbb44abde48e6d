#pragma once

#include <QMainWindow>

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
    // aspect ratio. A missing or empty image leaves the window as it is.
    void SetImage(const Image* image);

private:
    std::unique_ptr<Ui::InspectionWindow> ui;
};
