#pragma once

#include <QWidget>

class VantorCore;
struct WindowPrompts;

// The bar under the preview: the camera reset, lighting renders and the log and helper
// windows.
class PreviewCommandBar : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewCommandBar(QWidget* parent = nullptr);

    // Once the form is set up; connects the bar's handlers.
    void Bind(VantorCore* core);
    // The save dialog and the message telling of a render that could not be written.
    void Bind(VantorCore* core, WindowPrompts* prompts);

signals:
    void LogRequested();
    void ParamsHelperRequested();

private slots:
    void on_resetCameraButton_clicked();
    void on_showLogButton_clicked();
    void on_showParamsHelperButton_clicked();
    void on_renderLightingButton_clicked();

private:
    void ReportRender(const QString& path, const QString& error);

    VantorCore* core = nullptr;
    WindowPrompts* prompts = nullptr;
};
