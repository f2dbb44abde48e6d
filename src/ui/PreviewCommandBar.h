#pragma once

#include <QWidget>

class VantorCore;

// The bar under the preview: the camera reset and the log and helper windows.
class PreviewCommandBar : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewCommandBar(QWidget* parent = nullptr);

    // Once the form is set up; connects the bar's handlers.
    void Bind(VantorCore* core);

signals:
    void LogRequested();
    void ParamsHelperRequested();

private slots:
    void on_resetCameraButton_clicked();
    void on_showLogButton_clicked();
    void on_showParamsHelperButton_clicked();

private:
    VantorCore* core = nullptr;
};
