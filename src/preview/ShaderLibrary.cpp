/*
 * Loads the preview's shader programs and makes further builds of them to suit the lights of a
 * scene. Load compiles each file for the plainest scene and keeps its source; Built later compiles
 * that source again with other definitions, against the same vertex shader, and stores the result
 * in variants. Programs, uniform locations and sources are parallel arrays indexed by slot, so the
 * three must change together. A program that cannot be had is replaced by an earlier one, the
 * plain build or the fallback.
 */
#include "ShaderLibrary.h"

#include "RegularFile.h"

#include <QOpenGLShader>
#include <QOpenGLShaderProgram>

#include <algorithm>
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
// The icon must stay the last row, since Load links the last row first and then the others. A slot
// is not a row number: Phong/Ward is the second row but has slot 2.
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

// False (with the compiler's log in the log) when the file is missing or broken. A file
// that takes a build's definitions is compiled for the plainest scene, one light and no
// switch on, which is also where any error in it shows.
bool CompileFile(QOpenGLShader& shader, const std::string& folder, const std::string& file,
                 const ShaderLibrary::LogLine& log, std::string& source)
{
    std::string error;
    if (!ReadRegularFile(folder + "Shaders/" + file, 1 << 20, source, error))
    {
        log("Couldn't read the shader file " + file + ": " + error + ".");
        return false;
    }
    // The definitions go only into the compiled copy. The caller gets the source as read, so that
    // Build can put other definitions into it.
    const std::string built = ShaderBuild::Takes(source) ? ShaderBuild().Apply(source) : source;
    if (!shader.compileSourceCode(built.c_str()))
    {
        log("The shader file " + file + " failed to compile:\n" + shader.log().toStdString());
        return false;
    }
    return true;
}

// Its sources are part of the code, so it does not depend on the shader folder. Null when the
// driver refuses them.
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

const char* WhatOf(int slot)
{
    for (const ProgramRow& row : programRows)
        if (row.slot == slot)
            return row.what;
    return "";
}

std::string WhatFor(int slot, const ShaderBuild& build)
{
    return std::string(WhatOf(slot)) + " program for " + build.Describe();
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
    // The builds go first, as their programs were linked with the shared vertex shader. The
    // sources stay, but Built reads one only for a program it finds in the table.
    variants.clear();
    vertexShader.reset();
    for (auto& shader : fragmentShaders)
        shader.reset();
    for (auto& program : programs)
        program.reset();
    uniforms = {};
    fallbackProgram.reset();
    loaded = false;
}

