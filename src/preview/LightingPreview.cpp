#include "LightingPreview.h"

#include "ImageProcessor.h"
#include "LogOutput.h"

#include <QFile>
#include <QMatrix2x2>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>
#include <QVector2D>
#include <QVector3D>

#include <cmath>
#include <iostream>

namespace
{
QOpenGLFunctions_2_1* GL()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? context->versionFunctions<QOpenGLFunctions_2_1>() : nullptr;
}

QVector3D ToQt(const Colour& c)
{
    return QVector3D(c.r, c.g, c.b);
}

const char* const fallbackVertexSource =
    "#version 120\n"
    "varying vec2 texCoord;\n"
    "void main() {\n"
    "  texCoord = gl_MultiTexCoord0.xy;\n"
    "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "}\n";
const char* const fallbackFragmentSource = "#version 120\n"
                                           "uniform sampler2D diffuseMap;\n"
                                           "varying vec2 texCoord;\n"
                                           "void main() {\n"
                                           "  gl_FragColor = texture2D(diffuseMap, texCoord);\n"
                                           "}\n";

constexpr int meshCells = 100;
} // namespace

LightingPreview::LightingPreview(ImageProcessor* processor) : processor(processor) {}

LightingPreview::~LightingPreview()
{
    ClearShaders();
}

void LightingPreview::Log(const std::string& text) const
{
    if (log)
        log->AppendText(text);
    else
        std::cout << text << std::endl;
}

// ---- Shaders ----------------------------------------------------------------------

bool LightingPreview::CompileShaderFile(QOpenGLShader& shader, const std::string& file,
                                        const std::string& logLine)
{
    Log(logLine);
    const std::string folder = processor ? processor->GetResourcePath() : std::string();
    const QString path = QString::fromUtf8((folder + "Shaders/" + file).c_str());
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
    {
        Log("Couldn't read the shader file " + file + ".");
        return false;
    }
    if (!shader.compileSourceCode(source.readAll()))
    {
        Log("The shader file " + file + " failed to compile:\n" + shader.log().toStdString());
        return false;
    }
    return true;
}

bool LightingPreview::LinkProgram(QOpenGLShaderProgram& program, const std::string& what)
{
    if (program.link())
        return true;
    Log("The " + what + " program failed to link:\n" + program.log().toStdString());
    return false;
}

std::unique_ptr<QOpenGLShaderProgram> LightingPreview::MakeFallbackProgram()
{
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, fallbackVertexSource) ||
        !program->addShaderFromSourceCode(QOpenGLShader::Fragment, fallbackFragmentSource) ||
        !program->link())
        return nullptr;
    return program;
}

void LightingPreview::ClearShaders()
{
    // Programs and shaders are GL objects: without the context they cannot be released,
    // and without a vertex shader nothing was ever created.
    if (!passthroughShader)
        return;
    passthroughShader.reset();
    phongShader.reset();
    phongWardShader.reset();
    celShader.reset();
    depthEditingShader.reset();
    phongSpineShader.reset();
    simpleColourShader.reset();
    programs.clear();
    uniforms.clear();
    simpleColourProgram.reset();
    fallbackProgram.reset();
    currentProgram = nullptr;
}

