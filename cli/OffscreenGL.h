#pragma once

#include <memory>
#include <string>

class QOffscreenSurface;
class QOpenGLContext;

// The batch tool's GL: a compatibility-profile context on an off-screen surface,
// current on the thread that made it, for renders without a window. With a display it
// is Qt's own context on that display; with neither DISPLAY nor WAYLAND_DISPLAY set it
// is a context of Mesa's surfaceless EGL platform, handed to Qt.
class OffscreenGL
{
public:
    // Makes the process's QGuiApplication, on the platform the context will need, and
    // never destroys it. Call once, before anything else of Qt's GUI.
    static void StartApplication(int& argc, char** argv);

    OffscreenGL();
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    // False, with what was tried, when no context can be made current.
    bool Create(std::string& error);

private:
    bool CreateOnDisplay(std::string& error);
    bool CreateSurfaceless(std::string& error);

    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
};
