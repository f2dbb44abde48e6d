/*
 * Keeps the preview's lighting, camera, texture and shader state and draws frames from it with
 * OpenGL 2.1. RenderScene clears the target, binds program, maps and uniforms, draws the sprite or
 * skeleton and finishes with the light icons; the widget and the off-screen renders share that
 * path and differ in the viewport size. Work that needs a context but is asked for without one,
 * such as a shader reload, waits as a flag until DoPreDrawBinding runs. StepFrame, the setters and
 * RenderAtAnimationTime write the same light 1 position, so the order in which they run decides
 * where the light is seen.
 */
#include "LightingPreview.h"

#include "ImageProcessor.h"
#include "LightIcons.h"
#include "LightTool.h"
#include "LightingRender.h"
#include "LogOutput.h"
#include "ShaderLights.h"
#include "TextureCache.h"

#include <QMatrix2x2>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLShaderProgram>
#include <QVector2D>
#include <QVector3D>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
// Null when no context is current or the current one can't offer the 2.1 functions; the drawing
// methods test for that and return without drawing.
QOpenGLFunctions_2_1* GL()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? context->versionFunctions<QOpenGLFunctions_2_1>() : nullptr;
}

QVector3D ToQt(const Colour& c)
{
    return QVector3D(c.r, c.g, c.b);
}
} // namespace

LightingPreview::LightingPreview(ImageProcessor* processor) : processor(processor)
{
    // The handler looks programFailed up when a build fails, so the callback can be set after
    // construction. It captures `this`, which stays valid because the preview can't be copied.
    shaders.buildFailed = [this](const std::string& what)
    {
        if (programFailed)
            programFailed(what);
    };
}

LightingPreview::~LightingPreview()
{
    ClearShaders();
}

void LightingPreview::RequestFrame() const
{
    if (frameRequested)
        frameRequested();
}

bool LightingPreview::Moving() const
{
    return (spine && spine->Moving()) || lighting.animating || input.leftButtonDown ||
           input.rightButtonDown;
}

void LightingPreview::Log(const std::string& text) const
{
    if (log)
        log->AppendText(text);
    else
        std::cout << text << std::endl;
}

// ---- Shaders ----------------------------------------------------------------------

void LightingPreview::ClearShaders()
{
    // currentProgram is borrowed from the library, so it is dropped together with the programs.
    shaders.Clear();
    currentProgram = nullptr;
}

void LightingPreview::LoadShaders()
{
    // From a button handler the preview's context is not current: build at the next frame.
    if (!QOpenGLContext::currentContext())
    {
        reloadPending = true;
        RequestFrame();
        return;
    }
    // Cleared before the build, so a load that fails is not tried again on each following frame.
    reloadPending = false;
    const std::string folder = processor ? processor->GetResourcePath() : std::string();
    shaders.Load(folder, [this](const std::string& line) { Log(line); });
    // A reload goes back to StandardPhong; an earlier SelectShader choice is not kept.
    currentProgram = GetProgram(StandardPhong);
}

void LightingPreview::SelectShader(ShaderEnum which)
{
    // A choice made before the first load is dropped, not remembered, and an out-of-range value
    // leaves the current program as it is.
    if (which < 0 || which >= ShaderProgramCount || shaders.IsEmpty())
        return;
    currentProgram = GetProgram(which);
    RequestFrame();
}

// ---- Textures -----------------------------------------------------------------------

TextureCache* LightingPreview::TexturesOf(const QOpenGLContext* context) const
{
    // The null test matters: a cache whose context was destroyed reports a null Context(), and a
    // null argument would otherwise match it.
    for (const auto& cache : textureCaches)
        if (context && cache->Context() == context)
            return cache.get();
    return nullptr;
}

TextureCache* LightingPreview::CurrentTextures()
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current)
        return nullptr;
    // Caches of destroyed contexts released their textures already.
    textureCaches.erase(std::remove_if(textureCaches.begin(), textureCaches.end(),
                                       [](const auto& c) { return c->Context() == nullptr; }),
                        textureCaches.end());
    if (TextureCache* cache = TexturesOf(current))
        return cache;
    // Held by unique_ptr so that pointers handed out earlier survive when the vector grows or
    // other caches are erased.
    textureCaches.push_back(std::make_unique<TextureCache>(current));
    return textureCaches.back().get();
}

// ---- Frame --------------------------------------------------------------------------

