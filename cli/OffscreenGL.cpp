#include "OffscreenGL.h"

#include "SurfacelessEGL.h"

// EGL's types before Qt's header that names them.
#include <EGL/egl.h>
#include <QtPlatformHeaders/QEGLNativeContext>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QSurfaceFormat>

#include <fcntl.h>
#include <unistd.h>

namespace
{
enum class Route
{
    NotStarted,
    // Whatever QT_QPA_PLATFORM names, or the display's platform.
    Display,
    // Qt's eglfs platform, adopting the surfaceless context.
    Surfaceless,
    // No display, and EGL gave no context: renders fail with EGL's reason.
    Nothing,
};
Route route = Route::NotStarted;
std::string eglFailure;

bool Set(const char* name)
{
    return !qEnvironmentVariableIsEmpty(name);
}

// eglfs normally drives a board's own screen: keep it from every device. Its screen
// is never shown; its sizes are fixed so nothing is read from a frame buffer device,
// and the display Qt opens by default is the surfaceless one already made.
void PrepareEglfs()
{
    qputenv("QT_QPA_PLATFORM", "eglfs;offscreen");
    qputenv("QT_QPA_EGLFS_INTEGRATION", "none");
    qputenv("QT_QPA_EGLFS_FB", "/dev/null");
    qputenv("QT_QPA_EGLFS_WIDTH", "1024");
    qputenv("QT_QPA_EGLFS_HEIGHT", "768");
    qputenv("QT_QPA_EGLFS_DEPTH", "32");
    qputenv("QT_QPA_EGLFS_PHYSICAL_WIDTH", "271");
    qputenv("QT_QPA_EGLFS_PHYSICAL_HEIGHT", "203");
    qputenv("QT_QPA_EGLFS_DISABLE_INPUT", "1");
    qputenv("QT_QPA_ENABLE_TERMINAL_KEYBOARD", "1");
    qputenv("EGL_PLATFORM", "surfaceless");
}

QSurfaceFormat Compatibility21()
{
    // What the preview widget asks for: the renderer uses 2.1 compatibility functions.
    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    return format;
}
} // namespace

void OffscreenGL::StartApplication(int& argc, char** argv)
{
    // A platform the user names is kept, unless it is Qt's off-screen one, which can
    // give a context only through an X display.
    const QByteArray named = qgetenv("QT_QPA_PLATFORM");
    const bool ours = named.isEmpty() || named == "offscreen";
    route = Route::Display;
    if (ours && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY"))
    {
        route = SurfacelessEGL::Open(eglFailure) ? Route::Surfaceless : Route::Nothing;
        if (route == Route::Surfaceless)
            PrepareEglfs();
        else
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // A display that cannot be reached falls back to Qt's off-screen platform, where a
    // missing context is reported instead of aborting.
    else if (named.isEmpty())
        qputenv("QT_QPA_PLATFORM", Set("DISPLAY") ? "xcb;offscreen" : "wayland;offscreen");

    // eglfs takes a terminal on standard input for a console of its own: it hides the
    // cursor and catches Ctrl+C for an event loop this tool never runs. It looks only
    // as it starts, so it is shown none.
    int input = -1;
    if (route == Route::Surfaceless && isatty(STDIN_FILENO))
    {
        input = dup(STDIN_FILENO);
        const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (input < 0 || null < 0 || dup2(null, STDIN_FILENO) < 0)
        {
            if (input >= 0)
                close(input);
            input = -1;
        }
        if (null >= 0)
            close(null);
    }
    // Never destroyed: tearing it down unloads the GL driver, whose allocations of the
    // process lifetime the leak checker then cannot attribute to any library.
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
    if (input >= 0)
    {
        dup2(input, STDIN_FILENO);
        close(input);
    }
}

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
    switch (route)
    {
    case Route::Surfaceless:
        return CreateSurfaceless(error);
    case Route::Nothing:
        error = "there is no display (DISPLAY and WAYLAND_DISPLAY are unset), and " + eglFailure;
        return false;
    default:
        return CreateOnDisplay(error);
    }
}

bool OffscreenGL::CreateOnDisplay(std::string& error)
{
    const QSurfaceFormat format = Compatibility21();
    context = std::make_unique<QOpenGLContext>();
    context->setFormat(format);
    surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(format);
    surface->create();
    if (surface->isValid() && context->create() && context->makeCurrent(surface.get()) &&
        context->versionFunctions<QOpenGLFunctions_2_1>())
        return true;
    const std::string platform = QGuiApplication::platformName().toStdString();
    if (Set("DISPLAY"))
        error = "no OpenGL 2.1 context on the X display \"" + qgetenv("DISPLAY").toStdString() +
                "\" (Qt's platform: " + platform + ")";
    else if (Set("WAYLAND_DISPLAY"))
        error = "no OpenGL 2.1 context on the Wayland display \"" +
                qgetenv("WAYLAND_DISPLAY").toStdString() + "\" (Qt's platform: " + platform + ")";
    else
        error = "no OpenGL 2.1 context on Qt's \"" + platform + "\" platform";
    if (Set("DISPLAY") || Set("WAYLAND_DISPLAY"))
        error +=
            "; with DISPLAY and WAYLAND_DISPLAY unset, Mesa's surfaceless EGL is tried instead";
    return false;
}

bool OffscreenGL::CreateSurfaceless(std::string& error)
{
    std::string unused;
    const SurfacelessEGL* egl = SurfacelessEGL::Open(unused);
    error = "Qt's \"" + QGuiApplication::platformName().toStdString() +
            "\" platform could not take the surfaceless EGL context";
    if (!egl || QGuiApplication::platformName() != "eglfs")
        return false;
    context = std::make_unique<QOpenGLContext>();
    context->setNativeHandle(QVariant::fromValue(QEGLNativeContext(
        static_cast<EGLContext>(egl->context), static_cast<EGLDisplay>(egl->display))));
    // The config's own sizes: a pbuffer Qt makes for the surface must share it.
    QSurfaceFormat format = Compatibility21();
    format.setRedBufferSize(egl->colourSize);
    format.setGreenBufferSize(egl->colourSize);
    format.setBlueBufferSize(egl->colourSize);
    format.setAlphaBufferSize(egl->colourSize);
    format.setDepthBufferSize(egl->depthSize);
    format.setStencilBufferSize(egl->stencilSize);
    context->setFormat(format);
    surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(format);
    surface->create();
    if (!surface->isValid() || !context->create() || !context->makeCurrent(surface.get()))
        return false;
    if (!context->versionFunctions<QOpenGLFunctions_2_1>())
    {
        error = "the surfaceless EGL context offers no OpenGL 2.1 compatibility functions";
        return false;
    }
    error.clear();
    return true;
}
