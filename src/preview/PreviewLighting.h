#pragma once

#include "AnimationType.h"
#include "Colour.h"
#include "LightSettings.h"
#include "Vector3D.h"

#include <algorithm>

// The lights the preview draws with and how light 1 moves. The user's lighting is the one
// settings record that the file and the Preview tab share; what the shaders take from it
// (each colour times its intensity) is worked out from the record when it is read.
struct PreviewLighting
{
    LightSettings settings = Unlit();
    AnimationType animationType = NoAnimation;
    // The light the Preview tab's light controls and the move tool work on.
    int selectedLight = 0;
    bool shadows = false;
    float aoIntensity = 0;
    int celShadingLevels = 5;
    bool celShading = false;
    bool glossFromSpecAlpha = false;
    float specularMultiplier = 1.0f;
    // Light 1's height: its z while it follows the cursor, the orbit's height.
    float lightZSetting = 1.0f;
    bool animating = false;
    float animationTime = 0;

    LightList& lights() { return settings.lights; }
    const LightList& lights() const { return settings.lights; }
    // Light 1: the cursor's and the orbits'.
    Light& firstLight() { return settings.lights.First(); }
    const Light& firstLight() const { return settings.lights.First(); }
    int SelectedIndex() const { return std::clamp(selectedLight, 0, lights().Count() - 1); }
    Light& SelectedLight() { return settings.lights[SelectedIndex()]; }
    const Light& SelectedLight() const { return settings.lights[SelectedIndex()]; }

    // A record from the file or the tab. Where light 1 stands is not part of it: the
    // light stays where the cursor or the orbit left it.
    void SetSettings(const LightSettings& s)
    {
        const Vector3D position = firstLight().position;
        settings = s;
        firstLight().position = position;
        selectedLight = SelectedIndex();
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
    float lightWrap() const { return settings.wrap; }
    bool ambientColoursUnlocked() const { return !settings.ambientLock; }

    // Black lights on black until the window applies the user's lighting.
    static LightSettings Unlit()
    {
        LightSettings s;
        const Colour black(0, 0, 0, 1);
        s.backgroundColour = s.lights.First().colour = s.upperAmbientColour = black;
        s.lowerAmbientColour = black;
        s.lights.First().intensity = s.upperAmbientIntensity = s.lowerAmbientIntensity = 1;
        return s;
    }
};
