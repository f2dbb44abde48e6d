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

bool CliRunner::ProcessSet(const std::string& source, const CliOptions& options)
{
    VantorCore core(resourcePath);
    bool refused = false;
    core.messageBox = [this, &source, &refused](const std::string& message, const std::string&)
    {
        errors << "VantorCLI: " << source << ": " << message << std::endl;
        refused = true;
    };
    if (!core.LoadMultipleImageSets({source}) || refused)
        return false;
    core.SelectImageSet(0);
    ApplyParameters(core, options);

    if (options.NeedsNormals() && !core.AttemptNormalGeneration())
        return false;
    return SaveOutputs(core, options) && !refused;
}

void CliRunner::ApplyParameters(VantorCore& core, const CliOptions& options) const
{
    if (options.normalRotationAmount)
        core.normalRotationAmount = *options.normalRotationAmount;
    if (options.normalRotationDirection)
        core.normalRotationDirection = *options.normalRotationDirection;
    if (options.normalBend)
        core.normalBend = *options.normalBend;
    core.autofixFlatNormals = options.flatFix;
    core.SetNormalsFlippedYStatus(options.flipY);
}

bool CliRunner::SaveOutputs(VantorCore& core, const CliOptions& options) const
{
    bool ok = true;
    if (options.saveNormal)
        ok = core.SaveCurrentImageByType(ImageType::Normal) && ok;
    if (options.saveNormalOpacity)
        ok = core.SaveCurrentImageByType(ImageType::NormalOpacity) && ok;
    return ok;
}
