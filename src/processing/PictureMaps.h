#pragma once

#include "NormalSource.h"
#include "OutlineDistance.h"
#include "UninitialisedAllocator.h"
#include "Vector3D.h"

#include <cstdint>
#include <vector>

// What the detail height is read from.
enum class DetailChannel : int
{
    Luminance = 0,
    Red = 1,
    Green = 2,
    Blue = 3,
};

// The height made from one picture: three sources weighed together, then normals.
struct PictureHeightSettings
{
    // The silhouette inflated into a rounded volume; 1 is a hemisphere for a disc.
    float shape = 1.0f;
    // A rim of `bevelWidth` pixels rising along the outline; 1 is `bevelWidth` high.
    float bevel = 0.0f;
    float bevelWidth = 8.0f;
    BevelProfile bevelProfile = BevelProfile::Round;
    // The picture's light and dark, high-passed at `detailRadius`, as bumps: at 1 a full
    // swing from black to white is `detailRadius` pixels of height.
    float detail = 0.5f;
    int detailRadius = 4;
    DetailChannel detailChannel = DetailChannel::Luminance;
    bool detailInvert = false;
    // Multiplies every slope: above 1 the normals tilt more.
    float strength = 1.0f;
    // The silhouette from a colour instead of (as well as) the alpha: pixels within
    // `keyTolerance` of the key in every channel are outside.
    bool useColourKey = false;
    std::uint8_t key[3] = {255, 0, 255};
    int keyTolerance = 12;
};

// Gloss from the picture's brightness.
struct PictureSpecularSettings
{
    // Brightness below the threshold is matte; above it gloss rises by `contrast` per unit.
    float threshold = 0.5f;
    float contrast = 2.0f;
    // Dark parts shiny instead of bright ones.
    bool invert = false;
    int blur = 1;
};

// One picture as planes of bytes, row-major, `width` values a row. alpha may be null
// (opaque).
struct PicturePlanes
{
    int width = 0;
    int height = 0;
    const std::uint8_t* red = nullptr;
    const std::uint8_t* green = nullptr;
    const std::uint8_t* blue = nullptr;
    const std::uint8_t* alpha = nullptr;

    std::size_t Count() const
    {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
};

// Planes the generators fill in full: not zeroed first on one thread.
using PicturePlane = std::vector<float, UninitialisedAllocator<float>>;
using PictureMask = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// Maps from one picture, each a function of its planes (so a sheet can be processed a
// frame at a time), every pixel independent or every line in a fixed order: the results
// are the same for any thread count.
class PictureMaps
{
public:
    // 1 inside the silhouette: alpha above 0 and, with a key, not the key colour.
    static PictureMask Silhouette(const PicturePlanes& picture,
                                  const PictureHeightSettings& settings);
    // Brightness (Rec. 709 weights) or one channel, 0 to 1.
    static PicturePlane Channel(const PicturePlanes& picture, DetailChannel channel);

    // The weighed height, in pixels, 0 outside the silhouette. The blend uses only the
    // detail (the profiles give the shape): `detailOnly`.
    static PicturePlane Height(const PicturePlanes& picture, const std::uint8_t* inside,
                               const PictureHeightSettings& settings, bool detailOnly);
    // value minus its masked blur at `radius`, 0 outside. With `add`, that times `weight`
    // is added to out.
    static void HighPass(const float* value, const std::uint8_t* inside, int width, int height,
                         int radius, float* out, float weight = 1.0f, bool add = false);

    // Unit normals (x right, y up, z toward the viewer) from central differences of the
    // height, borders clamped; (0, 0, 1) outside the silhouette.
    static void NormalsFromHeight(const float* heights, const std::uint8_t* inside, int width,
                                  int height, float strength, Vector3D* normals);
    // detail laid on base (reoriented: the detail's slopes follow the base's surface).
    static void BlendDetail(const Vector3D* detail, std::size_t count, Vector3D* base);

    // Gloss 0 to 1, 0 outside the silhouette.
    static PicturePlane Specular(const PicturePlanes& picture, const std::uint8_t* inside,
                                 const PictureSpecularSettings& settings);
};
