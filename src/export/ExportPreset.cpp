#include "ExportPreset.h"

#include "SuffixSet.h"

#include <algorithm>

namespace
{
std::size_t MapIndex(ImageType map)
{
    const auto& maps = ExportPreset::Maps;
    return static_cast<std::size_t>(std::find(maps.begin(), maps.end(), map) - maps.begin());
}
} // namespace

ExportPreset ExportPreset::Default()
{
    ExportPreset preset;
    preset.name = "Vantor";
    const SuffixSet suffixes;
    for (std::size_t i = 0; i < Maps.size(); ++i)
        preset.suffixes[i] = suffixes.GetSuffix(Maps[i]);
    return preset;
}

bool ExportPreset::IsDefault() const
{
    const ExportPreset plain = Default();
    return !png && !namesFromDiffuse && green == GreenConvention::AsGenerated &&
           transparency == NormalTransparency::Computed && depthBits == 0 && !godotResource &&
           suffixes == plain.suffixes && packed.empty();
}

bool ExportPreset::IsPresetMap(ImageType type)
{
    return MapIndex(type) < Maps.size();
}

const std::string& ExportPreset::SuffixOf(ImageType map) const
{
    static const std::string none;
    const std::size_t i = MapIndex(map);
    return i < Maps.size() ? suffixes[i] : none;
}

std::vector<ImageType> ExportPreset::PackedSources() const
{
    std::vector<ImageType> sources;
    for (const PackedMap& map : packed)
        for (const ChannelSource& channel : map.channels)
        {
            ImageType read = channel.map;
            if (channel.kind == ChannelSource::Kind::Constant)
                continue;
            if (channel.kind == ChannelSource::Kind::Gloss)
                read = ImageType::Specular;
            else if (channel.kind == ChannelSource::Kind::Opacity)
                read = ImageType::Diffuse;
            if (std::find(sources.begin(), sources.end(), read) == sources.end())
                sources.push_back(read);
        }
    return sources;
}

const char* GreenConventionLabel(GreenConvention green)
{
    switch (green)
    {
    case GreenConvention::Up:
        return "Y+ (OpenGL, Godot, Unity)";
    case GreenConvention::Down:
        return "Y\u2212 (DirectX, Unreal)";
    default:
        return "as generated";
    }
}
