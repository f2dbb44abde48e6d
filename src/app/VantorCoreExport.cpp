// The core's saving under export presets: names, packed maps and engine resources.
#include "MapExport.h"
#include "VantorCore.h"

std::string VantorCore::InOutputFolder(const std::string& path) const
{
    return InFolder(outputFolder, path);
}

// The index must be valid, since the processor is looked up before anything is checked. Without an
// image set the target carries only the normal map's Y direction, and no names or folder from a
// set.
MapExport VantorCore::ExportOf(int index) const
{
    const ImageProcessor& processor = *processors[static_cast<std::size_t>(index)];
    ExportTarget target;
    target.normalsFlippedY = flipNormalsY;
    if (const ImageSet* set = GetImageSet(index))
        target = ExportTarget::Of(*set, suffixes, outputFolder, flipNormalsY);
    return MapExport(processor, exportPreset, target);
}

std::string VantorCore::GetExportFilenameByType(ImageType type) const
{
    return GetSetExportFilenameByType(currentIndex, type);
}

std::string VantorCore::GetSetExportFilenameByType(int index, ImageType type) const
{
    // The range is tested first, so the processor below is reached only with a valid index and a
    // loaded set. Otherwise the set's own file name in the output folder is returned, without the
    // preset's naming.
    const bool loaded = index >= 0 && index < GetProcessorCount() && GetImageSet(index);
    if (!loaded)
        return InOutputFolder(GetSetFilenameByType(index, type));
    const ImageProcessor& processor = *processors[static_cast<std::size_t>(index)];
    return ExportNames(exportPreset,
                       ExportTarget::Of(*GetImageSet(index), suffixes, outputFolder, flipNormalsY),
                       processor.DepthReadAtSixteenBits())
        .SavedAs(type, suffixes);
}

// The result is fixed at false, so a caller can report a failure and record it in one expression.
// An empty reason leaves out the colon as well.
bool VantorCore::TellWriteFailure(const std::string& path, const std::string& reason)
{
    if (messageBox)
        messageBox("Couldn't write the image file " + path + (reason.empty() ? "" : ": " + reason) +
                       ". Check that the folder exists, can be written to and has space left.",
                   "Couldn't save image");
    return false;
}

// Returns true when there is nothing to save. A map that cannot be packed is put in skipped and
// does not count as a failure, and a failed write does not stop the maps after it.
bool VantorCore::SavePackedMaps(std::vector<std::string>* skipped)
{
    const ImageProcessor* processor = GetCurrentProcessor();
    if (!processor || !GetImageSet(currentIndex))
        return true;
    const MapExport output = ExportOf(currentIndex);
    bool all = true;
    auto written = [this](const std::string& path)
    {
        if (imageWritten)
            imageWritten(path);
    };
    for (const PackedMap& map : exportPreset.packed)
    {
        const std::string path = output.FileOf(map);
        if (!output.CanPack(map))
        {
            if (skipped)
                skipped->push_back(path);
            continue;
        }
        std::string reason;
        // TellWriteFailure stands before all on purpose: with the operands swapped, && would stop
        // at an earlier failure and later ones would go untold.
        if (output.WritePacked(map, path, reason))
            written(path);
        else
            all = TellWriteFailure(path, reason) && all;
    }
    if (exportPreset.godotResource)
    {
        const std::string path = output.GodotResourceFile();
        std::string reason;
        if (output.WriteGodotResource(path, reason))
            written(path);
        else if (messageBox)
        {
            messageBox("Couldn't write the Godot resource " + path + ": " + reason + ".",
                       "Couldn't save resource");
            all = false;
        }
    }
    return all;
}
