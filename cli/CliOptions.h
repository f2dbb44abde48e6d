#pragma once

#include <optional>
#include <string>
#include <vector>

// What one VantorCLI invocation asks for. Value flags left out keep the core's start
// values; switches left out are off.
struct CliOptions
{
    std::vector<std::string> sources;
    bool help = false;

    std::optional<float> normalRotationAmount;
    std::optional<float> normalRotationDirection;
    std::optional<float> normalBend;
    bool flatFix = false;
    bool flipY = false;

    bool saveNormal = false;
    bool saveNormalOpacity = false;

    bool AnySave() const { return saveNormal || saveNormalOpacity; }
    bool NeedsNormals() const { return saveNormal || saveNormalOpacity; }
};
