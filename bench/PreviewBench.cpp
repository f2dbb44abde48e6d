// One preview frame of the example set at 1280 x 800 with each sprite program, shadows
// off and on. Needs a display (run under xvfb-run); skipped without one.
#include "LightingPreview.h"
#include "VantorCore.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
// The members are declared in the order they are created and would be destroyed in reverse: the
// core and the framebuffer before the context their GL objects belong to, the application last.
struct PreviewScene
{
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLFramebufferObject> framebuffer;
    std::unique_ptr<VantorCore> core;
};

// The example set with every map the generators make, drawn as the window would.
PreviewScene* Scene()
{
    // The lambda runs once, on the first call, and a null result is kept too, so a failed setup is
    // not tried again. The scene is never deleted, so no Qt or GL object is torn down during
    // static destruction.
    static PreviewScene* scene = []() -> PreviewScene*
    {
        // Tested before the application is created, because QGuiApplication ends the process when
        // it cannot connect to a display.
        if (!std::getenv("DISPLAY"))
            return nullptr;
        // QGuiApplication keeps a reference to argc and to the argv array, so both have to outlive
        // this function.
        static int argc = 1;
        static char name[] = "vantor_bench";
        static char* argv[] = {name, nullptr};
        auto* s = new PreviewScene;
        s->app = std::make_unique<QGuiApplication>(argc, argv);
        s->context = std::make_unique<QOpenGLContext>();
        s->surface = std::make_unique<QOffscreenSurface>();
        if (!s->context->create())
            return nullptr;
        s->surface->setFormat(s->context->format());
        s->surface->create();
        // The framebuffer, the GL calls and the shaders below all need a current context.
        if (!s->context->makeCurrent(s->surface.get()))
            return nullptr;
        // Without the depth attachment the depth test enabled below would have nothing to test
        // against.
        s->framebuffer = std::make_unique<QOpenGLFramebufferObject>(
            1280, 800, QOpenGLFramebufferObject::CombinedDepthStencil);
        s->framebuffer->bind();
        s->context->functions()->glEnable(GL_DEPTH_TEST);
        s->core = std::make_unique<VantorCore>(VANTOR_RESOURCE_PATH);
        VantorCore& core = *s->core;
        core.LoadDefaultSet();
        // The order follows the inputs: depth is made from the normals, AO from the depth, and the
        // index from the palette.
        core.AttemptNormalGeneration();
        core.AttemptDepthGeneration();
        core.AttemptAOGeneration();
        core.AttemptPaletteGeneration();
        core.AttemptIndexGeneration();
        LightingPreview& p = *core.GetLightingPreviewPointer();
        p.LoadShaders();
        p.Resize(1280, 800);
        core.SetDirectLightColour(Colour(1, 1, 0.85f), 0.8f);
        core.SetUpperAmbientColour(Colour(1, 1, 0.85f), 0.2f);
        core.SetLowerAmbientColour(Colour(0.85f, 0.85f, 1), 0.1f);
        p.lighting.aoIntensity = 1;
        return s;
    }();
    return scene;
}

void BM_PreviewFrame(benchmark::State& state)
{
    PreviewScene* s = Scene();
    if (!s)
    {
        state.SkipWithError("no display for an OpenGL context");
        return;
    }
    LightingPreview& p = *s->core->GetLightingPreviewPointer();
    // All runs share one scene, so each sets its program and shadows itself instead of inheriting
    // those of the run before.
    p.SelectShader(static_cast<ShaderEnum>(state.range(0)));
    p.lighting.shadows = state.range(1) != 0;
    QOpenGLFunctions* gl = s->context->functions();
    p.RenderScene(); // uploads the textures once
    // Waits for the GPU, so that the uploads do not spill into the first timed frame.
    gl->glFinish();
    for (auto _ : state)
    {
        p.RenderScene();
        // GL only queues commands; without this wait the loop would time their submission, not the
        // drawing.
        gl->glFinish();
    }
}
} // namespace

// Three programs with shadows off and on make six runs; range(0) is the program, range(1) the
// shadows.
BENCHMARK(BM_PreviewFrame)
    ->ArgNames({"program", "shadows"})
    ->ArgsProduct({{StandardPhong, CelPalette, PhongWard}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
