#pragma once

#include <QElapsedTimer>
#include <QOpenGLWidget>

#include <functional>
#include <memory>
#include <string>

class LightingPreview;
class PreviewInputReceiver;
class PreviewTool;
class QTimer;
struct PreviewPointerEvent;

// The OpenGL widget that shows the lit sprite. It holds no rendering logic of its own:
// it drives the preview's frame loop and turns Qt's mouse and wheel events into events
// for the current tool (by default a LightTool over the core). A frame is drawn when the
// preview asks for one; the frame timer runs only while the preview moves by itself.
class VNPreviewWindow : public QOpenGLWidget
{
public:
    static constexpr int frameIntervalMs = 16;

    explicit VNPreviewWindow(QWidget* parent = nullptr);
    ~VNPreviewWindow() override;

    // Set by the main window right after the form is built; neither is owned. The
    // preview's frame requests come here from then on.
    void SetLightingPreview(LightingPreview* preview);
    LightingPreview* GetLightingPreview() const { return lightingPreview; }
    PreviewInputReceiver* core = nullptr;
    // The frame timer; running only while the preview moves.
    const QTimer& FrameTimer() const { return *redrawTimer; }
    // Frames drawn since the widget was made.
    int FramesDrawn() const { return framesDrawn; }

    // Replaces the tool the mouse goes to; null goes back to the default tool.
    void SetTool(std::unique_ptr<PreviewTool> tool);
    // The default tool: the light tool (left drags move light 1), or with `on` the move
    // tool (left clicks select a light, drags move the selected one).
    void SetMovesSelectedLight(bool on);
    bool MovesSelectedLight() const { return movesSelectedLight; }
    // The tool the next event goes to; null while there is neither a tool nor a core.
    PreviewTool* CurrentTool();

    // Told once, with the reason, when the widget is shown and no OpenGL context could be
    // made for it (a driver without OpenGL 2.1, or too little memory): the preview stays
    // blank, and no frame is attempted from then on.
    std::function<void(const std::string& reason)> contextMissing;
    bool ContextMissing() const { return contextReported; }

protected:
    // Whether the context was made; Qt's own answer, for a test to stand in for.
    virtual bool ContextMade() const { return isValid(); }
    void showEvent(QShowEvent* event) override;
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
    // A frame was asked for: drawn at the next chance.
    void FrameRequested();
    void CheckContext();

    LightingPreview* lightingPreview = nullptr;
    QTimer* redrawTimer;
    QElapsedTimer frameClock;
    // No frame has been asked for since the last one found nothing moving: the time
    // until the next is not animation time.
    bool resting = true;
    int framesDrawn = 0;
    bool shadersLoaded = false;
    std::unique_ptr<PreviewTool> tool;
    // The core the default tool was made for: a later core gets a tool of its own.
    PreviewInputReceiver* toolCore = nullptr;
    bool movesSelectedLight = false;
    bool toolMovesSelectedLight = false;
    bool contextReported = false;
};
