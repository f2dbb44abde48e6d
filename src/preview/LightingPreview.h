#pragma once

#include "AnimationType.h"
#include "Camera.h"
#include "Colour.h"
#include "ShaderEnum.h"
#include "ShaderUniforms.h"
#include "Vector2D.h"
#include "Vector3D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ImageProcessor;
class LogOutput;
class QOpenGLShader;
class QOpenGLShaderProgram;

// The renderer behind the preview widget: every lighting and display setting, the sprite
// geometry, the light icon and the light's movement. Constructing one makes no GL calls;
// everything that draws needs the preview's context current.
class LightingPreview
{
public:
    explicit LightingPreview(ImageProcessor* processor);
    ~LightingPreview();
    LightingPreview(const LightingPreview&) = delete;
    LightingPreview& operator=(const LightingPreview&) = delete;

    bool takeScreenshot = false;
    bool recordGif = false;
    std::string renderFilename = "Default.png";
    bool renderAtNativeResolution = false;
    int viewWidth = 128;
    int viewHeight = 128;
    Colour directLightColour{0, 0, 0, 1};
    Colour upperAmbientColour{0, 0, 0, 1};
    Colour lowerAmbientColour{0, 0, 0, 1};
    Colour backgroundColour{0, 0, 0, 1};
    Camera camera{128, 128};
    ImageProcessor* processor;
    AnimationType animationType = NoAnimation;
    Vector3D lightPosition{-0.7f, 0.7f, 1.0f};
    bool showLight = true;
    bool shadows = false;
    float aoIntensity = 0;
    int celShadingLevels = 5;
    bool celShading = false;
    bool tiled = false;
    float lightWrap = 0;
    float depthMultiplier = 4.0f;
    float rotation = 0;
    float attenuation = 0;
    bool drawAsMesh = false;
    bool glossFromSpecAlpha = false;
    bool directionalLight = false;
    Vector2D cursorPosition{0, 0};
    int lastMouseX = 0;
    int lastMouseY = 0;
    bool leftButtonDown = false;
    bool rightButtonDown = false;
    float specularMultiplier = 1.0f;
    bool showDepthContours = false;
    LogOutput* log = nullptr;
    bool depthEditing = false;
    bool textureFiltering = false;
    float lightZSetting = 1.0f;
    bool normalsFlippedY = false;
    bool animating = false;
    float animationTime = 0;
    bool ambientColoursUnlocked = true;

    // Shaders and programs. Without a current context LoadShaders waits for the next frame.
    void LoadShaders();
    void ClearShaders();
    void SelectShader(ShaderEnum which);
    // The program the sprite is drawn with; null before the first load.
    QOpenGLShaderProgram* GetCurrentProgram() const { return currentProgram; }
    QOpenGLShaderProgram* GetProgram(ShaderEnum which) const;

    // Frame, in the widget's order
    // Pending still or animated renders; they are not built yet, so nothing is pending.
    void DoNecessaryScreenshotStuff() {}
    void ClearScreen();
    void DoPreDrawBinding();
    void RenderSprite();
    void DrawLight();
    void StepFrame(float dtMilliseconds);

    void MouseMoved(int x, int y);
    void Resize(int w, int h);
    void StartAnimation() { animating = true; }
    void StopAnimation() { animating = false; }
    void SetLightZPosition(float z);
    void SetLightAnimation(AnimationType type);

    // A whole frame into whatever framebuffer is bound (renders use it).
    void RenderScene(Camera* c);
    void RenderScene();

    // Width / height of the sprite: the normal map's when one is loaded, else 1.
    float GetSpriteAspect() const;
    // Half-size of the light icon at height z.
    static double LightIconHalfSize(float z) { return 0.5 / (5.0 - z); }

private:
    struct MeshCache
    {
        const void* processor = nullptr;
        const void* depthImage = nullptr;
        std::uint64_t revision = 0;
        float depthMultiplier = 0;
        std::vector<float> heights; // 101 x 101 grid points
    };

    QOpenGLShaderProgram* BoundSpriteProgram() const;
    const ShaderUniforms& UniformsOf(const QOpenGLShaderProgram* program) const;
    void BindTextures(QOpenGLShaderProgram& program, const ShaderUniforms& u);
    void SetLightingUniforms(QOpenGLShaderProgram& program, const ShaderUniforms& u);
    void DrawBillboard(float a);
    void DrawTiles(float a);
    void DrawMesh(float a);
    const std::vector<float>& MeshHeights();
    void Log(const std::string& text) const;
    // Compiles one file; false (with the compiler's log in the log) when it failed.
    bool CompileShaderFile(QOpenGLShader& shader, const std::string& file,
                           const std::string& logLine);
    bool LinkProgram(QOpenGLShaderProgram& program, const std::string& what);
    std::unique_ptr<QOpenGLShaderProgram> MakeFallbackProgram();

    // Shader members
    std::unique_ptr<QOpenGLShader> passthroughShader;
    std::unique_ptr<QOpenGLShader> phongShader;
    std::unique_ptr<QOpenGLShader> phongWardShader;
    std::unique_ptr<QOpenGLShader> celShader;
    std::unique_ptr<QOpenGLShader> depthEditingShader;
    std::unique_ptr<QOpenGLShader> phongSpineShader;
    std::unique_ptr<QOpenGLShader> simpleColourShader;
    std::vector<std::unique_ptr<QOpenGLShaderProgram>> programs;
    std::vector<ShaderUniforms> uniforms; // parallel to programs
    std::unique_ptr<QOpenGLShaderProgram> simpleColourProgram;
    QOpenGLShaderProgram* currentProgram = nullptr;
    // Drawn with when a program never built: the plain diffuse texture.
    std::unique_ptr<QOpenGLShaderProgram> fallbackProgram;
    ShaderUniforms fallbackUniforms;

    bool reloadPending = false;
    MeshCache meshCache;
};