void ShaderLibrary::Load(const std::string& folder, const LogLine& logLine)
{
    // Moved out before Clear, which would otherwise destroy the programs that may be needed again.
    // A linked GL program still runs once its shaders are deleted. Those not put back are released
    // when this function returns.
    auto previous = std::move(programs);
    const auto previousUniforms = uniforms;
    const auto previousSources = sources;
    Clear();
    // Kept for Build, which logs long after Load has returned, so whatever the function refers to
    // must live as long.
    log = logLine;

    vertexShader = std::make_unique<QOpenGLShader>(QOpenGLShader::Vertex);
    log("Loading passthrough shader.");
    std::string vertexSource;
    // If the vertex shader fails, no file's program is linked and each slot falls back to its
    // previous program.
    const bool vertexOk = CompileFile(*vertexShader, folder, "Passthrough.vsd", log, vertexSource);
    bool compiled[SlotCount] = {};
    std::array<std::string, SlotCount> read;
    for (const ProgramRow& row : programRows)
    {
        auto& shader = fragmentShaders[static_cast<std::size_t>(row.slot)];
        shader = std::make_unique<QOpenGLShader>(QOpenGLShader::Fragment);
        log(row.logLine);
        compiled[row.slot] =
            CompileFile(*shader, folder, row.file, log, read[static_cast<std::size_t>(row.slot)]);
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
            // Locations belong to one linked program, so they are looked up after the link and
            // stored in the same slot.
            uniforms[k] = ShaderUniforms::LookUp(*program);
            programs[k] = std::move(program);
            sources[k] = std::move(read[k]);
        }
        else if (previous[k])
        {
            // The old source comes back with the old program. Otherwise Built would make its
            // variants from the file that has just failed.
            uniforms[k] = previousUniforms[k];
            programs[k] = std::move(previous[k]);
            sources[k] = previousSources[k];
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

// Finds the slot of a table program or of a variant, whose slot is the first part of its key. The
// fallback gives -1.
int ShaderLibrary::SlotOf(const QOpenGLShaderProgram* program) const
{
    // Empty slots and failed variants hold null too, so a null program would match one of them.
    if (!program)
        return -1;
    for (std::size_t k = 0; k < programs.size(); ++k)
        if (programs[k].get() == program)
            return static_cast<int>(k);
    for (const auto& [key, variant] : variants)
        if (variant.program.get() == program)
            return std::get<0>(key);
    return -1;
}

int ShaderLibrary::KindOf(const QOpenGLShaderProgram* program) const
{
    const int slot = SlotOf(program);
    // The icon's slot comes after the sprite programs and so gives -1.
    return slot < ShaderProgramCount ? slot : -1;
}

// On failure returns an empty Variant, which Built stores like any other. The shader and the
// program are kept together, and the program, declared after the shader, is destroyed first.
ShaderLibrary::Variant ShaderLibrary::Build(int slot, const ShaderBuild& build) const
{
    Variant v;
    const std::string what = "The " + WhatFor(slot, build);
    v.shader = std::make_unique<QOpenGLShader>(QOpenGLShader::Fragment);
    if (!v.shader->compileSourceCode(build.Apply(sources[static_cast<std::size_t>(slot)]).c_str()))
    {
        log(what + " failed to compile:\n" + v.shader->log().toStdString());
        return Variant();
    }
    v.program = std::make_unique<QOpenGLShaderProgram>();
    v.program->addShader(vertexShader.get());
    v.program->addShader(v.shader.get());
    if (!v.program->link())
    {
        log(what + " failed to link:\n" + v.program->log().toStdString());
        return Variant();
    }
    v.uniforms = ShaderUniforms::LookUp(*v.program);
    return v;
}

// May be called every frame: once a build exists, this costs only a few text searches and a map
// lookup.
QOpenGLShaderProgram* ShaderLibrary::Built(QOpenGLShaderProgram* program, const ShaderBuild& build)
{
    const int slot = SlotOf(program);
    if (slot < 0 || slot >= ShaderProgramCount || !vertexShader)
        return program;
    const std::size_t k = static_cast<std::size_t>(slot);
    // A program that is itself a variant has a valid slot but is not the one in the table, so it
    // comes back unchanged.
    if (programs[k].get() != program || !ShaderBuild::Takes(sources[k]))
        return program;
    // Scenes that differ only in something the source ignores get the same key and share one
    // program.
    const VariantKey key(slot, build.For(sources[k]));
    // Load has already compiled the table's program with exactly these default definitions.
    if (key.second == ShaderBuild())
        return program;
    auto found = variants.find(key);
    if (found == variants.end())
    {
        // Makes room before adding, so the map never holds more than MaxBuilds entries, failed
        // ones included. This destroys a program, so a pointer from an earlier call may no longer
        // be valid; ask again before each use.
        if (variants.size() >= MaxBuilds)
            variants.erase(std::min_element(variants.begin(), variants.end(),
                                            [](const auto& a, const auto& b)
                                            { return a.second.lastUse < b.second.lastUse; }));
        found = variants.emplace(key, Build(slot, key.second)).first;
        // The failed entry stays in the map with a null program, so later frames find it and
        // neither compile nor report it again while it is kept.
        if (!found->second.program && buildFailed)
            buildFailed(WhatFor(slot, key.second));
    }
    // The clock only goes up, so the smallest lastUse marks the build unused for longest. Failed
    // builds are stamped as well.
    found->second.lastUse = ++useClock;
    return found->second.program ? found->second.program.get() : program;
}

const ShaderUniforms& ShaderLibrary::UniformsOf(const QOpenGLShaderProgram* program) const
{
    if (!program)
        return fallbackUniforms;
    for (std::size_t k = 0; k < programs.size(); ++k)
    {
        if (programs[k].get() == program)
            return uniforms[k];
    }
    // Variants carry their own locations, since the linker may place uniforms differently in each
    // build.
    for (const auto& entry : variants)
        if (entry.second.program.get() == program)
            return entry.second.uniforms;
    return fallbackUniforms;
}