void LightingPreview::LoadShaders()
{
    // From a button handler the preview's context is not current: build at the next frame.
    if (!QOpenGLContext::currentContext())
    {
        reloadPending = true;
        return;
    }
    reloadPending = false;
    // A program that fails to build keeps the one that worked before it.
    std::vector<std::unique_ptr<QOpenGLShaderProgram>> previous = std::move(programs);
    std::vector<ShaderUniforms> previousUniforms = std::move(uniforms);
    std::unique_ptr<QOpenGLShaderProgram> previousIcon = std::move(simpleColourProgram);
    programs.clear();
    uniforms.clear();
    ClearShaders();

    passthroughShader = std::make_unique<QOpenGLShader>(QOpenGLShader::Vertex);
    phongShader = std::make_unique<QOpenGLShader>(QOpenGLShader::Fragment);
    phongWardShader = std::make_unique<QOpenGLShader>(QOpenGLShader::Fragment);
    celShader = std::make_unique<QOpenGLShader>(QOpenGLShader::Fragment);
    depthEditingShader = std::make_unique<QOpenGLShader>(QOpenGLShader::Fragment);
    phongSpineShader = std::make_unique<QOpenGLShader>(QOpenGLShader::Fragment);
    simpleColourShader = std::make_unique<QOpenGLShader>(QOpenGLShader::Fragment);

    const bool vertexOk =
        CompileShaderFile(*passthroughShader, "Passthrough.vsd", "Loading passthrough shader.");
    const bool phongOk =
        CompileShaderFile(*phongShader, "StandardPhong.fsd", "Loading Phong shader.");
    const bool wardOk =
        CompileShaderFile(*phongWardShader, "PhongWard.fsd", "Loading Phong/Ward shader.");
    const bool celOk = CompileShaderFile(*celShader, "CelPalette.fsd", "Loading cel shader.");
    const bool depthOk =
        CompileShaderFile(*depthEditingShader, "DepthEditing.fsd", "Loading depth editor shader.");
    const bool spineOk =
        CompileShaderFile(*phongSpineShader, "PhongSpine.fsd", "Loading Phong spine shader.");
    const std::string spineCompileLog = phongSpineShader->log().toStdString();
    if (!spineCompileLog.empty())
        std::cout << spineCompileLog << std::endl;
    const bool iconOk = CompileShaderFile(*simpleColourShader, "SimpleColour.fsd",
                                          "Loading simple fragment shader.");

    // Builds one program; null when a stage did not compile or it did not link.
    auto build = [&](QOpenGLShader* fragment, bool fragmentOk, const std::string& what)
    {
        if (!vertexOk || !fragmentOk)
            return std::unique_ptr<QOpenGLShaderProgram>();
        auto program = std::make_unique<QOpenGLShaderProgram>();
        program->addShader(passthroughShader.get());
        program->addShader(fragment);
        if (!LinkProgram(*program, what))
            return std::unique_ptr<QOpenGLShaderProgram>();
        return program;
    };

    simpleColourProgram = build(simpleColourShader.get(), iconOk, "simple colour");
    if (!simpleColourProgram)
        simpleColourProgram = std::move(previousIcon);

    // Linked in load order, listed in ShaderEnum order.
    std::unique_ptr<QOpenGLShaderProgram> built[ShaderProgramCount];
    built[StandardPhong] = build(phongShader.get(), phongOk, "Standard Phong");
    built[PhongWard] = build(phongWardShader.get(), wardOk, "Phong/Ward");
    built[CelPalette] = build(celShader.get(), celOk, "cel/palette");
    built[DepthEditing] = build(depthEditingShader.get(), depthOk, "depth editing");
    built[PhongSpine] = build(phongSpineShader.get(), spineOk, "Phong spine");
    if (built[PhongSpine])
    {
        const std::string spineLog = built[PhongSpine]->log().toStdString();
        if (!spineLog.empty())
            std::cout << spineLog << std::endl;
    }

    for (int i = 0; i < ShaderProgramCount; ++i)
    {
        const std::size_t k = static_cast<std::size_t>(i);
        if (built[i])
        {
            uniforms.push_back(ShaderUniforms::LookUp(*built[i]));
            programs.push_back(std::move(built[i]));
        }
        else if (k < previous.size() && previous[k])
        {
            uniforms.push_back(previousUniforms[k]);
            programs.push_back(std::move(previous[k]));
        }
        else
        {
            uniforms.emplace_back();
            programs.emplace_back();
        }
    }
    fallbackProgram = MakeFallbackProgram();
    if (fallbackProgram)
        fallbackUniforms = ShaderUniforms::LookUp(*fallbackProgram);
    currentProgram = GetProgram(StandardPhong);
}

QOpenGLShaderProgram* LightingPreview::GetProgram(ShaderEnum which) const
{
    const std::size_t k = static_cast<std::size_t>(which);
    if (k < programs.size() && programs[k])
        return programs[k].get();
    return fallbackProgram.get();
}

