#pragma once

#include "ShaderBuild.h"
#include "ShaderEnum.h"
#include "ShaderUniforms.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

class QOpenGLShader;
class QOpenGLShaderProgram;

// The preview's shader programs as one table: the sprite programs in ShaderEnum order and
// the light icon's, all sharing the passthrough vertex shader, plus a plain diffuse
// fallback. Uniform locations are looked up once per link. Needs a current GL context.
class ShaderLibrary
{
public:
    using LogLine = std::function<void(const std::string&)>;

    ShaderLibrary();
    ~ShaderLibrary();
    ShaderLibrary(const ShaderLibrary&) = delete;
    ShaderLibrary& operator=(const ShaderLibrary&) = delete;

    // Compiles and links every program from folder + "Shaders/"; a program that fails
    // keeps the one that worked before it.
    void Load(const std::string& folder, const LogLine& logLine);
    void Clear();
    bool IsEmpty() const { return !loaded; }

    // The sprite program, or the fallback when that one never built (null before a load).
    QOpenGLShaderProgram* Program(ShaderEnum which) const;
    // Which sprite program `program` is, or one of its builds for a scene's lights; -1
    // for any other.
    int KindOf(const QOpenGLShaderProgram* program) const;
    // The sprite program built as `build` says when its file takes the definitions (see
    // ShaderBuild): built on first use and kept for the next frames. `program` itself
    // (which Load built for the plainest scene) for that scene, for a file that takes no
    // definitions, and when the build fails.
    QOpenGLShaderProgram* Built(QOpenGLShaderProgram* program, const ShaderBuild& build);
    // The light icon's program; null when it never built.
    QOpenGLShaderProgram* IconProgram() const { return programs[IconSlot].get(); }
    const ShaderUniforms& UniformsOf(const QOpenGLShaderProgram* program) const;

    // Told once per build that fails, with what it was for ("Standard Phong program for 2
    // lights (0 casting shadows)"); the log has the compiler's messages.
    std::function<void(const std::string& what)> buildFailed;

    // Builds kept at most; the least recently drawn go first.
    static constexpr std::size_t MaxBuilds = 32;
    std::size_t BuildCount() const { return variants.size(); }

private:
    static constexpr int IconSlot = ShaderProgramCount;
    static constexpr int SlotCount = ShaderProgramCount + 1;

    // One program's build; null when it failed (so that it is tried once).
    struct Variant
    {
        std::unique_ptr<QOpenGLShader> shader;
        std::unique_ptr<QOpenGLShaderProgram> program;
        ShaderUniforms uniforms;
        std::uint64_t lastUse = 0;
    };
    using VariantKey = std::pair<int, ShaderBuild>;

    int SlotOf(const QOpenGLShaderProgram* program) const;
    Variant Build(int slot, const ShaderBuild& build) const;

    LogLine log;
    std::unique_ptr<QOpenGLShader> vertexShader;
    std::array<std::unique_ptr<QOpenGLShader>, SlotCount> fragmentShaders;
    std::array<std::unique_ptr<QOpenGLShaderProgram>, SlotCount> programs;
    std::array<ShaderUniforms, SlotCount> uniforms;
    // The fragment source each program was built from.
    std::array<std::string, SlotCount> sources;
    std::map<VariantKey, Variant> variants;
    std::uint64_t useClock = 0;
    std::unique_ptr<QOpenGLShaderProgram> fallbackProgram;
    ShaderUniforms fallbackUniforms;
    bool loaded = false;
};
