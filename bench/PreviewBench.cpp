// One preview frame of the example set at 1024 x 1024 with each sprite program, shadows
// off and on, one light and sixteen (each casting shadows), and the first frame after the
// shaders load, which builds the program for the scene's lights. Needs a display (run
// under xvfb-run); skipped without one.
#include "LightingPreview.h"
#include "VantorCore.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
constexpr int FrameSize = 1024;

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
    static PreviewScene* scene = []() -> PreviewScene*
    {
        if (!std::getenv("DISPLAY"))
            return nullptr;
        // Programs are built afresh each time, not fetched from a previous run's cache.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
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
        if (!s->context->makeCurrent(s->surface.get()))
            return nullptr;
        s->framebuffer = std::make_unique<QOpenGLFramebufferObject>(
            FrameSize, FrameSize, QOpenGLFramebufferObject::CombinedDepthStencil);
        s->framebuffer->bind();
        s->context->functions()->glEnable(GL_DEPTH_TEST);
        s->core = std::make_unique<VantorCore>(VANTOR_RESOURCE_PATH);
        VantorCore& core = *s->core;
        core.LoadDefaultSet();
        core.AttemptNormalGeneration();
        core.AttemptDepthGeneration();
        core.AttemptAOGeneration();
        core.AttemptPaletteGeneration();
        core.AttemptIndexGeneration();
        LightingPreview& p = *core.GetLightingPreviewPointer();
        p.LoadShaders();
        p.Resize(FrameSize, FrameSize);
        core.SetDirectLightColour(Colour(1, 1, 0.85f), 0.8f);
        core.SetUpperAmbientColour(Colour(1, 1, 0.85f), 0.2f);
        core.SetLowerAmbientColour(Colour(0.85f, 0.85f, 1), 0.1f);
        p.lighting.aoIntensity = 1;
        return s;
    }();
    return scene;
}

// The program, shadows and light count of the case: light 1 where the window starts it,
// the others in a ring around the sprite. Null, the case skipped, without a display.
LightingPreview* SetUp(benchmark::State& state, QOpenGLFunctions*& gl)
{
    PreviewScene* s = Scene();
    if (!s)
    {
        state.SkipWithError("no display for an OpenGL context");
        return nullptr;
    }
    gl = s->context->functions();
    LightingPreview& p = *s->core->GetLightingPreviewPointer();
    p.SelectShader(static_cast<ShaderEnum>(state.range(0)));
    p.lighting.shadows = state.range(1) != 0;
    LightList& lights = p.lighting.lights();
    while (lights.Count() > 1)
        lights.Remove(lights.Count() - 1);
    for (int i = 1; i < state.range(2); ++i)
    {
        Light light = lights.First();
        const float angle = static_cast<float>(i) * 0.4f;
        light.position = Vector3D(1.2f * std::sin(angle), 1.2f * std::cos(angle), 0.8f);
        light.colour = Colour(0.5f + 0.5f * std::sin(angle), 0.8f, 0.5f + 0.5f * std::cos(angle));
        light.intensity = 0.2f;
        lights.Add(light);
    }
    return &p;
}

void BM_PreviewFrame(benchmark::State& state)
{
    QOpenGLFunctions* gl = nullptr;
    LightingPreview* set = SetUp(state, gl);
    if (!set)
        return;
    LightingPreview& p = *set;
    p.RenderScene(); // uploads the textures once
    gl->glFinish();
    for (auto _ : state)
    {
        p.RenderScene();
        gl->glFinish();
    }
}
// What a change of the light count costs the first frame after it.
void BM_FirstFrameAfterLoad(benchmark::State& state)
{
    QOpenGLFunctions* gl = nullptr;
    LightingPreview* set = SetUp(state, gl);
    if (!set)
        return;
    LightingPreview& p = *set;
    for (auto _ : state)
    {
        state.PauseTiming();
        p.LoadShaders();
        p.SelectShader(static_cast<ShaderEnum>(state.range(0)));
        gl->glFinish();
        state.ResumeTiming();
        p.RenderScene();
        gl->glFinish();
    }
}
} // namespace

BENCHMARK(BM_FirstFrameAfterLoad)
    ->ArgNames({"program", "shadows", "lights"})
    ->ArgsProduct({{StandardPhong, CelPalette, PhongWard}, {0, 1}, {1, 4, LightList::MaxLights}})
    ->UseRealTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The sprite programs, and the skeleton program over the example sprite's quad (it casts
// no shadows).
BENCHMARK(BM_PreviewFrame)
    ->ArgNames({"program", "shadows", "lights"})
    ->ArgsProduct({{StandardPhong, CelPalette, PhongWard}, {0, 1}, {1, LightList::MaxLights}})
    ->Args({PhongSpine, 0, 1})
    ->Args({PhongSpine, 0, LightList::MaxLights})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
