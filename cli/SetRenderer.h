#pragma once

#include "RenderOptions.h"

#include <functional>
#include <string>
#include <vector>

class LightSettings;
class VantorCore;

// A line's renders of one loaded set, drawn by the set's own lighting preview in the
// current GL context at the maps' size, exactly as the window's "Native res" renders.
class SetRenderer
{
public:
    // (message) for progress, (message) for failures.
    using Say = std::function<void(const std::string&)>;

    SetRenderer(VantorCore& core, const RenderOptions& options, std::string resourcePath);

    // Makes the normals, and the depth shadows need, that the set has neither as a file
    // nor from the line's generation, when it has the profiles for them.
    void PrepareMaps(bool normalsInArray, const Say& progress) const;
    // Lighting from the settings file (or the saved lighting) and the line's flags.
    void ApplyLighting() const;
    // Writes the still and the GIF the line asks for; `written` is told each path.
    // False when any could not be written.
    bool Render(const std::string& basePath, const Say& written, const Say& failed) const;

    // The lighting file a line without -lightSettings uses: the window's saved one, else
    // the installed default.
    static std::string SavedLightingPath(const std::string& resourcePath);
    // The lighting a line renders with: the file's (refused light entries in `refused`),
    // its lights replaced by the line's -light ones or, from a -lightSettings file,
    // followed by them. False when that makes more lights than a scene holds.
    static bool LightingOf(const RenderOptions& options, const std::string& resourcePath,
                           LightSettings& lighting, std::vector<std::string>& refused,
                           std::string& error);

private:
    VantorCore& core;
    const RenderOptions& options;
    std::string resourcePath;
};
