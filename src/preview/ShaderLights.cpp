/*
 * Packs the lights that are on into fixed arrays and sends them to a shader program's uniforms.
 * One pass over the list finds the brightest light, then two more fill the arrays, shadow casters
 * first, so that a light's index alone tells whether it casts. Upload later writes this snapshot,
 * plus one separately given light for the single-light uniforms.
 */
#include "ShaderLights.h"

#include "ShaderUniforms.h"

#include <QOpenGLShaderProgram>

#include <algorithm>
#include <cmath>

namespace
{
QVector3D ToQt(const Colour& c)
{
    return QVector3D(c.r, c.g, c.b);
}

float Brightest(const Colour& c)
{
    return std::max({c.r, c.g, c.b});
}
} // namespace

QVector3D ShaderLights::PositionOf(const Light& light)
{
    const QVector3D p(light.position.x, light.position.y, light.position.z);
    if (!light.Directional())
        return p;
    // A zero vector cannot be normalised to a unit direction, so +z stands in for it.
    return p.lengthSquared() > 0 ? p.normalized() : QVector3D(0, 0, 1);
}

ShaderLights ShaderLights::From(const LightList& lights, bool shadows)
{
    ShaderLights s;
    float brightest = 0;
    // Must finish before the first add, which divides by the result: lights whose brightest
    // channels are 2 and 0.5 get alphas 1 and 0.25.
    for (const Light& light : lights)
        if (light.on)
            brightest = std::max(brightest, Brightest(light.Radiance()));
    auto add = [&](const Light& light)
    {
        const int i = s.count++;
        const Colour radiance = light.Radiance();
        s.positions[i] = QVector4D(PositionOf(light), light.Directional() ? 0.0f : 1.0f);
        s.colours[i] =
            QVector4D(ToQt(radiance), brightest > 0 ? Brightest(radiance) / brightest : 0.0f);
        // Ten times, as the shaders always scaled it: the same product, made once.
        if (!light.Directional())
            s.falloffs[i] = QVector2D(10.0f * light.attenuation,
                                      light.radius > 0 ? 1 / (light.radius * light.radius) : 0.0f);
    };
    for (const Light& light : lights)
        if (light.on && shadows && light.castsShadows)
            add(light);
    // Taken between the two passes, while count still covers the casters alone.
    s.shadowCount = s.count;
    s.shadowSteps = ShadowStepsFor(s.shadowCount);
    for (const Light& light : lights)
        if (light.on && !(shadows && light.castsShadows))
            add(light);
    return s;
}

float ShaderLights::ShadowStepsFor(int shadowCount)
{
    if (shadowCount <= 0)
        return MaxShadowSteps;
    // The budget is split evenly and rounded down: one light is capped at 24, two get 16, three
    // get 10 (32 / 3 = 10.67).
    return std::min(MaxShadowSteps,
                    std::floor(ShadowSampleBudget / static_cast<float>(shadowCount)));
}

void ShaderLights::Upload(QOpenGLShaderProgram& program, const ShaderUniforms& u,
                          const Light& first) const
{
    // The argument's type picks the setUniformValue overload, so an int must stay an int and a
    // float a float to match the GLSL declaration.
    auto set = [&program](int location, auto value)
    {
        if (location >= 0)
            program.setUniformValue(location, value);
    };
    set(u.lightCount, count);
    set(u.lightShadowCount, shadowCount);
    set(u.shadowSteps, shadowSteps);
    // With no lights the arrays keep their old values; the count of 0 is already set.
    if (count > 0)
    {
        if (u.lightPositions >= 0)
            program.setUniformValueArray(u.lightPositions, positions, count);
        if (u.lightColours >= 0)
            program.setUniformValueArray(u.lightColours, colours, count);
        if (u.lightFalloffs >= 0)
            program.setUniformValueArray(u.lightFalloffs, falloffs, count);
    }
    set(u.directLightColour, first.on ? ToQt(first.Radiance()) : QVector3D());
    set(u.lightPosition, PositionOf(first));
    set(u.useDirectionalLight, first.Directional() ? 1.0f : -1.0f);
    set(u.attenuationMultiplier, first.attenuation);
}
