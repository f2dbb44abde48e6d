#pragma once

#include "ImageType.h"

#include <array>
#include <string>
#include <vector>

// Which way the green channel of a written normal map points.
enum class GreenConvention
{
    AsGenerated, // as the map was made or loaded (the flip setting)
    Up,          // Y+ (OpenGL, Godot, Unity)
    Down         // Y- (DirectX, Unreal)
};

// What a written normal map holds where the diffuse map is transparent.
enum class NormalTransparency
{
    Computed,   // the pixels as generated or loaded
    Flat,       // the flat normal, opaque
    Transparent // the diffuse map's alpha
};

// What one channel of a packed map holds.
struct ChannelSource
{
    enum class Kind
    {
        Constant,
        Channel, // channel 0..3 of a map, or its grey (see Grey)
        Grey,    // (r + g + b) / 3 of a map
        Gloss,   // the specular map's alpha where it has one, else the preset's gloss
        Opacity  // the diffuse map's alpha
    };
    Kind kind = Kind::Constant;
    ImageType map = ImageType::Normal;
    int channel = 0;
    float value = 1;
};

// A map of the preset's own made from channels of the set's maps.
struct PackedMap
{
    std::string suffix;
    // Red, green, blue, alpha.
    std::array<ChannelSource, 4> channels;
    int bits = 8;
    // The preset file's line that defines it (0: built in).
    int line = 0;
};

// How a set's maps are named and encoded when written: the suffix of each map, the green
// convention and transparency of normal maps, the depth's bit depth, packed maps of the
// preset's own, and for Godot a CanvasTexture resource naming the files.
struct ExportPreset
{
    // The maps a preset can rename: the ones Vantor writes.
    static constexpr std::array<ImageType, 8> Maps = {
        ImageType::Normal, ImageType::Depth,   ImageType::NormalDepth, ImageType::NormalOpacity,
        ImageType::AO,     ImageType::Palette, ImageType::Index,       ImageType::Anisotropy};

    std::string name;
    // The file the preset was read from; empty for the built-in one.
    std::string file;
    // Files are PNG whatever the set's own extension; 16-bit files always are.
    bool png = false;
    // Names start from the diffuse member's name instead of the set's base name, so each
    // map lands beside the sprite it belongs to (Hero_Diffuse_n.png).
    bool namesFromDiffuse = false;
    GreenConvention green = GreenConvention::AsGenerated;
    NormalTransparency transparency = NormalTransparency::Computed;
    // 8 or 16; 0 when the preset does not say: 8, but a depth map read from a 16-bit file
    // is written at 16, so saving it again keeps what it held.
    int depthBits = 0;
    // Shininess (0..1) where the specular map holds none.
    float gloss = 0.5f;
    bool godotResource = false;
    // Suffix per entry of Maps; empty: the map is not written.
    std::array<std::string, Maps.size()> suffixes;
    std::vector<PackedMap> packed;

    // "Vantor": today's names and channels.
    static ExportPreset Default();
    // Nothing it writes differs from the maps as they are, under their usual names.
    bool IsDefault() const;
    // The suffix for a map of Maps, empty when the preset does not write it.
    const std::string& SuffixOf(ImageType map) const;
    static bool IsPresetMap(ImageType type);
    // The maps its packed maps read (gloss reads the specular map, opacity the diffuse
    // map), each once, in the order first read.
    std::vector<ImageType> PackedSources() const;
};

// The plain names of the green conventions, as every control and text shows them.
const char* GreenConventionLabel(GreenConvention green);
