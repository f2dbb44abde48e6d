/*
 * Asks a program for its uniform locations by name and returns them as plain integers, so that
 * callers can set values without further string lookups.
 */
#include "ShaderUniforms.h"

#include <QOpenGLShaderProgram>

// The program must be linked first, and linking it again calls for a new lookup, since locations
// may move. A misspelt name gives -1 and no error, so these strings must match the GLSL names
// exactly.
ShaderUniforms ShaderUniforms::LookUp(QOpenGLShaderProgram& program)
{
    ShaderUniforms u;
    auto at = [&program](const char* name) { return program.uniformLocation(name); };
    u.normalMap = at("normalMap");
    u.diffuseMap = at("diffuseMap");
    u.specularMap = at("specularMap");
    u.depthRange = at("depthRange");
    u.depthMap = at("depthMap");
    u.emissiveMap = at("emissiveMap");
    u.aoMap = at("aoMap");
    u.anisotropyMap = at("anisotropyMap");
    u.indexMap = at("indexMap");
    u.paletteMap = at("paletteMap");
    u.directLightColour = at("directLightColour");
    u.ambientLightColour = at("ambientLightColour");
    u.ambientLightColour2 = at("ambientLightColour2");
    u.lightPosition = at("lightPosition");
    u.useDirectionalLight = at("useDirectionalLight");
    u.rotationMatrix = at("rotationMatrix");
    u.lightWrap = at("lightWrap");
    u.amplifyDepth = at("amplifyDepth");
    u.specMult = at("specMult");
    u.attenuationMultiplier = at("attenuationMultiplier");
    u.glossFromSpecAlpha = at("glossFromSpecAlpha");
    u.normalFlip = at("normalFlip");
    u.shadows = at("shadows");
    u.ambientMapStrength = at("ambientMapStrength");
    u.celShadingLevel = at("celShadingLevel");
    u.textureResolution = at("textureResolution");
    u.lightCount = at("lightCount");
    u.lightShadowCount = at("lightShadowCount");
    u.shadowSteps = at("shadowSteps");
    // For an array, the plain name gives the location of element 0, where an array upload starts.
    u.lightPositions = at("lightPositions");
    u.lightColours = at("lightColours");
    u.lightFalloffs = at("lightFalloffs");
    u.iconColour = at("iconColour");
    return u;
}
