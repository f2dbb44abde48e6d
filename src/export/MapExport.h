#pragma once

#include "ExportNames.h"

#include <string>
#include <vector>

class ImageProcessor;

// Writes a set's maps as a preset has them. Maps the preset leaves as they are are written
// by Image::SaveToDisk, byte for byte as without a preset; the others are encoded from
// rows transformed on the way to the encoder, with no full copy of any map. Every file goes
// through a temporary file beside it, so a failed write leaves the old one.
class MapExport
{
public:
    MapExport(const ImageProcessor& processor, const ExportPreset& preset, ExportTarget target);
    // The names point into the object's own preset.
    MapExport(const MapExport&) = delete;
    MapExport& operator=(const MapExport&) = delete;

    // The file a map of ExportPreset::Maps goes to; empty when the preset does not write it.
    std::string FileOf(ImageType map) const { return names.FileOf(map); }
    std::string FileOf(const PackedMap& map) const { return names.FileOf(map); }
    // Writes the map's slot as the preset has it. False, with the reason, when it failed.
    bool Write(ImageType map, const std::string& path, std::string& error) const;

    // A packed map is made only when the set holds one of the maps it reads (constants and
    // blanks alone make nothing worth a file).
    bool CanPack(const PackedMap& map) const;
    bool WritePacked(const PackedMap& map, const std::string& path, std::string& error) const;

    // "<base>.tres": a Godot CanvasTexture naming the diffuse member, the normal map and the
    // preset's first packed map (its specular texture), each when its file exists.
    std::string GodotResourceFile() const { return names.GodotResourceFile(); }
    bool WriteGodotResource(const std::string& path, std::string& error) const;
    // The resource's text, file names relative to its folder.
    std::string GodotResourceText() const;

private:
    // The normal map's green must be inverted on the way out.
    bool InvertGreen() const;

    const ImageProcessor& processor;
    ExportPreset preset;
    ExportNames names;
};
