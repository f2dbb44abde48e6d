#include "CliRunner.h"

#include "ImageSet.h"
#include "VantorCore.h"

#include <unordered_set>

CliRunner::CliRunner(std::string resourcePath, std::ostream& errors)
    : resourcePath(std::move(resourcePath)), errors(errors)
{
}

int CliRunner::Run(const CliOptions& options)
{
    bool allWritten = true;
    std::unordered_set<std::string> done;
    const SuffixSet suffixes;
    for (const std::string& source : options.sources)
    {
        // Two members of one set name the same work.
        const ImageSet set(source, suffixes, false);
        if (set.valid && !done.insert(set.basePath).second)
            continue;
        if (!ProcessSet(source, options))
            allWritten = false;
    }
    return allWritten ? 0 : 1;
}

void CliRunner::Progress(const std::string& source, const std::string& stage) const
{
    errors << "VantorCLI: " << source << ": " << stage << std::endl;
}

bool CliRunner::ProcessSet(const std::string& source, const CliOptions& options)
{
    VantorCore core(resourcePath);
    bool refused = false;
    core.messageBox = [this, &source, &refused](const std::string& message, const std::string&) {
        errors << "VantorCLI: " << source << ": " << message << std::endl;
        refused = true;
    };
    core.imageWritten = [this, &source](const std::string& path) {
        Progress(source, "wrote " + path);
    };
    if (!core.LoadMultipleImageSets({source}) || refused)
        return false;
    core.SelectImageSet(0);
    ApplyParameters(core, options);

    if (!Generate(core, options, source) || refused)
        return false;
    return SaveOutputs(core, options) && !refused;
}

void CliRunner::ApplyParameters(VantorCore& core, const CliOptions& options) const
{
    auto take = [](auto& field, const auto& value) {
        if (value)
            field = *value;
    };
    take(core.normalRotationAmount, options.normalRotationAmount);
    take(core.normalRotationDirection, options.normalRotationDirection);
    take(core.normalBend, options.normalBend);
    core.autofixFlatNormals = options.flatFix;
    core.SetNormalsFlippedYStatus(options.flipY);
    take(core.lowFrequencyEmphasis, options.lowFrequencyEmphasis);
    take(core.depthRefinementSteps, options.depthRefinementSteps);
    take(core.aoConeGradient, options.aoConeGradient);
    take(core.aoBoxSize, options.aoBoxSize);
    take(core.aoStepSize, options.aoStepSize);
    take(core.aoLightFlatness, options.aoLightFlatness);
    take(core.paletteHeight, options.paletteHeight);
    core.paletteSampleLighting = options.paletteSampleLighting;
    take(core.anisotropyExpansionCount, options.anisotropyExpansionCount);
    take(core.anisotropyFormat, options.anisotropyFormat);
}

bool CliRunner::PrepareNormalsAndDepth(VantorCore& core, const CliOptions& options,
                                       const std::string& source) const
{
    ImageProcessor& processor = *core.GetCurrentProcessor();
    const bool normalsWanted = options.saveNormal || options.saveNormalOpacity;
    const bool depthWanted = options.saveDepth || options.saveNormalDepth;
    if (!processor.SufficientLightingProfiles() && !normalsWanted)
    {
        // Without profiles, a set's own maps can still feed what comes after them.
        if (processor.IsLoaded(ImageType::Normal))
        {
            Progress(source, "using the set's normal map");
            processor.PopulateNormalArrayFromMap(core.flipNormalsY);
            Progress(source, "generating depth");
            return core.AttemptDepthGeneration();
        }
        if (!depthWanted && processor.IsLoaded(ImageType::Depth))
        {
            Progress(source, "using the set's depth map");
            return true;
        }
    }
    Progress(source, "generating normals");
    if (!core.AttemptNormalGeneration())
        return false;
    if (!options.NeedsDepth())
        return true;
    Progress(source, "generating depth");
    return core.AttemptDepthGeneration();
}

bool CliRunner::Generate(VantorCore& core, const CliOptions& options,
                         const std::string& source) const
{
    if (options.NeedsNormals() && !PrepareNormalsAndDepth(core, options, source))
        return false;
    if (options.saveAO)
    {
        Progress(source, "generating ambient occlusion");
        if (!core.AttemptAOGeneration())
            return false;
    }
    const bool ownPalette = core.HasNonDefaultImageOfType(ImageType::Palette);
    if (options.savePalette || (options.saveIndex && !ownPalette))
    {
        Progress(source, "generating palette");
        if (!core.AttemptPaletteGeneration())
            return false;
    }
    if (options.saveIndex)
    {
        Progress(source, "generating index");
        if (!core.AttemptIndexGeneration())
            return false;
    }
    if (options.saveAnisotropy)
    {
        Progress(source, "generating anisotropy");
        if (!core.AttemptAnisotropyGeneration())
            return false;
    }
    return true;
}

bool CliRunner::SaveOutputs(VantorCore& core, const CliOptions& options) const
{
    const std::pair<bool, ImageType> outputs[] = {
        {options.saveNormal, ImageType::Normal},
        {options.saveDepth, ImageType::Depth},
        {options.saveNormalDepth, ImageType::NormalDepth},
        {options.saveNormalOpacity, ImageType::NormalOpacity},
        {options.saveAO, ImageType::AO},
        {options.savePalette, ImageType::Palette},
        {options.saveIndex, ImageType::Index},
        {options.saveAnisotropy, ImageType::Anisotropy},
    };
    bool ok = true;
    for (const auto& [wanted, type] : outputs)
        if (wanted)
            ok = core.SaveCurrentImageByType(type) && ok;
    return ok;
}
