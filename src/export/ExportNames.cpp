#include "ExportNames.h"

#include "ImageSet.h"
#include "PathFunctions.h"
#include "SuffixSet.h"

#include <utility>

ExportTarget ExportTarget::Of(const ImageSet& set, const SuffixSet& suffixes,
                              const std::string& folder, bool normalsFlippedY)
{
    ExportTarget target;
    target.basePath = InFolder(folder, set.basePath);
    target.extension = set.extension;
    target.diffusePath = set.GetFilenameOfType(ImageType::Diffuse, suffixes);
    target.normalsFlippedY = normalsFlippedY;
    return target;
}

std::string InFolder(const std::string& folder, const std::string& path)
{
    if (folder.empty() || path.empty())
        return path;
    return folder + "/" + path.substr(path.rfind('/') + 1);
}

ExportNames::ExportNames(const ExportPreset& preset, ExportTarget target,
                         bool depthFromSixteenBitFile)
    : preset(preset), target(std::move(target)), depthFromSixteenBitFile(depthFromSixteenBitFile)
{
}

std::string ExportNames::Base() const
{
    if (!preset.namesFromDiffuse || target.diffusePath.empty())
        return target.basePath;
    // In the folder the maps go to, which need not be the diffuse map's.
    return GetDirectoryWithoutFilename(target.basePath) + "/" +
           GetFilenameWithoutExtension(target.diffusePath);
}

std::string ExportNames::ExtensionFor(bool sixteenBits) const
{
    return preset.png || sixteenBits || target.extension.empty() ? ".png" : target.extension;
}

bool ExportNames::SixteenBits(ImageType map) const
{
    if (map != ImageType::Depth && map != ImageType::NormalDepth)
        return false;
    if (preset.depthBits != 0)
        return preset.depthBits == 16;
    return map == ImageType::Depth && depthFromSixteenBitFile;
}

std::string ExportNames::SavedAs(ImageType map, const SuffixSet& suffixes) const
{
    if (preset.IsDefault() || !ExportPreset::IsPresetMap(map))
        return target.basePath + suffixes.GetSuffix(map) + target.extension;
    return FileOf(map);
}

std::string ExportNames::FileOf(ImageType map) const
{
    const std::string& suffix = preset.SuffixOf(map);
    if (suffix.empty())
        return {};
    return Base() + suffix + ExtensionFor(SixteenBits(map));
}

std::string ExportNames::FileOf(const PackedMap& map) const
{
    return Base() + map.suffix + ExtensionFor(map.bits == 16);
}

std::string ExportNames::GodotResourceFile() const
{
    return Base() + ".tres";
}
