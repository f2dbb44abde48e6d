#pragma once

#include "ImageType.h"
#include "RenderOptions.h"
#include "SheetFrames.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What one VantorCLI invocation asks for. Value flags left out keep the core's start
// values; switches left out are off.
struct CliOptions
{
    std::vector<std::string> sources;
    bool help = false;
    bool version = false;
    // The generators' and the renderer's notes on standard output, and Qt's messages.
    bool verbose = false;
    // Where a Make-syntax list of the maps written and the files read goes (none if empty).
    std::string depfile;
    // Where the maps go (beside the inputs if empty).
    std::string outputFolder;
    // Print the files the line would write, one a line, and write nothing.
    bool listOutputs = false;
    // A skeleton to describe instead of generating maps.
    std::optional<std::string> spineInfo;
    // A rig to render instead of sets, lit by its atlas pages' maps: in its setup pose, or
    // at the start of an animation, with a skin of its own.
    std::string spineRig;
    std::string spineSkin;
    std::string spineAnimation;
    // Worker threads; left out, VANTOR_THREADS or every core.
    std::optional<int> threads;

    // Normals
    std::optional<float> normalRotationAmount;
    std::optional<float> normalRotationDirection;
    std::optional<float> normalBend;
    bool flatFix = false;
    bool flipY = false;
    // Depth
    std::optional<float> lowFrequencyEmphasis;
    std::optional<int> depthRefinementSteps;
    // Ambient occlusion
    std::optional<float> aoConeGradient;
    std::optional<int> aoBoxSize;
    std::optional<int> aoStepSize;
    std::optional<float> aoLightFlatness;
    // Palette
    std::optional<int> paletteHeight;
    bool paletteSampleLighting = false;
    // Anisotropy
    std::optional<int> anisotropyExpansionCount;
    std::optional<int> anisotropyFormat;
    // Normals from the picture (a NormalSource, BevelProfile, DetailChannel as int)
    std::optional<int> normalSource;
    std::optional<float> pictureShape;
    std::optional<float> pictureBevel;
    std::optional<int> pictureBevelWidth;
    std::optional<int> pictureBevelProfile;
    std::optional<float> pictureDetail;
    std::optional<int> pictureDetailRadius;
    std::optional<int> pictureDetailChannel;
    bool pictureDetailInvert = false;
    std::optional<float> pictureStrength;
    // The key colour as 0xRRGGBB.
    std::optional<int> pictureKey;
    std::optional<int> pictureKeyTolerance;
    // Specular from the picture
    std::optional<float> specularThreshold;
    std::optional<float> specularContrast;
    std::optional<int> specularBlur;
    bool specularInvert = false;

    // The export preset by name or file (empty: the default).
    std::string preset;
    // How every set's pictures divide into frames (one sprite unless given).
    FrameLayout frames;

    // Outputs
    bool saveNormal = false;
    bool saveDepth = false;
    bool saveNormalDepth = false;
    bool saveNormalOpacity = false;
    bool saveAO = false;
    bool savePalette = false;
    bool saveIndex = false;
    bool saveAnisotropy = false;
    bool saveSpecular = false;
    // The preset's packed maps (and its engine resource).
    bool savePacked = false;
    // The maps the preset's packed maps read, once the preset is known.
    std::vector<ImageType> packedSources;

    RenderOptions render;

    // The maps of the save flags given, in the order they are written.
    std::vector<ImageType> RequestedMaps() const
    {
        const std::pair<bool, ImageType> outputs[] = {
            {saveNormal, ImageType::Normal},
            {saveDepth, ImageType::Depth},
            {saveNormalDepth, ImageType::NormalDepth},
            {saveNormalOpacity, ImageType::NormalOpacity},
            {saveAO, ImageType::AO},
            {savePalette, ImageType::Palette},
            {saveIndex, ImageType::Index},
            {saveAnisotropy, ImageType::Anisotropy},
            {saveSpecular, ImageType::Specular},
        };
        std::vector<ImageType> maps;
        for (const auto& [wanted, type] : outputs)
            if (wanted)
                maps.push_back(type);
        return maps;
    }
    bool AnySave() const
    {
        return saveNormal || saveDepth || saveNormalDepth || saveNormalOpacity || saveAO ||
               savePalette || saveIndex || saveAnisotropy || saveSpecular || savePacked;
    }
    // A packed map to write reads this map.
    bool Packs(ImageType map) const
    {
        return savePacked &&
               std::find(packedSources.begin(), packedSources.end(), map) != packedSources.end();
    }
    bool MakesAO() const { return saveAO || Packs(ImageType::AO); }
    bool NeedsDepth() const
    {
        return saveDepth || saveNormalDepth || MakesAO() || Packs(ImageType::Depth);
    }
    bool NeedsNormals() const
    {
        return saveNormal || saveNormalOpacity || NeedsDepth() || Packs(ImageType::Normal);
    }
};
