#pragma once

#include <memory>
#include <string>

class QOffscreenSurface;
class QOpenGLContext;

// A compatibility-profile GL context on an off-screen surface, current on the thread
// that made it, for renders without a window. Needs a QGuiApplication.
class OffscreenGL
{
public:
    OffscreenGL();
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    // False, with the reason, when no context can be made current.
    bool Create(std::string& error);

private:
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
};
