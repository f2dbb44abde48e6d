#pragma once

#include "LightList.h"

#include <QVector2D>
#include <QVector4D>

class QOpenGLShaderProgram;
struct ShaderUniforms;

// The lights as the sprite programs take them: only those that are on, the ones whose
// shadows are traced first (in list order within each group).
struct ShaderLights
{
    int count = 0;
    // Lights 0 to shadowCount - 1 cast shadows (none while shadows are off).
    int shadowCount = 0;
    // The most samples each of their marches takes: one light takes the full 24, more
    // share a budget, so that the frame's cost grows slowly with them.
    float shadowSteps = MaxShadowSteps;
    static constexpr float MaxShadowSteps = 24;
    static constexpr float ShadowSampleBudget = 32;
    // Homogeneous: a point light's position with w = 1, a directional light's unit
    // direction with w = 0 (a point at infinity, which lets a shader treat both alike).
    QVector4D positions[LightList::MaxLights];
    // rgb: the colour times the intensity; a: the light's brightest channel over the
    // brightest light's, exactly 1 for that one (where the summed light's cel steps fall).
    QVector4D colours[LightList::MaxLights];
    // Ten times the attenuation strength, and the inverse squared radius (0: no radius);
    // both 0 for a directional light.
    QVector2D falloffs[LightList::MaxLights];

    static ShaderLights From(const LightList& lights, bool shadows);
    static float ShadowStepsFor(int shadowCount);
    // The position a shader takes for a light.
    static QVector3D PositionOf(const Light& light);
    // Sets the arrays, and light 1 on the single-light uniforms shader files written
    // before the list use, of a bound program.
    void Upload(QOpenGLShaderProgram& program, const ShaderUniforms& u, const Light& first) const;
};
