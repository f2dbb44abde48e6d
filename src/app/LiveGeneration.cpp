#include "LiveGeneration.h"

#include "VantorCore.h"

bool HasDraft(ImageType map)
{
    return map == ImageType::Depth || map == ImageType::AO;
}

bool GenerateMap(VantorCore& core, ImageType map, LiveQuality quality)
{
    ImageProcessor* processor = core.GetCurrentProcessor();
    // On from the first draft of a set's drags: new normals keep the last depth aside,
    // and each depth generation what the next drag starts from.
    if (processor && quality == LiveQuality::Draft)
        processor->SetDepthDrafts(true);
    switch (map)
    {
    case ImageType::Normal:
        return core.AttemptNormalGeneration();
    case ImageType::Depth:
    {
        if (quality == LiveQuality::Draft)
            return core.AttemptDepthDraft();
        const bool made = core.AttemptDepthGeneration();
        if (processor)
            processor->ReleaseDraftBase();
        return made;
    }
    case ImageType::AO:
        return quality == LiveQuality::Draft ? core.AttemptAODraft() : core.AttemptAOGeneration();
    case ImageType::Palette:
        return core.AttemptPaletteGeneration();
    case ImageType::Index:
        return core.AttemptIndexGeneration();
    case ImageType::Anisotropy:
        return core.AttemptAnisotropyGeneration();
    case ImageType::Specular:
        return core.AttemptSpecularGeneration();
    default:
        return false;
    }
}
