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

std::string SetRenderer::SavedLightingPath(const std::string& resourcePath)
{
    return SavedLighting::ReadPath(SavedLighting::UserPath(),
                                   SavedLighting::InstalledPath(resourcePath));
}

void SetRenderer::PrepareMaps(bool normalsInArray, const Say& progress) const
{
    ImageProcessor& processor = *core.GetCurrentProcessor();
    // Profiles or, without them, the picture.
    const bool source = processor.SufficientLightingProfiles() || processor.HasPicture();
    if (!core.HasNonDefaultImageOfType(ImageType::Normal) && source)
    {
        progress("generating normals for the render");
        normalsInArray = core.AttemptNormalGeneration();
    }
    if (!options.shadows || core.HasNonDefaultImageOfType(ImageType::Depth) ||
        !core.HasNonDefaultImageOfType(ImageType::Normal))
        return;
    if (!normalsInArray)
        processor.PopulateNormalArrayFromMap(core.flipNormalsY);
    progress("generating depth for the render's shadows");
    core.AttemptDepthGeneration();
}

void SetRenderer::ApplyLighting() const
{
    LightSettings s;
    s.ReadFromFile(options.lightSettingsPath.empty() ? SavedLightingPath(resourcePath)
                                                     : options.lightSettingsPath);
    core.SetLightSettings(s);
    LightingPreview& preview = *core.GetLightingPreviewPointer();
    if (options.lightZ)
        core.SetLightZPosition(*options.lightZ);
    if (options.lightX)
        preview.lighting.firstLight().position.x = *options.lightX;
    if (options.lightY)
        preview.lighting.firstLight().position.y = *options.lightY;
    if (options.shader)
        core.SelectShader(*options.shader);
    core.SetShadowing(options.shadows);
    if (options.celShadingLevels)
    {
        core.SetCelShading(true);
        core.SetCelShadingLevel(*options.celShadingLevels);
    }
    if (options.animation)
        preview.lighting.animationType = *options.animation;
}

bool SetRenderer::Render(const std::string& basePath, const Say& written, const Say& failed) const
{
    LightingPreview& preview = *core.GetLightingPreviewPointer();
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
