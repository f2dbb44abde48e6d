#pragma once

#include <string>

// Mesa's surfaceless EGL platform: a GL context with no display, window or pbuffer,
// which draws only into frame buffer objects. Used for renders on machines without a
// display server.
struct SurfacelessEGL
{
    // EGLDisplay and EGLContext, kept opaque so this header needs no EGL.
    void* display = nullptr;
    void* context = nullptr;
    // The config the context was made with: exact colour sizes, so a surface Qt makes
    // for it from these sizes gets the same config.
    int colourSize = 8;
    int depthSize = 0;
    int stencilSize = 0;

    // The process's one display and context, made on the first call; null, with what
    // failed, when Mesa's EGL cannot give one.
    static const SurfacelessEGL* Open(std::string& error);
};