void LightingPreview::SelectShader(ShaderEnum which)
{
    if (which < 0 || which >= ShaderProgramCount || programs.empty())
        return;
    currentProgram = GetProgram(which);
}

const ShaderUniforms& LightingPreview::UniformsOf(const QOpenGLShaderProgram* program) const
{
    for (std::size_t k = 0; k < programs.size(); ++k)
    {
        if (programs[k].get() == program)
            return uniforms[k];
    }
    return fallbackUniforms;
}

QOpenGLShaderProgram* LightingPreview::BoundSpriteProgram() const
{
    return currentProgram;
}

// ---- Frame --------------------------------------------------------------------------

void LightingPreview::ClearScreen()
{
    QOpenGLFunctions_2_1* gl = GL();
    if (!gl)
        return;
    gl->glClearColor(backgroundColour.r, backgroundColour.g, backgroundColour.b, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void LightingPreview::BindTextures(QOpenGLShaderProgram& program, const ShaderUniforms& u)
{
    const bool linear = textureFiltering;
    processor->BindTextureOfType(ImageType::Normal, 0, u.normalMap, &program, linear);
    processor->BindTextureOfType(ImageType::Diffuse, 1, u.diffuseMap, &program, linear);
    processor->BindTextureOfType(ImageType::Specular, 3, u.specularMap, &program, linear);
    if (depthEditing && u.depthRange >= 0)
        program.setUniformValue(u.depthRange,
                                showDepthContours ? processor->GetDepthRange() : 0.0f);
    processor->BindTextureOfType(ImageType::Depth, 2, u.depthMap, &program, linear);
    processor->BindTextureOfType(ImageType::Emissive, 4, u.emissiveMap, &program, linear);
    processor->BindTextureOfType(ImageType::AO, 5, u.aoMap, &program, linear);
    processor->BindTextureOfType(ImageType::Anisotropy, 6, u.anisotropyMap, &program, linear);
    processor->BindTextureOfType(ImageType::Index, 7, u.indexMap, &program, linear);
    processor->BindTextureOfType(ImageType::Palette, 8, u.paletteMap, &program, linear);
}

void LightingPreview::SetLightingUniforms(QOpenGLShaderProgram& program, const ShaderUniforms& u)
{
    auto set = [&program](int location, auto value)
    {
        if (location >= 0)
            program.setUniformValue(location, value);
    };
    set(u.directLightColour, ToQt(directLightColour));
    set(u.ambientLightColour, ToQt(upperAmbientColour));
    set(u.ambientLightColour2,
        ToQt(ambientColoursUnlocked ? lowerAmbientColour : upperAmbientColour));
    QVector3D light(lightPosition.x, lightPosition.y, lightPosition.z);
    if (directionalLight)
        light = light.lengthSquared() > 0 ? light.normalized() : QVector3D(0, 0, 1);
    set(u.lightPosition, light);
    set(u.useDirectionalLight, directionalLight ? 1.0f : -1.0f);
    const float theta = drawAsMesh ? 0.0f : rotation * 0.017453333f;
    const float columns[4] = {std::cos(theta), -std::sin(theta), std::sin(theta), std::cos(theta)};
    // QMatrix2x2 takes rows; the uniform's columns are (cos, -sin) and (sin, cos).
    const float rows[4] = {columns[0], columns[2], columns[1], columns[3]};
    set(u.rotationMatrix, QMatrix2x2(rows));
    set(u.lightWrap, lightWrap);
    set(u.amplifyDepth, depthMultiplier * 0.03f);
    set(u.specMult, specularMultiplier);
    set(u.attenuationMultiplier, attenuation);
    if (&program == GetProgram(StandardPhong))
        set(u.glossFromSpecAlpha, glossFromSpecAlpha ? 1.0f : 0.0f);
    set(u.normalFlip, normalsFlippedY ? -1.0f : 1.0f);
    set(u.shadows, shadows ? 1.0f : 0.0f);
    set(u.ambientMapStrength, aoIntensity);
    set(u.celShadingLevel, celShading ? celShadingLevels - 0.5f : 1000.0f);
    QVector2D resolution(128, 128);
    if (textureFiltering)
        resolution = QVector2D(1000000, 1000000);
    else if (processor->IsLoaded(ImageType::Normal))
    {
        const Image* normal = processor->GetImage(ImageType::Normal);
        resolution = QVector2D(normal->Width(), normal->Height());
    }
    set(u.textureResolution, resolution);
}

void LightingPreview::DoPreDrawBinding()
{
    QOpenGLFunctions_2_1* gl = GL();
    if (!gl)
        return;
    // Textures of replaced maps, and a reload asked for between frames, wait for the
    // context to be current: here it is.
    Image::ReleasePendingTextures();
    if (reloadPending)
        LoadShaders();
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
    // Soft sprite edges over the background; alpha accumulates for renders.
    gl->glEnable(GL_BLEND);
    gl->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    QOpenGLShaderProgram* program = BoundSpriteProgram();
    if (program && program->bind() && processor)
    {
        const ShaderUniforms& u = UniformsOf(program);
        BindTextures(*program, u);
        SetLightingUniforms(*program, u);
    }
    if (drawAsMesh)
        gl->glRotatef(rotation, 0, 1, 0);
    else
        gl->glRotatef(rotation, 0, 0, 1);
}

float LightingPreview::GetSpriteAspect() const
{
    if (!processor || !processor->IsLoaded(ImageType::Normal))
        return 1;
    const Image* normal = processor->GetImage(ImageType::Normal);
    if (!normal || normal->Height() == 0)
        return 1;
    return static_cast<float>(normal->Width()) / static_cast<float>(normal->Height());
}

void LightingPreview::RenderSprite()
{
    if (!GL() || !processor)
        return;
    const float a = GetSpriteAspect();
    if (drawAsMesh && processor && processor->IsLoaded(ImageType::Depth))
        DrawMesh(a);
    else if (tiled)
        DrawTiles(a);
    else
        DrawBillboard(a);
}

void LightingPreview::DrawBillboard(float a)
{
    QOpenGLFunctions_2_1* gl = GL();
    gl->glBegin(GL_TRIANGLE_STRIP);
    gl->glTexCoord2f(0, 0);
    gl->glVertex2f(-a, 1);
    gl->glTexCoord2f(1, 0);
    gl->glVertex2f(a, 1);
    gl->glTexCoord2f(0, 1);
    gl->glVertex2f(-a, -1);
    gl->glTexCoord2f(1, 1);
    gl->glVertex2f(a, -1);
    gl->glEnd();
}

void LightingPreview::DrawTiles(float a)
{
    QOpenGLFunctions_2_1* gl = GL();
    for (int i = -2; i <= 2; ++i)
    {
        for (int j = -2; j <= 2; ++j)
        {
            const float fi = static_cast<float>(i), fj = static_cast<float>(j);
            gl->glBegin(GL_TRIANGLE_STRIP);
            gl->glTexCoord2f(fi, -fj);
            gl->glVertex2f((2 * fi - 1) * a, 2 * fj + 1);
            gl->glTexCoord2f(fi + 1, -fj);
            gl->glVertex2f((2 * fi + 1) * a, 2 * fj + 1);
            gl->glTexCoord2f(fi, 1 - fj);
            gl->glVertex2f((2 * fi - 1) * a, 2 * fj - 1);
            gl->glTexCoord2f(fi + 1, 1 - fj);
            gl->glVertex2f((2 * fi + 1) * a, 2 * fj - 1);
            gl->glEnd();
        }
    }
}

const std::vector<float>& LightingPreview::MeshHeights()
{
    // Sampling the depth field is the costly part of the mesh: redo it only when the
    // depth map or the multiplier changed.
    const Image* depth = processor->GetImage(ImageType::Depth);
    const std::uint64_t revision = depth ? depth->GetRevision() : 0;
    MeshCache& c = meshCache;
    if (c.processor == processor && c.depthImage == depth && c.revision == revision &&
        c.depthMultiplier == depthMultiplier && !c.heights.empty())
        return c.heights;
    const int points = meshCells + 1;
    c.heights.assign(static_cast<std::size_t>(points) * points, 0);
    for (int r = 0; r < points; ++r)
        for (int col = 0; col < points; ++col)
            c.heights[static_cast<std::size_t>(col + r * points)] =
                processor->GetDepthAt(col * 0.01f, r * 0.01f) * 0.03f * depthMultiplier;
    c.processor = processor;
    c.depthImage = depth;
    c.revision = revision;
    c.depthMultiplier = depthMultiplier;
    return c.heights;
}

void LightingPreview::DrawMesh(float a)
{
    QOpenGLFunctions_2_1* gl = GL();
    const std::vector<float>& z = MeshHeights();
    const int points = meshCells + 1;
    auto vertex = [&](int c, int r)
    {
        gl->glTexCoord2f(c * 0.01f, r * 0.01f);
        gl->glVertex3f((c - 50) * 2 * a / 100, -(r - 50) * 0.02f,
                       z[static_cast<std::size_t>(c + r * points)]);
    };
    for (int i = 0; i < meshCells; ++i)
    {
        gl->glBegin(GL_TRIANGLE_STRIP);
        for (int r = 0; r < meshCells; ++r)
        {
            vertex(i, r);
            vertex(i + 1, r);
            vertex(i, r + 1);
            vertex(i + 1, r + 1);
        }
        gl->glEnd();
    }
}

void LightingPreview::DrawLight()
{
    QOpenGLFunctions_2_1* gl = GL();
    if (!showLight || !gl)
        return;
    if (simpleColourProgram)
        simpleColourProgram->bind();
    else
    {
        gl->glUseProgram(0);
        gl->glColor3f(1, 1, 0.6f);
    }
    const double x = lightPosition.x, y = lightPosition.y, z = lightPosition.z;
    const double d = LightIconHalfSize(lightPosition.z);
    gl->glBegin(GL_LINE_LOOP);
    gl->glVertex3d(x - d, y, z);
    gl->glVertex3d(x, y + d, z);
    gl->glVertex3d(x + d, y, z);
    gl->glVertex3d(x, y - d, z);
    gl->glEnd();
}

void LightingPreview::StepFrame(float dtMilliseconds)
{
    if (leftButtonDown && !rightButtonDown)
    {
        if (!depthEditing)
            lightPosition = Vector3D(cursorPosition.x, cursorPosition.y, lightZSetting);
        return;
    }
    if (!animating)
        return;
    animationTime += dtMilliseconds;
    const float theta = animationTime * 0.017453333f * 0.3f;
    if (animationType == VerticalOrbit)
        lightPosition = Vector3D(1.5f * std::sin(theta), 1.5f * std::cos(theta), lightZSetting);
    else if (animationType == HorizontalOrbit)
        lightPosition = Vector3D(1.5f * std::sin(theta), -lightZSetting, 1.5f * std::cos(theta));
}

void LightingPreview::MouseMoved(int x, int y)
{
    const Vector2D previous = camera.GetPositionFromPixel(lastMouseX, lastMouseY, rotation);
    const Vector2D current = camera.GetPositionFromPixel(x, y, rotation);
    cursorPosition = current;
    lastMouseX = x;
    lastMouseY = y;
    if (leftButtonDown && rightButtonDown)
        camera.Zoom(current.y - previous.y);
    else if (leftButtonDown)
    {
        // Painting while depth editing belongs to the depth editor, not the light.
        if (!depthEditing)
            lightPosition = Vector3D(current.x, current.y, lightZSetting);
    }
    else if (rightButtonDown)
        camera.Pan(previous - current);
}

void LightingPreview::Resize(int w, int h)
{
    camera.Resize(w, h);
    viewWidth = w;
    viewHeight = h;
}

void LightingPreview::SetLightZPosition(float z)
{
    lightZSetting = z;
    if (!animating)
        lightPosition.z = z;
}

void LightingPreview::SetLightAnimation(AnimationType type)
{
    animationType = type;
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
    ClearScreen();
    DoPreDrawBinding();
    int w = viewWidth, h = viewHeight;
    if (renderAtNativeResolution && processor && processor->GetWidth() > 0)
    {
        w = processor->GetWidth();
        h = processor->GetHeight();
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
