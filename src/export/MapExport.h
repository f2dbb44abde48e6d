#pragma once

#include "ExportPreset.h"

#include <string>
#include <vector>

class ImageProcessor;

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
};

// Writes a set's maps as a preset has them. Maps the preset leaves as they are are written
// by Image::SaveToDisk, byte for byte as without a preset; the others are encoded from
// rows transformed on the way to the encoder, with no full copy of any map. Every file goes
// through a temporary file beside it, so a failed write leaves the old one.
class MapExport
{
public:
    MapExport(const ImageProcessor& processor, const ExportPreset& preset, ExportTarget target);

    // The file a map of ExportPreset::Maps goes to; empty when the preset does not write it.
    std::string FileOf(ImageType map) const;
    std::string FileOf(const PackedMap& map) const;
    // Writes the map's slot as the preset has it. False, with the reason, when it failed.
    bool Write(ImageType map, const std::string& path, std::string& error) const;

    // A packed map is made only when the set holds one of the maps it reads (constants and
    // blanks alone make nothing worth a file).
    bool CanPack(const PackedMap& map) const;
    bool WritePacked(const PackedMap& map, const std::string& path, std::string& error) const;

    // "<base>.tres": a Godot CanvasTexture naming the diffuse member, the normal map and the
    // preset's first packed map (its specular texture), each when its file exists.
    std::string GodotResourceFile() const;
    bool WriteGodotResource(const std::string& path, std::string& error) const;
    // The resource's text, file names relative to its folder.
    std::string GodotResourceText() const;

private:
    std::string BaseFor() const;
    std::string ExtensionFor(bool sixteenBits) const;
    bool SixteenBits(ImageType map) const;
    // The normal map's green must be inverted on the way out.
    bool InvertGreen() const;

    const ImageProcessor& processor;
    ExportPreset preset;
    ExportTarget target;
};