void LightingPreview::ClearScreen()
{
    QOpenGLFunctions_2_1* gl = GL();
    if (!gl)
        return;
    const Colour& background = lighting.backgroundColour();
    gl->glClearColor(background.r, background.g, background.b, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void LightingPreview::BindMaps(QOpenGLShaderProgram& program, const ShaderUniforms& u,
                               const ImageProcessor& maps)
{
    TextureCache* textures = CurrentTextures();
    if (!textures)
        return;
    // Texture units are fixed by map: 0 normal, 1 diffuse, 2 depth, 3 specular, 4 emissive, 5 AO,
    // 6 anisotropy, 7 index, 8 palette.
    const bool linear = display.textureFiltering;
    auto bind = [&](ImageType type, int unit, int location)
    { textures->BindTextureOfType(maps, type, unit, location, &program, linear); };
    bind(ImageType::Normal, 0, u.normalMap);
    // While depth editing the selection takes the diffuse unit and the edges the specular
    // one; both are sampled per texel, whatever the filtering setting.
    const Image* selection = display.depthEditing ? maps.GetSelectionTexture() : nullptr;
    // Both pointers stay null outside depth editing, so the tests below fall back to the ordinary
    // maps. The specular map itself is not bound while depth editing, even when there are no
    // edges.
    const Image* edges = display.depthEditing ? maps.GetEdgeTexture() : nullptr;
    if (selection && !selection->IsEmpty())
        textures->BindImage(*selection, 1, u.diffuseMap, &program, false);
    else
        bind(ImageType::Diffuse, 1, u.diffuseMap);
    if (edges && !edges->IsEmpty())
        textures->BindImage(*edges, 3, u.specularMap, &program, false);
    else if (!display.depthEditing)
        bind(ImageType::Specular, 3, u.specularMap);
    // Hidden contours are sent as a range of 0, since a uniform keeps its last value until it is
    // written again.
    if (display.depthEditing && u.depthRange >= 0)
        program.setUniformValue(u.depthRange,
                                display.showDepthContours ? maps.GetDepthRange() : 0.0f);
    bind(ImageType::Depth, 2, u.depthMap);
    bind(ImageType::Emissive, 4, u.emissiveMap);
    bind(ImageType::AO, 5, u.aoMap);
    bind(ImageType::Anisotropy, 6, u.anisotropyMap);
    bind(ImageType::Index, 7, u.indexMap);
    bind(ImageType::Palette, 8, u.paletteMap);
    // The resolution comes last so that a program without this uniform still gets its textures.
    if (u.textureResolution < 0)
        return;
    // Texels are drawn whole at the maps' own size: the normal map's, else the set's
    // working size (its profiles, depth or diffuse). A fixed coarse grid would draw a set
    // without normals in blocks of several of its pixels.
    QVector2D resolution(128, 128);
    // With filtering on, the grid is made far finer than the maps, so whole texels no longer show.
    if (display.textureFiltering)
        resolution = QVector2D(1000000, 1000000);
    else if (maps.IsLoaded(ImageType::Normal))
    {
        const Image* normal = maps.GetImage(ImageType::Normal);
        resolution = QVector2D(normal->Width(), normal->Height());
    }
    else if (maps.GetWidth() > 0 && maps.GetHeight() > 0)
        resolution = QVector2D(maps.GetWidth(), maps.GetHeight());
    program.setUniformValue(u.textureResolution, resolution);
}

QOpenGLShaderProgram* LightingPreview::DrawingProgram()
{
    // A held skeleton overrides the chosen shader. The library then returns the build that fits
    // the present lights, shadows, cel shading and gloss setting, so a change to one of these
    // takes effect at the next frame without a reload. The result can be null and callers test it.
    QOpenGLShaderProgram* program = spine ? GetProgram(PhongSpine) : currentProgram;
    const ShaderLights lights = ShaderLights::From(lighting.lights(), lighting.shadows);
    return shaders.Built(program,
                         ShaderBuild::Of(lights, lighting.celShading, lighting.glossFromSpecAlpha));
}

void LightingPreview::BindSpinePage(int page)
{
    // A negative page, one past the end and a null entry all end at the current set. With two
    // entries, page 1 uses the second and page 2 falls back.
    const ImageProcessor* maps = page >= 0 && page < static_cast<int>(spinePages.size())
                                     ? spinePages[static_cast<size_t>(page)]
                                     : nullptr;
    if (!maps)
        maps = processor;
    // The maps' uniforms go to the program DoPreDrawBinding bound earlier in the frame. Asking
    // again gives the same build as long as the lighting settings don't change while the frame is
    // drawn.
    QOpenGLShaderProgram* program = DrawingProgram();
    if (maps && program)
        BindMaps(*program, shaders.UniformsOf(program), *maps);
}

void LightingPreview::SetLightingUniforms(QOpenGLShaderProgram& program, const ShaderUniforms& u)
{
    // A location below 0 means the program has no such uniform, so one list of settings can serve
    // programs that differ in what they use.
    auto set = [&program](int location, auto value)
    {
        if (location >= 0)
            program.setUniformValue(location, value);
    };
    const PreviewLighting& l = lighting;
    // The record keeps colours and intensities apart; the shaders take their products.
    const Colour upperAmbient = l.upperAmbientColour();
    ShaderLights::From(l.lights(), l.shadows).Upload(program, u, l.firstLight());
    set(u.ambientLightColour, ToQt(upperAmbient));
    set(u.ambientLightColour2,
        ToQt(l.ambientColoursUnlocked() ? l.lowerAmbientColour() : upperAmbient));
    // The flat sprite's turn is passed to the shader as a matrix, in radians; for the mesh it is
    // the identity. At 90 degrees the columns are (0, -1) and (1, 0), which as rows gives 0, 1,
    // -1, 0.
    const float theta = display.drawAsMesh ? 0.0f : display.rotation * 0.017453333f;
    const float columns[4] = {std::cos(theta), -std::sin(theta), std::sin(theta), std::cos(theta)};
    // QMatrix2x2 takes rows; the uniform's columns are (cos, -sin) and (sin, cos).
    const float rows[4] = {columns[0], columns[2], columns[1], columns[3]};
    set(u.rotationMatrix, QMatrix2x2(rows));
    set(u.lightWrap, l.lightWrap());
    set(u.amplifyDepth, display.depthMultiplier * 0.03f);
    set(u.specMult, l.specularMultiplier);
    if (shaders.KindOf(&program) == StandardPhong)
        set(u.glossFromSpecAlpha, l.glossFromSpecAlpha ? 1.0f : 0.0f);
    set(u.normalFlip, display.normalsFlippedY ? -1.0f : 1.0f);
    set(u.shadows, l.shadows ? 1.0f : 0.0f);
    set(u.ambientMapStrength, l.aoIntensity);
    set(u.celShadingLevel, l.celShading ? l.celShadingLevels - 0.5f : 1000.0f);
}

void LightingPreview::DoPreDrawBinding()
{
    QOpenGLFunctions_2_1* gl = GL();
    if (!gl)
        return;
    // Textures of replaced maps, and a reload asked for between frames, wait for the
    // context to be current: here it is.
    if (TextureCache* textures = CurrentTextures())
        textures->Sweep();
    // Must come before DrawingProgram, because a reload replaces currentProgram.
    if (reloadPending)
        LoadShaders();
    // Starting from the identity keeps the rotation below from adding up frame after frame.
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
    // Soft sprite edges over the background; alpha accumulates for renders.
    gl->glEnable(GL_BLEND);
    gl->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    QOpenGLShaderProgram* program = DrawingProgram();
    // Without a program or a processor no maps or uniforms are set, but the blending and rotation
    // state still is.
    if (program && program->bind() && processor)
    {
        const ShaderUniforms& u = shaders.UniformsOf(program);
        BindMaps(*program, u, *processor);
        SetLightingUniforms(*program, u);
    }
    // The mesh turns about the vertical axis, like an object on a turntable; the flat sprite turns
    // in its own plane.
    if (display.drawAsMesh)
        gl->glRotatef(display.rotation, 0, 1, 0);
    else
        gl->glRotatef(display.rotation, 0, 0, 1);
}

float LightingPreview::GetSpriteAspect() const
{
    if (!processor || !processor->IsLoaded(ImageType::Normal))
        return 1;
    const Image* normal = processor->GetImage(ImageType::Normal);
    if (!normal || normal->Height() == 0)
        return 1;
    // One branch is a temporary, so this is a copy that the reference keeps alive until the
    // return. A 256 x 128 map has aspect 2; a window over the left half of it has 256 * 0.5 / 128
    // = 1.
    const TextureWindow& w = display.depthEditing ? TextureWindow() : display.window;
    return static_cast<float>(normal->Width()) * (w.u1 - w.u0) /
           (static_cast<float>(normal->Height()) * (w.v1 - w.v0));
}

SpriteDrawer& LightingPreview::CurrentDrawer()
{
    // Order decides: a skeleton beats the mesh, the mesh beats tiling, and the billboard is what
    // remains. Mesh mode without a depth map falls through to the flat drawers. The processor is
    // used unchecked here, so RenderSprite tests it first.
    if (spine)
    {
        // Handed over at each draw so the drawer follows when `spine` is replaced.
        skeletonDrawer.SetSkeleton(spine.get());
        return skeletonDrawer;
    }
    if (display.drawAsMesh && processor->IsLoaded(ImageType::Depth))
        return mesh;
    if (display.tiled)
        return tiles;
    return billboard;
}

void LightingPreview::RenderSprite()
{
    QOpenGLFunctions_2_1* gl = GL();
    if (!gl || !processor)
        return;
    DrawContext context;
    context.gl = gl;
    context.processor = processor;
    context.aspect = GetSpriteAspect();
    context.depthMultiplier = display.depthMultiplier;
    // A skeleton and the depth editor keep the context's default window; the frame window applies
    // to the plain sprite.
    if (!display.depthEditing && !spine)
        context.window = display.window;
    // Lets the skeleton's drawer switch to the maps of another atlas page partway through a draw.
    if (spine)
        context.bindPage = [this](int page) { BindSpinePage(page); };
    CurrentDrawer().Draw(context);
}

void LightingPreview::DrawLight()
{
    QOpenGLFunctions_2_1* gl = GL();
    if (!lighting.showLight() || !gl)
        return;
    QOpenGLShaderProgram* icon = shaders.IconProgram();
    // Without an icon program the location is -1, OpenGL's value for a uniform that doesn't exist.
    const int colour = icon ? shaders.UniformsOf(icon).iconColour : -1;
    LightIcons::Draw(*gl, icon, colour, lighting.lights(), lighting.SelectedIndex());
}

void LightingPreview::StepFrame(float dtMilliseconds)
{
    // Runs before the early returns below, so a skeleton keeps playing while a light is dragged.
    if (spine)
        spine->Update(dtMilliseconds);
    PreviewLighting& l = lighting;
    // A held left button overrides the orbit: it drags light 1 or, with the move tool,
    // the selected light (which the tool moves itself).
    if (input.leftButtonDown && !input.rightButtonDown)
    {
        if (!display.depthEditing && !input.movingSelectedLight)
            l.firstLight().position =
                Vector3D(input.cursorPosition.x, input.cursorPosition.y, l.lightZSetting);
        // Returning here also stops animationTime, so the orbit goes on from its old phase once
        // the button is released.
        return;
    }
    if (!l.animating)
        return;
    l.animationTime += dtMilliseconds;
    // 0.3 degrees per millisecond, so one orbit takes 1200 ms. At 300 ms theta is 90 degrees and
    // the vertical orbit has the light at x = 1.5, y = 0.
    const float theta = l.animationTime * 0.017453333f * 0.3f;
    Vector3D& p = l.firstLight().position;
    if (l.animationType == VerticalOrbit)
        p = Vector3D(1.5f * std::sin(theta), 1.5f * std::cos(theta), l.lightZSetting);
    else if (l.animationType == HorizontalOrbit)
        p = Vector3D(1.5f * std::sin(theta), -l.lightZSetting, 1.5f * std::cos(theta));
}

void LightingPreview::MouseMoved(int x, int y)
{
    // The old pixel is converted again with the present camera instead of reusing cursorPosition.
    // A pan or zoom since the last move changes which world point lies under that pixel, and a
    // stale point would make the drag jump.
    const Vector2D previous =
        camera.GetPositionFromPixel(input.lastMouseX, input.lastMouseY, display.rotation);
    const Vector2D current = camera.GetPositionFromPixel(x, y, display.rotation);
    input.cursorPosition = current;
    input.lastMouseX = x;
    input.lastMouseY = y;
    // A move with no button held changes nothing drawn.
    if (input.leftButtonDown || input.rightButtonDown)
        RequestFrame();
    LightTool::Drag(*this, previous, current);
}

void LightingPreview::Resize(int w, int h)
{
    camera.Resize(w, h);
    display.viewWidth = w;
    display.viewHeight = h;
}

void LightingPreview::SetLightZPosition(float z)
{
    RequestFrame();
    lighting.lightZSetting = z;
    // While the orbit runs, the next StepFrame places the light from lightZSetting, so writing z
    // here would be pointless; for the horizontal orbit the setting even becomes y, negated.
    if (!lighting.animating)
        lighting.firstLight().position.z = z;
}

void LightingPreview::SetSelectedLightZ(float z)
{
    RequestFrame();
    // Light 1 goes through SetLightZPosition so that lightZSetting follows; otherwise the next
    // drag or orbit step would put the old height back.
    if (lighting.SelectedIndex() == 0)
        SetLightZPosition(z);
    else
        lighting.SelectedLight().position.z = z;
}

void LightingPreview::SetLightAnimation(AnimationType type)
{
    RequestFrame();
    // Stored even when nothing will run, because RenderAtAnimationTime reads the type to choose
    // its orbit. animationTime is not reset, so a new orbit starts at the phase the last one
    // reached.
    lighting.animationType = type;
    if (type == NoAnimation)
        StopAnimation();
    else
        StartAnimation();
}

void LightingPreview::RenderScene(Camera* c)
{
    QOpenGLFunctions_2_1* gl = GL();
    if (!gl || !c)
        return;
    // Clearing before the viewport is set is fine, as glClear is not limited by it.
    ClearScreen();
    DoPreDrawBinding();
    // A render fills its frame buffer; the widget's counts device pixels, its sizes
    // logical ones.
    int w = targetWidth, h = targetHeight;
    // Zero targets mean the widget: a view of 800 x 600 at pixel ratio 1.5 gets a viewport of 1200
    // x 900.
    if (w <= 0 || h <= 0)
    {
        w = static_cast<int>(std::lround(display.viewWidth * display.pixelRatio));
        h = static_cast<int>(std::lround(display.viewHeight * display.pixelRatio));
    }
    gl->glViewport(0, 0, w, h);
    c->SetOpenGLMatrices();
    RenderSprite();
    DrawLight();
}

void LightingPreview::RenderScene()
{
    RenderScene(&camera);
}

// ---- Renders ------------------------------------------------------------------------

void LightingPreview::InitialiseContext()
{
    // These switches belong to the context, so a new context needs this call again, made while it
    // is current.
    if (QOpenGLFunctions_2_1* gl = GL())
    {
        gl->glEnable(GL_TEXTURE_2D);
        gl->glEnable(GL_DEPTH_TEST);
    }
    LoadShaders();
}

QImage LightingPreview::RenderAtAnimationTime(float t, QOpenGLFramebufferObject* fbo, Camera* c)
{
    if (!fbo || !fbo->bind())
        return QImage();
    // t = 0.25 puts the light at x = 1.5, and t = 1 is the same place as t = 0. The new position
    // stays in `lighting` afterwards; a caller that wants the old one back must save it, as
    // SaveGif does.
    if (t >= 0)
    {
        // The orbit of StepFrame at phase t; no animation orbits vertically. Only light 1
        // moves.
        const float theta = t * 2 * 3.1416f;
        Vector3D& p = lighting.firstLight().position;
        p.x = 1.5f * std::sin(theta);
        if (lighting.animationType == HorizontalOrbit)
        {
            p.y = -lighting.lightZSetting;
            p.z = 1.5f * std::cos(theta);
        }
        else
        {
            p.y = 1.5f * std::cos(theta);
            p.z = lighting.lightZSetting;
        }
    }
    // Makes RenderScene size its viewport by the buffer. The reset after the draw is needed, or
    // the widget's next paint would use the render's size.
    targetWidth = fbo->width();
    targetHeight = fbo->height();
    RenderScene(c ? c : &camera);
    targetWidth = targetHeight = 0;
    QImage image = fbo->toImage();
    // Goes back to the context's default framebuffer, not to one that was bound before this call.
    fbo->release();
    return image;
}

void LightingPreview::DoNecessaryScreenshotStuff()
{
    if (!takeScreenshot && !recordGif)
        return;
    // The request is copied and both flags are cleared before any work. A failed render or an
    // empty name is then not repeated at the next frame, and a request made from renderFinished is
    // not wiped out.
    const bool gif = recordGif;
    const std::string path = renderFilename;
    takeScreenshot = recordGif = false;
    if (path.empty())
        return;
    const LightingRender::Framing framing =
        LightingRender::FramingOf(*this, display.renderAtNativeResolution);
    std::string error;
    const bool written = gif ? LightingRender::SaveGif(*this, framing, path, error)
                             : LightingRender::SaveStill(*this, framing, path, error);
    if (written)
        Log("Lighting render saved to " + path + ".");
    else
        Log("Couldn't save the lighting render to " + path + ": " + error + ".");
    if (renderFinished)
        renderFinished(path, written ? std::string() : error);
}
