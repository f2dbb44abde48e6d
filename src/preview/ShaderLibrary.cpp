#include "ShaderLibrary.h"

#include "RegularFile.h"

#include <QOpenGLShader>
#include <QOpenGLShaderProgram>

#include <iostream>

namespace
{
struct ProgramRow
{
    int slot;
    const char* file;
    const char* logLine;
    const char* what;
};

// In loading order, which is also what the log shows.
constexpr int iconSlot = ShaderProgramCount;
const ProgramRow programRows[] = {
    {StandardPhong, "StandardPhong.fsd", "Loading Phong shader.", "Standard Phong"},
    {PhongWard, "PhongWard.fsd", "Loading Phong/Ward shader.", "Phong/Ward"},
    {CelPalette, "CelPalette.fsd", "Loading cel shader.", "cel/palette"},
    {DepthEditing, "DepthEditing.fsd", "Loading depth editor shader.", "depth editing"},
    {PhongSpine, "PhongSpine.fsd", "Loading Phong spine shader.", "Phong spine"},
    {iconSlot, "SimpleColour.fsd", "Loading simple fragment shader.", "simple colour"},
};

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

// False (with the compiler's log in the log) when the file is missing or broken.
bool CompileFile(QOpenGLShader& shader, const std::string& folder, const std::string& file,
                 const ShaderLibrary::LogLine& log)
{
    std::string source, error;
    if (!ReadRegularFile(folder + "Shaders/" + file, 1 << 20, source, error))
    {
        log("Couldn't read the shader file " + file + ": " + error + ".");
        return false;
    }
    if (!shader.compileSourceCode(source.c_str()))
    {
        log("The shader file " + file + " failed to compile:\n" + shader.log().toStdString());
        return false;
    }
    return true;
}

std::unique_ptr<QOpenGLShaderProgram> MakeFallbackProgram()
{
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, fallbackVertexSource) ||
        !program->addShaderFromSourceCode(QOpenGLShader::Fragment, fallbackFragmentSource) ||
        !program->link())
        return nullptr;
    return program;
}

void PrintIfAny(const QString& text)
{
    if (!text.isEmpty())
        std::cout << text.toStdString() << std::endl;
}
} // namespace

ShaderLibrary::ShaderLibrary() = default;

ShaderLibrary::~ShaderLibrary()
{
    Clear();
}

void ShaderLibrary::Clear()
{
    // Programs and shaders are GL objects: without the context they cannot be released,
    // and without a vertex shader nothing was ever created.
    if (!vertexShader)
        return;
    vertexShader.reset();
    for (auto& shader : fragmentShaders)
        shader.reset();
    for (auto& program : programs)
        program.reset();
    uniforms = {};
    fallbackProgram.reset();
    loaded = false;
}

void ShaderLibrary::Load(const std::string& folder, const LogLine& log)
{
    auto previous = std::move(programs);
    const auto previousUniforms = uniforms;
    Clear();

    vertexShader = std::make_unique<QOpenGLShader>(QOpenGLShader::Vertex);
    log("Loading passthrough shader.");
    const bool vertexOk = CompileFile(*vertexShader, folder, "Passthrough.vsd", log);
    bool compiled[SlotCount] = {};
    for (const ProgramRow& row : programRows)
    {
        auto& shader = fragmentShaders[static_cast<std::size_t>(row.slot)];
        shader = std::make_unique<QOpenGLShader>(QOpenGLShader::Fragment);
        log(row.logLine);
        compiled[row.slot] = CompileFile(*shader, folder, row.file, log);
        if (row.slot == PhongSpine)
            PrintIfAny(shader->log());
    }

    // The icon links first, then the sprite programs in loading order.
    auto link = [&](const ProgramRow& row)
    {
        const std::size_t k = static_cast<std::size_t>(row.slot);
        std::unique_ptr<QOpenGLShaderProgram> program;
        if (vertexOk && compiled[row.slot])
        {
            program = std::make_unique<QOpenGLShaderProgram>();
            program->addShader(vertexShader.get());
            program->addShader(fragmentShaders[k].get());
            if (!program->link())
            {
                log(std::string("The ") + row.what + " program failed to link:\n" +
                    program->log().toStdString());
                program.reset();
            }
            else if (row.slot == PhongSpine)
                PrintIfAny(program->log());
        }
        if (program)
        {
            uniforms[k] = ShaderUniforms::LookUp(*program);
            programs[k] = std::move(program);
        }
        else if (previous[k])
        {
            uniforms[k] = previousUniforms[k];
            programs[k] = std::move(previous[k]);
        }
    };
    link(programRows[std::size(programRows) - 1]);
    for (std::size_t i = 0; i + 1 < std::size(programRows); ++i)
        link(programRows[i]);

    fallbackProgram = MakeFallbackProgram();
    if (fallbackProgram)
        fallbackUniforms = ShaderUniforms::LookUp(*fallbackProgram);
    loaded = true;
}

QOpenGLShaderProgram* ShaderLibrary::Program(ShaderEnum which) const
{
    const int k = static_cast<int>(which);
    if (k >= 0 && k < ShaderProgramCount && programs[static_cast<std::size_t>(k)])
        return programs[static_cast<std::size_t>(k)].get();
    return fallbackProgram.get();
}

const ShaderUniforms& ShaderLibrary::UniformsOf(const QOpenGLShaderProgram* program) const
{
    for (std::size_t k = 0; k < programs.size(); ++k)
    {
        if (program && programs[k].get() == program)
            return uniforms[k];
    }
    return fallbackUniforms;
}
