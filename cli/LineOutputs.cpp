/*
 * Predicts the files a line writes for one set by following its steps on a table of true and false
 * values, one per image type, without making a map. LoadedAfterTheLine fills the table from the
 * members present and the line's options. MapsOfSet then turns the filled slots into paths through
 * ExportNames and tests the packed maps against the same table. OfSet appends the renders. A
 * change to the order or conditions of the real generation has to be repeated here, or the
 * prediction drifts from the run.
 */
#include "LineOutputs.h"

#include "CliSource.h"
#include "ExportNames.h"
#include "ImageSet.h"
#include "LineReadings.h"
#include "RenderOptionParser.h"
#include "VantorCore.h"

#include <QFileInfo>

#include <array>
#include <functional>

namespace
{
using Slots = std::array<bool, ImageTypeCount>;

// Returns a reference, so the same call reads a slot and sets it.
bool& At(Slots& held, ImageType type)
{
    return held[static_cast<std::size_t>(ToIndex(type))];
}

// The slots holding a map once the line has read and generated, as CliRunner's
// Generate leaves them when every step succeeds.
Slots LoadedAfterTheLine(const CliOptions& options, const CliSource& source,
                         const std::function<bool(ImageType)>& present)
{
    // A member marked Check or Skip does not fill its slot even when its file exists, since its
    // content is not kept for the steps that follow.
    const ImageProcessor::MemberReadings readings = LineReadings(options, source);
    Slots loaded{};
    for (int i = 0; i < ImageTypeCount; ++i)
    {
        const ImageType type = ImageTypeFromIndex(i);
        const MemberReading reading = readings[static_cast<std::size_t>(i)];
        At(loaded, type) =
            present(type) && (reading == MemberReading::Whole || reading == MemberReading::Red ||
                              reading == MemberReading::Alpha);
    }
    // Both helpers work on the same table, so a later has sees what an earlier makes filled. The
    // steps below therefore have to stay in order.
    auto has = [&loaded](ImageType type) { return At(loaded, type); };
    auto makes = [&loaded](std::initializer_list<ImageType> types)
    {
        for (ImageType type : types)
            At(loaded, type) = true;
    };
    const bool normalsWanted = options.saveNormal || options.saveNormalOpacity;
    const bool depthWanted = options.saveDepth || options.saveNormalDepth;
    // One profile from each pair is enough: Left with Top counts, Left with Right does not. This
    // looks at what was loaded, not merely at which files exist.
    const bool profiles = (has(ImageType::Left) || has(ImageType::Right)) &&
                          (has(ImageType::Top) || has(ImageType::Bottom));
    // The three branches exclude one another. With no profiles, no normals to save and a Normal
    // file present, the first one is taken and NormalOpacity stays empty; if that file is missing
    // too, a Depth file serves only when no depth is to be saved.
    if (options.NeedsNormals())
    {
        // Without profiles a set's own normal map makes the depth, and its own depth map,
        // when no depth is asked for, the occlusion; both are read when they are needed.
        if (!profiles && !normalsWanted && present(ImageType::Normal))
            makes({ImageType::Normal, ImageType::Depth, ImageType::NormalDepth});
        else if (!profiles && !normalsWanted && !depthWanted && present(ImageType::Depth))
            makes({ImageType::Depth});
        else
        {
            makes({ImageType::Normal, ImageType::NormalOpacity});
            if (options.NeedsDepth())
                makes({ImageType::Depth, ImageType::NormalDepth});
        }
    }
    if (options.MakesAO())
        makes({ImageType::AO});
    // An index map needs a palette, so a missing one is made first. One that was loaded is used as
    // it is, unless the line saves the palette.
    const bool indexWanted = options.saveIndex || options.Packs(ImageType::Index);
    if (options.savePalette || (indexWanted && !has(ImageType::Palette)))
        makes({ImageType::Palette});
    if (indexWanted)
        makes({ImageType::Index});
    if (options.saveSpecular)
        makes({ImageType::Specular});
    if (options.saveAnisotropy || options.Packs(ImageType::Anisotropy))
        makes({ImageType::Anisotropy});
    return loaded;
}

// The packed map is made from something the set holds (MapExport::CanPack).
bool Packable(const PackedMap& map, Slots loaded)
{
    // One channel with a filled source is enough, even if the others have none. The table is taken
    // by value because At needs one it could change.
    for (const ChannelSource& channel : map.channels)
        switch (channel.kind)
        {
        case ChannelSource::Kind::Channel:
        case ChannelSource::Kind::Grey:
            if (At(loaded, channel.map))
                return true;
            break;
        // Gloss has no slot of its own and counts as present when Specular is filled; Opacity does
        // the same with Diffuse.
        case ChannelSource::Kind::Gloss:
            if (At(loaded, ImageType::Specular))
                return true;
            break;
        case ChannelSource::Kind::Opacity:
            if (At(loaded, ImageType::Diffuse))
                return true;
            break;
        // Other kinds read no slot, so a map made of them alone is not packed.
        default:
            break;
        }
    return false;
}
} // namespace

// An invalid source gives an empty list rather than an error. Otherwise the order is the requested
// maps, the packed maps, then the Godot resource.
std::vector<std::string> LineOutputs::MapsOfSet(const CliOptions& options,
                                                const ExportPreset& preset,
                                                const std::string& given)
{
    const CliSource source(given);
    const SuffixSet suffixes;
    const ImageSet set(source.Path(), suffixes, false);
    if (!set.valid)
        return {};
    auto present = [&](ImageType type)
    { return QFileInfo::exists(QString::fromStdString(set.GetFilenameOfType(type, suffixes))); };
    const Slots loaded = LoadedAfterTheLine(options, source, present);
    auto holds = [&loaded](ImageType type)
    { return loaded[static_cast<std::size_t>(ToIndex(type))]; };
    // A line that writes depth makes it anew, so no written depth keeps a file's 16 bits.
    const ExportNames names(
        preset, ExportTarget::Of(set, suffixes, options.outputFolder, options.flipY), false);

    std::vector<std::string> files;
    // One requested type can stand for several slots. A slot that stayed empty, or for which the
    // preset gives no name, adds no file.
    for (ImageType type : options.RequestedMaps())
        for (ImageType slot : VantorCore::SlotsSaved(type, holds))
            if (const std::string path = names.SavedAs(slot, suffixes);
                holds(slot) && !path.empty())
                files.push_back(path);
    if (options.savePacked)
    {
        for (const PackedMap& map : preset.packed)
            if (Packable(map, loaded))
                files.push_back(names.FileOf(map));
        if (preset.godotResource)
            files.push_back(names.GodotResourceFile());
    }
    return files;
}

std::vector<std::string> LineOutputs::OfSet(const CliOptions& options, const ExportPreset& preset,
                                            const std::string& given)
{
    std::vector<std::string> files = MapsOfSet(options, preset, given);
    const ImageSet set(CliSource(given).Path(), SuffixSet(), false);
    // The still comes before the GIF, and both are named from the set's base path, so an invalid
    // set adds neither.
    for (const std::string& pattern : {options.render.stillPath, options.render.gifPath})
        if (set.valid && !pattern.empty())
            files.push_back(RenderOptionParser::PathFor(pattern, set.basePath));
    return files;
}
