/*
 * Builds an off-screen surface and a GL context of the same format, then makes the context current
 * on the calling thread. Create tests the steps in turn and reports a failure as text.
 */
#include "OffscreenGL.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QSurfaceFormat>

OffscreenGL::OffscreenGL() = default;

// Members are destroyed in reverse order of declaration, so the context goes before the surface it
// was current on.
OffscreenGL::~OffscreenGL()
{
    // Textures and programs of the sets' previews were released with their previews.
    if (context)
        context->doneCurrent();
}

bool OffscreenGL::Create(std::string& error)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    {
        error = "renders need a graphical application object";
        return false;
    }
    // What the preview widget asks for: the renderer uses 2.1 compatibility functions.
    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    context = std::make_unique<QOpenGLContext>();
    context->setFormat(format);
    surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(format);
    surface->create();
    // The order matters: looking up the 2.1 functions needs a context that is created and current,
    // and yields null when that context cannot offer them.
    if (!surface->isValid() || !context->create() || !context->makeCurrent(surface.get()) ||
        !context->versionFunctions<QOpenGLFunctions_2_1>())
    {
        error = "no OpenGL 2.1 context could be created on the \"" +
                QGuiApplication::platformName().toStdString() + "\" platform";
        return false;
    }
    return true;
}
