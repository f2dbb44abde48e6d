#pragma once

#include <QElapsedTimer>
#include <QOpenGLWidget>

class LightingPreview;
class PreviewInputReceiver;
class QTimer;

// The OpenGL widget that shows the lit sprite. It holds no rendering logic of its own:
// it drives the preview's frame loop and hands mouse input to the core.
class VNPreviewWindow : public QOpenGLWidget
{
public:
    explicit VNPreviewWindow(QWidget* parent = nullptr);
    ~VNPreviewWindow() override;

    // Set by the main window right after the form is built; neither is owned.
    LightingPreview* lightingPreview = nullptr;
    PreviewInputReceiver* core = nullptr;

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int w, int h) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void SendButton(QMouseEvent* event, bool released);

    QTimer* redrawTimer;
    QElapsedTimer frameClock;
    bool shadersLoaded = false;
};
