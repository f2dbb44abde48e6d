#pragma once

#include <QElapsedTimer>
#include <QOpenGLWidget>

#include <memory>

class LightingPreview;
class PreviewInputReceiver;
class PreviewTool;
class QTimer;
struct PreviewPointerEvent;

// The OpenGL widget that shows the lit sprite. It holds no rendering logic of its own:
// it drives the preview's frame loop and turns Qt's mouse and wheel events into events
// for the current tool (by default a LightTool over the core).
class VNPreviewWindow : public QOpenGLWidget
{
public:
    explicit VNPreviewWindow(QWidget* parent = nullptr);
    ~VNPreviewWindow() override;

    // Set by the main window right after the form is built; neither is owned.
    LightingPreview* lightingPreview = nullptr;
    PreviewInputReceiver* core = nullptr;

    // Replaces the tool the mouse goes to; null goes back to the light tool.
    void SetTool(std::unique_ptr<PreviewTool> tool);
    // The tool the next event goes to; null while there is neither a tool nor a core.
    PreviewTool* CurrentTool();

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int w, int h) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QTimer* redrawTimer;
    QElapsedTimer frameClock;
    bool shadersLoaded = false;
    std::unique_ptr<PreviewTool> tool;
    // The core the light tool was made for: a later core gets a tool of its own.
    PreviewInputReceiver* toolCore = nullptr;
};
