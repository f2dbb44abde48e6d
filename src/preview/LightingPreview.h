#pragma once

#include "BillboardDrawer.h"
#include "Camera.h"
#include "MeshDrawer.h"
#include "PreviewDisplay.h"
#include "PreviewInput.h"
#include "PreviewLighting.h"
#include "ShaderEnum.h"
#include "ShaderLibrary.h"
#include "SpineDrawer.h"
#include "TileDrawer.h"
#include "Vector2D.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ImageProcessor;
class LogOutput;
class QImage;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QOpenGLShaderProgram;
class SpriteDrawer;
class TextureCache;

// The renderer behind the preview widget: the lighting, display and mouse state, the
// shader programs, the maps' textures and the sprite drawers. Constructing one makes no
// GL calls; everything that draws needs a GL context current.
class LightingPreview
{
public:
    explicit LightingPreview(ImageProcessor* processor);
    ~LightingPreview();
    LightingPreview(const LightingPreview&) = delete;
    LightingPreview& operator=(const LightingPreview&) = delete;

    // Pending still or animated render, performed by the next frame (a GIF when both are
    // set); with display.renderAtNativeResolution at the maps' size.
    bool takeScreenshot = false;
    bool recordGif = false;
    std::string renderFilename = "Default.png";
    PreviewLighting lighting;
    PreviewDisplay display;
    PreviewInput input;
    Camera camera{128, 128};
    ImageProcessor* processor;
    LogOutput* log = nullptr;
    // While a skeleton is held it is drawn (with the spine program) instead of the sprite,
    // and every frame advances it.
    std::unique_ptr<SpineData> spine;
    // The maps each atlas page of the skeleton is lit by, by page index; not owned. A page
    // with none (or past the end) takes the current set's.
    std::vector<const ImageProcessor*> spinePages;
    // Told when a click in the preview selected another light.
    std::function<void(int index)> lightSelected;
    // Told each pending render's file and, when it was not written, why (empty: written).
    std::function<void(const std::string& path, const std::string& error)> renderFinished;
    // Told when the program for the scene's lights failed to build (what it was for): the
    // preview then draws with light 1 alone.
    std::function<void(const std::string& what)> programFailed;
    // Told when something the next frame shows changed; the widget then draws one.
    std::function<void()> frameRequested;

    // Whoever changes what a frame shows (a setting, a map, the selection, a pending
    // render) asks for a frame: an idle window draws nothing otherwise.
    void RequestFrame() const;
    // Frames change by themselves while this holds: the orbit runs, a skeleton plays
    // or a mouse button is held; the widget keeps drawing until it no longer does.
    bool Moving() const;

    // Shaders and programs. Without a current context LoadShaders waits for the next frame.
    void LoadShaders();
    void ClearShaders();
    void SelectShader(ShaderEnum which);
    // The program the sprite is drawn with; null before the first load.
    QOpenGLShaderProgram* GetCurrentProgram() const { return currentProgram; }
    QOpenGLShaderProgram* GetProgram(ShaderEnum which) const { return shaders.Program(which); }
    const ShaderLibrary& Shaders() const { return shaders; }

    // The maps' textures of a context (null when it has drawn nothing), and of the
    // current one, made on first use.
    TextureCache* TexturesOf(const QOpenGLContext* context) const;
    TextureCache* CurrentTextures();

    // Frame, in the widget's order (RenderScene runs the middle of it)
    // Performs a pending render; an empty file name (a cancelled dialog) renders nothing.
    void DoNecessaryScreenshotStuff();
    // The light at fraction t of one orbit (t >= 0; below 0 it stays), one frame through
    // `c` (null: the preview's camera) into fbo, read back.
    QImage RenderAtAnimationTime(float t, QOpenGLFramebufferObject* fbo, Camera* c);
    // The GL state the frame expects of a new context, and the shaders.
    void InitialiseContext();
    void ClearScreen();
    void DoPreDrawBinding();
    void RenderSprite();
    void DrawLight();
    void StepFrame(float dtMilliseconds);

    void MouseMoved(int x, int y);
    void Resize(int w, int h);
    void StartAnimation()
    {
        lighting.animating = true;
        RequestFrame();
    }
    void StopAnimation()
    {
        lighting.animating = false;
        RequestFrame();
    }
    // Light 1's height, and the orbit's.
    void SetLightZPosition(float z);
    // The selected light's z: for light 1 the above.
    void SetSelectedLightZ(float z);
    void SetLightAnimation(AnimationType type);

    // A whole frame through `c` into whatever framebuffer is bound: clear, bind, sprite,
    // light. The widget's paint and the renders both draw through here.
    void RenderScene(Camera* c);
    void RenderScene();

    // Width / height of the sprite: the normal map's when one is loaded, else 1.
    float GetSpriteAspect() const;

private:
    // The program the sprite or skeleton is drawn with this frame: the chosen one, built
    // for the frame's lights.
    QOpenGLShaderProgram* DrawingProgram();
    // The maps' textures and the uniforms that follow their size.
    void BindMaps(QOpenGLShaderProgram& program, const ShaderUniforms& u,
                  const ImageProcessor& maps);
    void BindSpinePage(int page);
    void SetLightingUniforms(QOpenGLShaderProgram& program, const ShaderUniforms& u);
    SpriteDrawer& CurrentDrawer();
    void Log(const std::string& text) const;

    ShaderLibrary shaders;
    QOpenGLShaderProgram* currentProgram = nullptr;
    // Size of the frame buffer a render draws into; 0 while drawing to the widget.
    int targetWidth = 0;
    int targetHeight = 0;
    bool reloadPending = false;
    std::vector<std::unique_ptr<TextureCache>> textureCaches;
    BillboardDrawer billboard;
    TileDrawer tiles;
    MeshDrawer mesh;
    SpineDrawer skeletonDrawer;
};
