/*
 * Gives a set the maps a render needs, lights the preview as the command line asks, and writes the
 * still and the GIF. All of it works on the core's current processor and its one lighting preview,
 * so each step builds on the state the last one left. Render draws the preview as it stands, so
 * PrepareMaps and ApplyLighting have to come before it. LightingOf does the part that can fail on
 * the line alone, and ApplyLighting counts on that having been checked.
 */
#include "SetRenderer.h"

#include "LightSettings.h"
#include "LightingPreview.h"
#include "LightingRender.h"
#include "RenderOptionParser.h"
#include "SavedLighting.h"
#include "VantorCore.h"

#include <utility>

SetRenderer::SetRenderer(VantorCore& core, const RenderOptions& options, std::string resourcePath)
    : core(core), options(options), resourcePath(std::move(resourcePath))
{
}

// LightingOf reads this file when the line names no -lightSettings.
std::string SetRenderer::SavedLightingPath(const std::string& resourcePath)
{
    return SavedLighting::ReadPath(SavedLighting::UserPath(),
                                   SavedLighting::InstalledPath(resourcePath));
}

// The flag tells whether the processor's normal array already holds this set's normals, which the
// depth step works from. A current processor must exist.
void SetRenderer::PrepareMaps(bool normalsInArray, const Say& progress) const
{
    ImageProcessor& processor = *core.GetCurrentProcessor();
    // Profiles or, without them, the picture.
    const bool source = processor.SufficientLightingProfiles() || processor.HasPicture();
    if (!core.HasNonDefaultImageOfType(ImageType::Normal) && source)
    {
        progress("generating normals for the render");
        // Replaces the caller's answer: the array now counts as filled only if the generation
        // succeeded.
        normalsInArray = core.AttemptNormalGeneration();
    }
    // Normals are looked up again because the step above may have had no source or failed; without
    // them no depth is made.
    if (!options.shadows || core.HasNonDefaultImageOfType(ImageType::Depth) ||
        !core.HasNonDefaultImageOfType(ImageType::Normal))
        return;
    if (!normalsInArray)
        processor.PopulateNormalArrayFromMap(core.flipNormalsY);
    progress("generating depth for the render's shadows");
    core.AttemptDepthGeneration();
}

bool SetRenderer::LightingOf(const RenderOptions& options, const std::string& resourcePath,
                             LightSettings& lighting, std::vector<std::string>& refused,
                             std::string& error)
{
    const bool named = !options.lightSettingsPath.empty();
    std::string unread;
    lighting.ReadFromFile(named ? options.lightSettingsPath : SavedLightingPath(resourcePath),
                          unread, &refused);
    if (options.lights.empty())
        return true;
    // Lights of a named file stay and count towards the limit; those of the saved lighting are
    // replaced, so they count as 0. With a limit of 16, a file of 14 and three -light make 17 and
    // are refused, while saved lighting of 14 and three -light give 3.
    const std::size_t kept = named ? static_cast<std::size_t>(lighting.lights.Count()) : 0;
    if (kept + options.lights.size() > static_cast<std::size_t>(LightList::MaxLights))
    {
        error = std::to_string(kept) + " lights of " + options.lightSettingsPath + " and " +
                std::to_string(options.lights.size()) + " -light make more than " +
                std::to_string(LightList::MaxLights) + ", the most a scene holds";
        return false;
    }
    LightList lights;
    if (named)
        lights = lighting.lights;
    else
        lights.First() = options.lights.front();
    // Without a named file the first -light already sits in First(), so adding starts at 1. With
    // one, every -light follows the file's lights.
    for (std::size_t i = named ? 0 : 1; i < options.lights.size(); ++i)
        lights.Add(options.lights[i]);
    lighting.lights = lights;
    return true;
}

void SetRenderer::ApplyLighting() const
{
    LightSettings s;
    std::vector<std::string> refused;
    std::string error;
    // The line was checked before any set was read: the lighting adds up.
    LightingOf(options, resourcePath, s, refused, error);
    if (options.noLightIcons)
        s.showLight = false;
    // Comes before the single flags below, which change one value each on top of these settings.
    core.SetLightSettings(s);
    LightingPreview& preview = *core.GetLightingPreviewPointer();
    // Light 1 from the line starts where the line puts it, at the orbit's height.
    if (!options.lights.empty() && options.lightSettingsPath.empty())
    {
        const Vector3D& p = options.lights.front().position;
        preview.lighting.firstLight().position = p;
        core.SetLightZPosition(p.z);
    }
    // Runs after the -light position, so -lightZ wins over the z given there.
    if (options.lightZ)
        core.SetLightZPosition(*options.lightZ);
    if (options.lightX)
        preview.lighting.firstLight().position.x = *options.lightX;
    if (options.lightY)
        preview.lighting.firstLight().position.y = *options.lightY;
    if (options.shader)
        core.SelectShader(*options.shader);
    // Set either way, so a line without -shadows turns shadowing off. The optional flags around it
    // leave the settings alone when absent.
    core.SetShadowing(options.shadows);
    if (options.celShadingLevels)
    {
        core.SetCelShading(true);
        core.SetCelShadingLevel(*options.celShadingLevels);
    }
    if (options.animation)
        preview.lighting.animationType = *options.animation;
}

// The two files are independent: a still that fails is reported and the GIF is still tried, but
// the result is then false.
bool SetRenderer::Render(const std::string& basePath, const Say& written, const Say& failed) const
{
    LightingPreview& preview = *core.GetLightingPreviewPointer();
    // Worked out once, so the still and the GIF share the same framing.
    const LightingRender::Framing framing = LightingRender::FramingOf(preview, true);
    bool ok = true;
    auto one = [&](const std::string& pattern, bool gif)
    {
        if (pattern.empty())
            return;
        const std::string path = RenderOptionParser::PathFor(pattern, basePath);
        std::string error;
        const bool saved = gif ? LightingRender::SaveGif(preview, framing, path, error)
                               : LightingRender::SaveStill(preview, framing, path, error);
        if (saved)
            written(path);
        else
            failed(path + " not written: " + error);
        ok = saved && ok;
    };
    one(options.stillPath, false);
    one(options.gifPath, true);
    return ok;
}
