/*
 * Opens a desktop OpenGL context on Mesa's surfaceless EGL platform, once per process. The steps
 * build on each other: check the client extension, get and initialise the display, bind the OpenGL
 * API, choose a config, then create the context. The first step that fails fills in the error and
 * ends the attempt. The outcome, good or bad, is kept in statics, so later calls repeat it without
 * touching EGL again.
 */
#include "SurfacelessEGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <memory>

namespace
{
// The table follows the numeric order of the EGL error codes, which run without gaps from
// EGL_NOT_INITIALIZED to EGL_CONTEXT_LOST, so the offset from the first is the index. EGL_SUCCESS
// lies just below that range and comes out as a number.
std::string ErrorName(EGLint code)
{
    static const char* const names[] = {
        "EGL_NOT_INITIALIZED",     "EGL_BAD_ACCESS",        "EGL_BAD_ALLOC",
        "EGL_BAD_ATTRIBUTE",       "EGL_BAD_CONFIG",        "EGL_BAD_CONTEXT",
        "EGL_BAD_CURRENT_SURFACE", "EGL_BAD_DISPLAY",       "EGL_BAD_MATCH",
        "EGL_BAD_NATIVE_PIXMAP",   "EGL_BAD_NATIVE_WINDOW", "EGL_BAD_PARAMETER",
        "EGL_BAD_SURFACE",         "EGL_CONTEXT_LOST"};
    if (code >= EGL_NOT_INITIALIZED && code <= EGL_CONTEXT_LOST)
        return names[code - EGL_NOT_INITIALIZED];
    return "EGL error " + std::to_string(code);
}

// Matches whole names in a space-separated list: a hit must start the list or follow a space, and
// end at a space or the terminator. Looking for EGL_foo therefore passes over EGL_foo_bar and goes
// on searching after it. A null list gives false.
bool HasExtension(const char* list, const char* name)
{
    const std::size_t length = std::strlen(name);
    for (const char* at = list; at && (at = std::strstr(at, name)); at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

std::unique_ptr<SurfacelessEGL> Make(std::string& error)
{
    // Client extensions: asked of no display, and null when libEGL predates them.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(client, "EGL_MESA_platform_surfaceless"))
    {
        error = "libEGL offers no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return nullptr;
    }
    // An extension function need not be exported by libEGL, so it is looked up at run time and may
    // be null.
    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
    {
        error = "libEGL has no eglGetPlatformDisplayEXT";
        return nullptr;
    }
    const EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        error = "the surfaceless EGL display could not be initialised (" +
                ErrorName(eglGetError()) + ")";
        return nullptr;
    }
    // EGL starts with OpenGL ES as the current API, and eglCreateContext makes a context for
    // whichever API is bound, so this has to come before it.
    if (!eglBindAPI(EGL_OPENGL_API))
    {
        error = "EGL on this machine offers no desktop OpenGL (" + ErrorName(eglGetError()) + ")";
        return nullptr;
    }
    // Pbuffer-capable, so Qt can give the context a surface of the same config when it
    // does not make it current without one.
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             24,
                             EGL_NONE};
    EGLConfig configs[64];
    EGLint count = 0;
    // A failed call is treated as no configs, so it ends in the same error as an empty match.
    if (!eglChooseConfig(display, wanted, configs, 64, &count))
        count = 0;
    auto egl = std::make_unique<SurfacelessEGL>();
    EGLConfig config = nullptr;
    // At least the sizes asked for match; the colour must be exactly 8 bits a channel.
    for (EGLint i = 0; i < count && !config; ++i)
    {
        EGLint red = 0, green = 0, blue = 0, alpha = 0;
        eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &red);
        eglGetConfigAttrib(display, configs[i], EGL_GREEN_SIZE, &green);
        eglGetConfigAttrib(display, configs[i], EGL_BLUE_SIZE, &blue);
        eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &alpha);
        // EGL sorts deeper colour first, so a config with 16 bits a channel could precede the
        // 8-bit ones. The exact test also keeps the struct's default colourSize of 8 true.
        if (red == 8 && green == 8 && blue == 8 && alpha == 8)
            config = configs[i];
    }
    if (!config)
    {
        error = "the surfaceless EGL display has no 8-bit RGBA OpenGL config with a depth buffer";
        return nullptr;
    }
    // Read back because the config may differ from the request: depth can exceed 24 bits, and
    // stencil was not asked for, so it may be 0 or more.
    EGLint depth = 0, stencil = 0;
    eglGetConfigAttrib(display, config, EGL_DEPTH_SIZE, &depth);
    eglGetConfigAttrib(display, config, EGL_STENCIL_SIZE, &stencil);
    egl->depthSize = depth;
    egl->stencilSize = stencil;
    // What the preview widget asks for; the driver may give a later compatible version.
    const EGLint version[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
    const EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, version);
    if (context == EGL_NO_CONTEXT)
    {
        error = "no OpenGL 2.1 context could be made on the surfaceless EGL display (" +
                ErrorName(eglGetError()) + ")";
        return nullptr;
    }
    egl->display = display;
    egl->context = context;
    return egl;
}
} // namespace

const SurfacelessEGL* SurfacelessEGL::Open(std::string& error)
{
    // Made once and never released: the context lives as long as the process.
    static std::string failure;
    // Initialised on the first call only, even when threads race. A failure is kept too: each
    // later call returns null and copies the same reason, while a success leaves the caller's
    // error untouched.
    static const std::unique_ptr<SurfacelessEGL> egl = Make(failure);
    if (!egl)
        error = failure;
    return egl.get();
}
