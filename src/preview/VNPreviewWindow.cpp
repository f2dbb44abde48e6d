#include "VNPreviewWindow.h"

#include "LightTool.h"
#include "LightingPreview.h"
#include "MoveLightTool.h"
#include "PreviewInputReceiver.h"
#include "PreviewTool.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QShowEvent>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWheelEvent>

#include <iostream>

namespace
{
PreviewPointerEvent ToPreviewEvent(const QPoint& position, Qt::MouseButtons held,
                                   Qt::KeyboardModifiers modifiers)
{
    PreviewPointerEvent e;
    e.x = position.x();
    e.y = position.y();
    e.leftHeld = held.testFlag(Qt::LeftButton);
    e.rightHeld = held.testFlag(Qt::RightButton);
    e.shift = modifiers.testFlag(Qt::ShiftModifier);
    e.control = modifiers.testFlag(Qt::ControlModifier);
    e.alt = modifiers.testFlag(Qt::AltModifier);
    return e;
}

PreviewPointerEvent ToPreviewEvent(const QMouseEvent& event)
{
    PreviewPointerEvent e = ToPreviewEvent(event.pos(), event.buttons(), event.modifiers());
    if (event.button() == Qt::LeftButton)
        e.button = PreviewPointerEvent::Left;
    else if (event.button() == Qt::RightButton)
        e.button = PreviewPointerEvent::Right;
    return e;
}
} // namespace

VNPreviewWindow::VNPreviewWindow(QWidget* parent)
    : QOpenGLWidget(parent), redrawTimer(new QTimer(this))
{
    // The renderer uses 2.1 compatibility functions; some platforms (Qt's offscreen one
    // among them) hand out a 2.0 context unless asked.
    QSurfaceFormat wanted = format();
    if (wanted.version() < qMakePair(2, 1))
        wanted.setVersion(2, 1);
    wanted.setProfile(QSurfaceFormat::CompatibilityProfile);
    setFormat(wanted);
    connect(redrawTimer, &QTimer::timeout, this, QOverload<>::of(&QWidget::update));
    redrawTimer->setInterval(frameIntervalMs);
    frameClock.start();
    setMouseTracking(true);
}

VNPreviewWindow::~VNPreviewWindow()
{
    // The preview is not touched here: the core that owns it may already be gone. Its
    // programs are released by Qt with their context group, its textures by its texture
    // cache when the context is about to be destroyed.
    redrawTimer->stop();
    delete redrawTimer;
}

void VNPreviewWindow::SetLightingPreview(LightingPreview* preview)
{
    lightingPreview = preview;
    shadersLoaded = false;
    // The preview may outlive the widget (and the widget the preview, see the destructor).
    if (preview)
        preview->frameRequested = [widget = QPointer<VNPreviewWindow>(this)]
        {
            if (widget)
                widget->FrameRequested();
        };
    FrameRequested();
}

void VNPreviewWindow::FrameRequested()
{
    if (contextReported)
        return;
    if (resting)
    {
        frameClock.restart();
        resting = false;
    }
    update();
}

void VNPreviewWindow::showEvent(QShowEvent* event)
{
    QOpenGLWidget::showEvent(event);
    // Qt makes the context as the widget is first shown and laid out: asked right after.
    QTimer::singleShot(0, this, [this] { CheckContext(); });
}

void VNPreviewWindow::CheckContext()
{
    if (contextReported || !isVisible() || ContextMade())
        return;
    contextReported = true;
    redrawTimer->stop();
    if (contextMissing)
        contextMissing("no OpenGL 2.1 context could be made for it (the display's driver has "
                       "none, or there is too little memory)");
}

void VNPreviewWindow::initializeGL()
{
    QOpenGLFunctions* gl = context()->functions();
    gl->glClearColor(1, 0, 0, 1);
    if (lightingPreview)
    {
        lightingPreview->LoadShaders();
        shadersLoaded = true;
    }
    gl->glEnable(GL_TEXTURE_2D);
    gl->glEnable(GL_DEPTH_TEST);
}

void VNPreviewWindow::paintGL()
{
    if (!lightingPreview)
    {
        context()->functions()->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    LightingPreview& p = *lightingPreview;
    // Handed its preview after the context was made: load and size it once, here.
    if (!shadersLoaded)
    {
        p.LoadShaders();
        p.Resize(width(), height()); // widget pixels, as resizeGL and the mouse give
        p.display.pixelRatio = devicePixelRatioF();
        shadersLoaded = true;
    }
    p.DoNecessaryScreenshotStuff();
    p.RenderScene();
    ++framesDrawn;
    // A frame drawn at rest (an expose) counts no time: an orbit started without
    // asking for a frame then goes on from where it stood.
    const qint64 dt = frameClock.restart();
    p.StepFrame(resting ? 0.0f : static_cast<float>(dt));
    resting = !p.Moving();
    if (resting)
        redrawTimer->stop();
    else if (!redrawTimer->isActive())
        redrawTimer->start();
}

void VNPreviewWindow::resizeGL(int w, int h)
{
    std::cout << "Window size is now: " << w << " by " << h << "." << std::endl;
    if (lightingPreview)
    {
        lightingPreview->Resize(w, h);
        lightingPreview->display.pixelRatio = devicePixelRatioF();
    }
}

void VNPreviewWindow::SetTool(std::unique_ptr<PreviewTool> replacement)
{
    if (tool)
        tool->Leave();
    tool = std::move(replacement);
    toolCore = nullptr;
}

void VNPreviewWindow::SetMovesSelectedLight(bool on)
{
    movesSelectedLight = on;
}

PreviewTool* VNPreviewWindow::CurrentTool()
{
    // The default tool is made for the core the window set; a tool set from outside stays.
    const bool defaultTool = !tool || toolCore != nullptr;
    if (defaultTool && (toolCore != core || toolMovesSelectedLight != movesSelectedLight))
    {
        if (tool)
            tool->Leave();
        tool.reset();
        if (core && movesSelectedLight)
            tool = std::make_unique<MoveLightTool>(core);
        else if (core)
            tool = std::make_unique<LightTool>(core);
        toolCore = core;
        toolMovesSelectedLight = movesSelectedLight;
    }
    return tool.get();
}

void VNPreviewWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (PreviewTool* t = CurrentTool())
        t->Move(ToPreviewEvent(*event));
}

void VNPreviewWindow::mousePressEvent(QMouseEvent* event)
{
    if (PreviewTool* t = CurrentTool())
        t->Press(ToPreviewEvent(*event));
}

void VNPreviewWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (PreviewTool* t = CurrentTool())
        t->Release(ToPreviewEvent(*event));
}

void VNPreviewWindow::wheelEvent(QWheelEvent* event)
{
    // Horizontal turns are accepted and change nothing.
    const int delta = event->angleDelta().y();
    PreviewTool* t = CurrentTool();
    if (delta != 0 && t)
    {
        PreviewPointerEvent e =
            ToPreviewEvent(event->position().toPoint(), event->buttons(), event->modifiers());
        e.wheelDelta = delta;
        t->Wheel(e);
    }
    event->accept();
}

void VNPreviewWindow::enterEvent(QEvent* event)
{
    if (PreviewTool* t = CurrentTool())
        t->Enter();
    QOpenGLWidget::enterEvent(event);
}

void VNPreviewWindow::leaveEvent(QEvent* event)
{
    if (PreviewTool* t = CurrentTool())
        t->Leave();
    QOpenGLWidget::leaveEvent(event);
}
