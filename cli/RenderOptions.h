#pragma once

#include "AnimationType.h"
#include "LightList.h"
#include "ShaderEnum.h"

#include <optional>
#include <string>
#include <vector>

// What a line asks to be rendered, and how the sets are lit for it. Render paths may
// hold "{base}", replaced by each set's base path.
struct RenderOptions
{
    std::string stillPath;         // -render: PNG, JPEG or BMP by its extension
    std::string gifPath;           // -renderGif: a 30-frame light orbit
    std::string lightSettingsPath; // -lightSettings: the lighting file, with all its lights
    // -light, in order: they replace the saved lighting's lights, or follow the lights of
    // the -lightSettings file.
    std::vector<Light> lights;
    bool noLightIcons = false; // -noLightIcons
    std::optional<float> lightX;
    std::optional<float> lightY;
    std::optional<float> lightZ;
    std::optional<ShaderEnum> shader;
    bool shadows = false;
    std::optional<int> celShadingLevels; // cel shading on, with this many levels
    std::optional<AnimationType> animation;

    bool AnyRender() const { return !stillPath.empty() || !gifPath.empty(); }
    bool AnyLighting() const
    {
        return !lightSettingsPath.empty() || !lights.empty() || noLightIcons || lightX || lightY ||
               lightZ || shader || shadows || celShadingLevels || animation;
    }
};
