#pragma once

#include "AnimationType.h"
#include "Colour.h"
#include "LightSettings.h"
#include "Vector3D.h"

// The light the preview draws with and how it moves. The user's lighting is the one
// settings record that the file and the Preview tab share; what the shaders take from it
// (each colour times its intensity) is worked out from the record when it is read.
struct PreviewLighting
{
    LightSettings settings = Unlit();
    AnimationType animationType = NoAnimation;
    Vector3D lightPosition{-0.7f, 0.7f, 1.0f};
    bool shadows = false;
    float aoIntensity = 0;
    int celShadingLevels = 5;
    bool celShading = false;
    bool glossFromSpecAlpha = false;
    float specularMultiplier = 1.0f;
    float lightZSetting = 1.0f;
    bool animating = false;
    float animationTime = 0;

    Colour directLightColour() const
    {
        return settings.directLightColour * settings.directLightIntensity;
    }
    Colour upperAmbientColour() const
    {
        return settings.upperAmbientColour * settings.upperAmbientIntensity;
    }
    Colour lowerAmbientColour() const
    {
        return settings.lowerAmbientColour * settings.lowerAmbientIntensity;
    }
    const Colour& backgroundColour() const { return settings.backgroundColour; }
    bool showLight() const { return settings.showLight; }
    bool directionalLight() const { return settings.directional; }
    float lightWrap() const { return settings.wrap; }
    float attenuation() const { return settings.attenuation; }
    bool ambientColoursUnlocked() const { return !settings.ambientLock; }

    // Black lights on black until the window applies the user's lighting.
    static LightSettings Unlit()
    {
        LightSettings s;
        const Colour black(0, 0, 0, 1);
        s.backgroundColour = s.directLightColour = s.upperAmbientColour = black;
        s.lowerAmbientColour = black;
        s.directLightIntensity = s.upperAmbientIntensity = s.lowerAmbientIntensity = 1;
        return s;
    }
};
