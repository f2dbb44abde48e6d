#include "LineReadings.h"

#include "CliSource.h"
#include "ImageSet.h"

#include <QFileInfo>

ImageProcessor::MemberReadings LineReadings(const CliOptions& options,
                                            const std::function<bool(ImageType)>& present,
                                            std::optional<ImageType> named)
{
    ImageProcessor::MemberReadings readings = ImageProcessor::WholeMembers();
    if (options.render.AnyRender())
        return readings;
    readings.fill(MemberReading::Check);
    auto set = [&readings](ImageType type, MemberReading reading)
    { readings[static_cast<std::size_t>(ToIndex(type))] = reading; };

    const bool normalsWanted = options.saveNormal || options.saveNormalOpacity;
    const bool depthWanted = options.saveDepth || options.saveNormalDepth;
    const bool profiles = (present(ImageType::Left) || present(ImageType::Right)) &&
                          (present(ImageType::Top) || present(ImageType::Bottom));
    if (options.NeedsNormals())
    {
        for (ImageType type : {ImageType::Left, ImageType::Right, ImageType::Top, ImageType::Bottom,
                               ImageType::Front})
            set(type, MemberReading::Red);
        // Normals from the picture read all of it; from profiles its alpha only masks. A
        // set without profiles uses its picture unless its own normal or depth map will do.
        const bool ownMaps = !normalsWanted && (present(ImageType::Normal) ||
                                                (!depthWanted && present(ImageType::Depth)));
        const bool picture = profiles ? options.normalSource.value_or(0) != 0 : !ownMaps;
        set(ImageType::Diffuse, picture ? MemberReading::Whole : MemberReading::Alpha);
        // Without profiles a line that keeps its normals makes depth from the set's own.
        if (normalsWanted)
            set(ImageType::Normal, MemberReading::Skip);
        else if (!profiles)
            set(ImageType::Normal, MemberReading::Whole);
        // ... and without normals either, occlusion from the set's own depth map.
        if (depthWanted)
            set(ImageType::Depth, MemberReading::Skip);
        else if (options.MakesAO() && !profiles && !present(ImageType::Normal))
            set(ImageType::Depth, MemberReading::Whole);
    }
    if (normalsWanted)
        set(ImageType::NormalOpacity, MemberReading::Skip);
    if (options.NeedsDepth())
        set(ImageType::NormalDepth, MemberReading::Skip);
    if (options.MakesAO())
        set(ImageType::AO, MemberReading::Skip);
    const bool index = options.saveIndex || options.Packs(ImageType::Index);
    if (options.savePalette || index)
        set(ImageType::Diffuse, MemberReading::Whole);
    if (options.savePalette)
        set(ImageType::Palette, MemberReading::Skip);
    else if (index)
        set(ImageType::Palette, MemberReading::Whole);
    if (index)
        set(ImageType::Index, MemberReading::Skip);
    // The members packed maps read (specular, emissive, diffuse), as they are.
    for (ImageType type : {ImageType::Specular, ImageType::Emissive, ImageType::Diffuse})
        if (options.Packs(type))
            set(type, MemberReading::Whole);
    // A specular map made from the picture replaces the set's own, packed or not.
    if (options.saveSpecular)
    {
        set(ImageType::Diffuse, MemberReading::Whole);
        set(ImageType::Specular, MemberReading::Skip);
    }
    if (options.saveAnisotropy || options.Packs(ImageType::Anisotropy))
    {
        set(ImageType::Flow, MemberReading::Whole);
        set(ImageType::Anisotropy, MemberReading::Skip);
    }
    // A broken file named on the line is the line's mistake: it must be looked at.
    if (named && readings[static_cast<std::size_t>(ToIndex(*named))] == MemberReading::Skip)
        set(*named, MemberReading::Check);
    return readings;
}

ImageProcessor::MemberReadings LineReadings(const CliOptions& options, const CliSource& source)
{
    const SuffixSet suffixes;
    const ImageSet set(source.Path(), suffixes, false);
    std::optional<ImageType> named;
    for (int i = 0; set.valid && i < ImageTypeCount; ++i)
        if (set.GetFilenameOfType(ImageTypeFromIndex(i), suffixes) == source.Path())
            named = ImageTypeFromIndex(i);
    return LineReadings(
        options,
        [&](ImageType type)
        {
            return set.valid &&
                   QFileInfo::exists(QString::fromStdString(set.GetFilenameOfType(type, suffixes)));
        },
        named);
}
