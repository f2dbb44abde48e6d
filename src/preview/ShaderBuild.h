#pragma once

#include <string>

struct ShaderLights;

// What a lit program is built for, given to its file as definitions ahead of the source:
// LIGHT_COUNT, SHADOW_COUNT, SHADOW_STEPS and the switches CEL_SHADING, GLOSS_FROM_ALPHA
// and FALLOFF. With the counts fixed the lights are unrolled, each reading its uniforms
// at a fixed index, and a switch that is off takes its code out: the software renderer
// runs every branch of a shader, taken or not.
struct ShaderBuild
{
    int lights = 1;
    int shadows = 0;
    int shadowSteps = 24;
    bool celShading = false;
    bool glossFromAlpha = false;
    // Whether any light fades with distance (an attenuation or a radius).
    bool falloff = false;

    static ShaderBuild Of(const ShaderLights& lights, bool celShading, bool glossFromAlpha);

    // Whether a source is built this way at all (it reads LIGHT_COUNT).
    static bool Takes(const std::string& source);
    // This build with what the source never reads at its defaults, so that a program is
    // built once whatever it ignores.
    ShaderBuild For(const std::string& source) const;
    // The source with the definitions after its #version line, which must stay first.
    std::string Apply(const std::string& source) const;
    std::string Describe() const;

    bool operator<(const ShaderBuild& o) const;
    bool operator==(const ShaderBuild& o) const;
};
