#pragma once

#include "AnimationType.h"
#include "Colour.h"
#include "Vector3D.h"

// The light the preview draws with and how it moves. Colours arrive multiplied by their
// intensities.
struct PreviewLighting
{
    Colour directLightColour{0, 0, 0, 1};
    Colour upperAmbientColour{0, 0, 0, 1};
    Colour lowerAmbientColour{0, 0, 0, 1};
    Colour backgroundColour{0, 0, 0, 1};
    AnimationType animationType = NoAnimation;
    Vector3D lightPosition{-0.7f, 0.7f, 1.0f};
    bool showLight = true;
    bool shadows = false;
    float aoIntensity = 0;
    int celShadingLevels = 5;
    bool celShading = false;
    float lightWrap = 0;
    float attenuation = 0;
    bool glossFromSpecAlpha = false;
    bool directionalLight = false;
    float specularMultiplier = 1.0f;
    float lightZSetting = 1.0f;
    bool animating = false;
    float animationTime = 0;
    bool ambientColoursUnlocked = true;
};
