#pragma once

#include "ShaderEnum.h"
#include "ShaderUniforms.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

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
    void Load(const std::string& folder, const LogLine& log);
    void Clear();
    bool IsEmpty() const { return !loaded; }

    // The sprite program, or the fallback when that one never built (null before a load).
    QOpenGLShaderProgram* Program(ShaderEnum which) const;
    // The light icon's program; null when it never built.
    QOpenGLShaderProgram* IconProgram() const { return programs[IconSlot].get(); }
    const ShaderUniforms& UniformsOf(const QOpenGLShaderProgram* program) const;

private:
    static constexpr int IconSlot = ShaderProgramCount;
    static constexpr int SlotCount = ShaderProgramCount + 1;

    std::unique_ptr<QOpenGLShader> vertexShader;
    std::array<std::unique_ptr<QOpenGLShader>, SlotCount> fragmentShaders;
    std::array<std::unique_ptr<QOpenGLShaderProgram>, SlotCount> programs;
    std::array<ShaderUniforms, SlotCount> uniforms;
    std::unique_ptr<QOpenGLShaderProgram> fallbackProgram;
    ShaderUniforms fallbackUniforms;
    bool loaded = false;
};
