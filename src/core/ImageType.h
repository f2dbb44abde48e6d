#pragma once

// Image slots of a set; the values index suffix tables, processor slots and bit masks.
enum class ImageType : int
{
    Top = 0,
    Bottom,
    Left,
    Right,
    Front,
    Diffuse,
    Specular,
    Emissive,
    Silhouette,
    Flow,
    Palette,
    Normal,
    Depth,
    NormalDepth,
    NormalOpacity,
    AO,
    Anisotropy,
    Index
};

constexpr int ImageTypeCount = 18;

constexpr int ToIndex(ImageType t)
{
    return static_cast<int>(t);
}

constexpr ImageType ImageTypeFromIndex(int i)
{
    return static_cast<ImageType>(i);
}
