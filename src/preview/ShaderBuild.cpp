/*
 * Turns the lights of a scene and two switches into preprocessor definitions for a fragment
 * shader. Of gathers the values, For resets those a source does not mention, and Apply writes the
 * rest into the text. The comparisons let a build serve as a map key, so that equal builds share
 * one program.
 */
#include "ShaderBuild.h"

#include "ShaderLights.h"

#include <algorithm>
#include <tuple>

namespace
{
// A plain text search: a name in a comment or inside a longer name counts as read too.
bool Reads(const std::string& source, const char* name)
{
    return source.find(name) != std::string::npos;
}

const char* Truth(bool b)
{
    return b ? "true" : "false";
}

// Both comparisons use this list, so a new field must be added here, or builds that differ only in
// it would count as the same.
auto Tied(const ShaderBuild& b)
{
    return std::tie(b.lights, b.shadows, b.shadowSteps, b.celShading, b.glossFromAlpha, b.falloff);
}
} // namespace

ShaderBuild ShaderBuild::Of(const ShaderLights& lights, bool celShading, bool glossFromAlpha)
{
    ShaderBuild b;
    b.lights = lights.count;
    b.shadows = lights.shadowCount;
    b.shadowSteps = static_cast<int>(lights.shadowSteps);
    b.celShading = celShading;
    b.glossFromAlpha = glossFromAlpha;
    // One light that fades is enough to turn the switch on for the whole program.
    for (int i = 0; i < lights.count; ++i)
        if (lights.falloffs[i].x() != 0 || lights.falloffs[i].y() != 0)
            b.falloff = true;
    return b;
}

bool ShaderBuild::Takes(const std::string& source)
{
    return Reads(source, "LIGHT_COUNT");
}

// A source that reads only LIGHT_COUNT gets the same result for 3 lights with 2 shadows as for 3
// lights with none. The light count itself is always kept.
ShaderBuild ShaderBuild::For(const std::string& source) const
{
    const ShaderBuild defaults;
    ShaderBuild b = *this;
    if (!Reads(source, "SHADOW_COUNT"))
        b.shadows = defaults.shadows;
    if (!Reads(source, "SHADOW_STEPS"))
        b.shadowSteps = defaults.shadowSteps;
    if (!Reads(source, "CEL_SHADING"))
        b.celShading = defaults.celShading;
    if (!Reads(source, "GLOSS_FROM_ALPHA"))
        b.glossFromAlpha = defaults.glossFromAlpha;
    if (!Reads(source, "FALLOFF"))
        b.falloff = defaults.falloff;
    return b;
}

std::string ShaderBuild::Apply(const std::string& source) const
{
    // The ".0" makes the step count a float literal: 24 becomes 24.0.
    const std::string definitions =
        "#define LIGHT_COUNT " + std::to_string(lights) + "\n#define SHADOW_COUNT " +
        std::to_string(shadows) + "\n#define SHADOW_STEPS " + std::to_string(shadowSteps) +
        ".0\n#define CEL_SHADING " + Truth(celShading) + "\n#define GLOSS_FROM_ALPHA " +
        Truth(glossFromAlpha) + "\n#define FALLOFF " + Truth(falloff) + "\n";
    std::string before;
    std::string after = source;
    const std::size_t first = source.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && source.compare(first, 8, "#version") == 0)
    {
        const std::size_t end = source.find('\n', first);
        // A source that ends on its #version line gets a line break, since the definitions must
        // start on a line of their own.
        before = end == std::string::npos ? source + "\n" : source.substr(0, end + 1);
        after = end == std::string::npos ? std::string() : source.substr(end + 1);
    }
    // The compiler's messages keep the file's line numbers: GLSL 1.20 numbers the line
    // after "#line n" as n + 1.
    const auto lines = std::count(before.begin(), before.end(), '\n');
    return before + definitions + "#line " + std::to_string(lines) + "\n" + after;
}

std::string ShaderBuild::Describe() const
{
    return std::to_string(lights) + (lights == 1 ? " light" : " lights") + " (" +
           std::to_string(shadows) + " casting shadows)";
}

bool ShaderBuild::operator<(const ShaderBuild& o) const
{
    return Tied(*this) < Tied(o);
}

bool ShaderBuild::operator==(const ShaderBuild& o) const
{
    return Tied(*this) == Tied(o);
}
