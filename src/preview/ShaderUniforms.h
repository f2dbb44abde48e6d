#pragma once

class QOpenGLShaderProgram;

// Uniform locations of one linked sprite program, looked up once after linking;
// -1 for a uniform the program does not use.
struct ShaderUniforms
{
    int normalMap = -1;
    int diffuseMap = -1;
    int specularMap = -1;
    int depthRange = -1;
    int depthMap = -1;
    int emissiveMap = -1;
    int aoMap = -1;
    int anisotropyMap = -1;
    int indexMap = -1;
    int paletteMap = -1;
    int directLightColour = -1;
    int ambientLightColour = -1;
    int ambientLightColour2 = -1;
    int lightPosition = -1;
    int useDirectionalLight = -1;
    int rotationMatrix = -1;
    int lightWrap = -1;
    int amplifyDepth = -1;
    int specMult = -1;
    int attenuationMultiplier = -1;
    int glossFromSpecAlpha = -1;
    int normalFlip = -1;
    int shadows = -1;
    int ambientMapStrength = -1;
    int celShadingLevel = -1;
    int textureResolution = -1;
    // The lights that are on, as arrays of up to LightList::MaxLights; the single light
    // uniforms above carry light 1 for shader files written before the list.
    int lightCount = -1;
    int lightShadowCount = -1;
    int shadowSteps = -1;
    int lightPositions = -1;
    int lightColours = -1;
    int lightFalloffs = -1;
    // The icon program's colour.
    int iconColour = -1;

    static ShaderUniforms LookUp(QOpenGLShaderProgram& program);
};
