#include "VNPreviewWindow.h"

#include "LightingPreview.h"
#include "PreviewInputReceiver.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWheelEvent>

#include <iostream>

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
    redrawTimer->start(16);
    frameClock.start();
    setMouseTracking(true);
}

VNPreviewWindow::~VNPreviewWindow()
{
    // The preview is not touched here: the core that owns it may already be gone. Its
    // programs are released by Qt with their context group, its textures are queued.
    redrawTimer->stop();
    delete redrawTimer;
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
        shadersLoaded = true;
    }
    p.DoNecessaryScreenshotStuff();
    p.ClearScreen();
    p.DoPreDrawBinding();
    p.camera.SetOpenGLMatrices();
    p.RenderSprite();
    p.DrawLight();
    const qint64 dt = frameClock.restart();
    p.StepFrame(static_cast<float>(dt));
}

void VNPreviewWindow::resizeGL(int w, int h)
{
    std::cout << "Window size is now: " << w << " by " << h << "." << std::endl;
    if (lightingPreview)
        lightingPreview->Resize(w, h);
}

void VNPreviewWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (core)
        core->ReceiveMousePosition(event->pos().x(), event->pos().y());
}

void VNPreviewWindow::SendButton(QMouseEvent* event, bool released)
{
    if (!core)
        return;
    if (event->button() == Qt::LeftButton)
        core->ReceiveMouseButton(event->pos().x(), event->pos().y(), 0, released);
    else if (event->button() == Qt::RightButton)
        core->ReceiveMouseButton(event->pos().x(), event->pos().y(), 1, released);
}

void VNPreviewWindow::mousePressEvent(QMouseEvent* event)
{
    SendButton(event, false);
}

void VNPreviewWindow::mouseReleaseEvent(QMouseEvent* event)
{
    SendButton(event, true);
}

void VNPreviewWindow::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0 && core)
    {
        if (LightingPreview* p = core->GetLightingPreviewPointer())
        {
            const int steps = -(delta / 120);
            p->camera.Zoom(static_cast<float>(steps) * 0.75f);
        }
    }
    event->accept();
}
