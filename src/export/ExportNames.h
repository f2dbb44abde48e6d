#pragma once

#include "ExportPreset.h"

#include <string>

class ImageSet;
class SuffixSet;

// Where one set's maps go and what its normal map holds now.
struct ExportTarget
{
    // The set's folder and base name ("/art/Hero") and its own extension (".png").
    std::string basePath;
    std::string extension;
    // The set's diffuse member, for presets that name maps after it.
    std::string diffusePath;
    // The Normal slot's green points down (the flip setting it was made or read with).
    bool normalsFlippedY = false;

    // A set whose maps go into `folder`, or beside its files when it is empty.
    static ExportTarget Of(const ImageSet& set, const SuffixSet& suffixes,
                           const std::string& folder, bool normalsFlippedY);
};

// `path`'s file name in `folder`; `path` itself when `folder` is empty.
std::string InFolder(const std::string& folder, const std::string& path);

// The files a set's maps are written to under a preset, from names alone: the window's
// saves, the batch tool and its listing of what a line writes all name files through it.
class ExportNames
{
public:
    // depthFromSixteenBitFile: the Depth slot holds the 16-bit greys of the file it was
    // read from, which a preset silent on bit depth keeps.
    ExportNames(const ExportPreset& preset, ExportTarget target, bool depthFromSixteenBitFile);

    // The file any map is saved to: under the preset's suffix for the maps a preset
    // renames, else under its usual one. Empty when the preset does not write it.
    std::string SavedAs(ImageType map, const SuffixSet& suffixes) const;
    // The file a map of ExportPreset::Maps goes to; empty when the preset does not write it.
    std::string FileOf(ImageType map) const;
    std::string FileOf(const PackedMap& map) const;
    // "<base>.tres", Godot's CanvasTexture resource.
    std::string GodotResourceFile() const;
    bool SixteenBits(ImageType map) const;

    const ExportTarget& Target() const { return target; }

private:
    std::string Base() const;
    std::string ExtensionFor(bool sixteenBits) const;

    const ExportPreset& preset;
    ExportTarget target;
    bool depthFromSixteenBitFile;
};
