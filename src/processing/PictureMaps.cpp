/*
 * Turns one picture's byte planes into a silhouette mask, a height field, normals and gloss. The
 * mask from Silhouette is the `inside` argument that the height, normal and gloss steps share, so
 * it has to be made first and match the planes' size. Height sums up to three weighed sources into
 * one plane, in the form NormalsFromHeight reads, and BlendDetail then lays one set of normals on
 * another in place. No state is kept between calls.
 */
#include "PictureMaps.h"

#include "Inflation.h"
#include "MaskedBlur.h"
#include "ParallelWork.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
bool Threads(int width, int height)
{
    return WorthThreads(width, height);
}

inline float Luminance(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // The weights add up to 1 and apply to the stored bytes as they are, so white gives about 1
    // and pure green (0, 255, 0) about 0.715.
    const float l = 0.2126f * static_cast<float>(r) + 0.7152f * static_cast<float>(g);
    return (l + 0.0722f * static_cast<float>(b)) * (1.0f / 255.0f);
}
} // namespace

PictureMask PictureMaps::Silhouette(const PicturePlanes& p, const PictureHeightSettings& settings)
{
    PictureMask inside(p.Count());
    const long long count = static_cast<long long>(p.Count());
    const int tolerance = settings.keyTolerance;
#pragma omp parallel for schedule(static) if (Threads(p.width, p.height))
    for (long long n = 0; n < count; ++n)
    {
        const std::size_t i = static_cast<std::size_t>(n);
        bool in = !p.alpha || p.alpha[i] > 0;
        // The key can only take pixels away: one that alpha already excluded stays out. A single
        // channel beyond the tolerance keeps a pixel in. With key (255, 0, 255) and tolerance 12,
        // (243, 12, 243) is outside, but (242, 0, 255) is inside because red differs by 13.
        if (in && settings.useColourKey)
            in = std::abs(p.red[i] - settings.key[0]) > tolerance ||
                 std::abs(p.green[i] - settings.key[1]) > tolerance ||
                 std::abs(p.blue[i] - settings.key[2]) > tolerance;
        inside[i] = in ? 1 : 0;
    }
    return inside;
}

PicturePlane PictureMaps::Channel(const PicturePlanes& p, DetailChannel channel)
{
    PicturePlane values(p.Count());
    const long long count = static_cast<long long>(p.Count());
    // A null `single` stands for luminance, so the loop below handles both cases with one test per
    // pixel.
    const std::uint8_t* single = channel == DetailChannel::Red     ? p.red
                                 : channel == DetailChannel::Green ? p.green
                                 : channel == DetailChannel::Blue  ? p.blue
                                                                   : nullptr;
#pragma omp parallel for simd schedule(static) if (Threads(p.width, p.height))
    for (long long n = 0; n < count; ++n)
    {
        const std::size_t i = static_cast<std::size_t>(n);
        values[i] = single ? static_cast<float>(single[i]) * (1.0f / 255.0f)
                           : Luminance(p.red[i], p.green[i], p.blue[i]);
    }
    return values;
}

void PictureMaps::HighPass(const float* value, const std::uint8_t* inside, int width, int height,
                           int radius, float* out, float weight, bool add)
{
    MaskedBlur::HighPass(value, inside, width, height, radius, out, weight, add);
}

PicturePlane PictureMaps::Height(const PicturePlanes& p, const std::uint8_t* inside,
                                 const PictureHeightSettings& s, bool detailOnly)
{
    PicturePlane height(p.Count());
    const bool shape = !detailOnly && s.shape != 0;
    // The plane arrives unfilled, and the bevel and detail passes add to what it holds. It must
    // therefore be cleared whenever Inflate will not run first to fill it.
    if (!shape)
    {
        const long long count = static_cast<long long>(height.size());
        float* h = height.data();
#pragma omp parallel for simd schedule(static) if (Threads(p.width, p.height))
        for (long long i = 0; i < count; ++i)
            h[i] = 0.0f;
    }
    // Each source adds its weighed height in its last pass; a source at weight 0 would
    // add exact zeros.
    if (shape)
        Inflation::Inflate(inside, p.width, p.height, height.data(), s.shape);
    if (!detailOnly && s.bevel != 0 && s.bevelWidth > 0)
        OutlineDistance::Bevel(inside, p.width, p.height, s.bevelWidth, s.bevelProfile,
                               height.data(), s.bevel, true);
    if (s.detail != 0 && s.detailRadius > 0)
    {
        const PicturePlane value = Channel(p, s.detailChannel);
        // High-passed brightness has no unit of length, so the radius turns it into pixels. With
        // detail 0.5 and radius 4 the scale is 2, and a pixel 0.25 brighter than its surroundings
        // rises by 0.5 pixels, or sinks by as much when inverted.
        const float scale = s.detail * static_cast<float>(s.detailRadius);
        HighPass(value.data(), inside, p.width, p.height, s.detailRadius, height.data(),
                 s.detailInvert ? -scale : scale, true);
    }
    return height;
}

void PictureMaps::NormalsFromHeight(const float* heights, const std::uint8_t* inside, int w, int h,
                                    float strength, Vector3D* normals)
{
    const std::size_t width = static_cast<std::size_t>(w);
#pragma omp parallel for schedule(static) if (Threads(w, h))
    for (int y = 0; y < h; ++y)
    {
        // Clamping the row index keeps the reads inside the plane. In a picture one row high,
        // `above` and `below` are both the row itself and the vertical slope is 0.
        const float* above = heights + static_cast<std::size_t>(std::max(y - 1, 0)) * width;
        const float* row = heights + static_cast<std::size_t>(y) * width;
        const float* below = heights + static_cast<std::size_t>(std::min(y + 1, h - 1)) * width;
        for (int x = 0; x < w; ++x)
        {
            const std::size_t i = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
            // Only the pixel itself is tested. A neighbour outside the mask still counts in the
            // slope, so a raised rim that drops to 0 outside leans outward.
            if (!inside[i])
            {
                normals[i] = Vector3D(0, 0, 1);
                continue;
            }
            const std::size_t left = static_cast<std::size_t>(std::max(x - 1, 0));
            const std::size_t right = static_cast<std::size_t>(std::min(x + 1, w - 1));
            // y up: the row above minus the row below.
            const float gx = (row[right] - row[left]) * 0.5f;
            const float gy = (above[x] - below[x]) * 0.5f;
            const float nx = -strength * gx, ny = -strength * gy;
            // The 1 under the root is the z part before scaling, so the root is never below 1 and
            // flat ground divides safely by 1. Heights 1 on the left and 3 on the right at
            // strength 1 give gx = 1 and the normal (-0.707, 0, 0.707).
            const float inverse = 1.0f / std::sqrt(nx * nx + ny * ny + 1.0f);
            normals[i] = Vector3D(nx * inverse, ny * inverse, inverse);
        }
    }
}

void PictureMaps::BlendDetail(const Vector3D* detail, std::size_t count, Vector3D* base)
{
    const long long n = static_cast<long long>(count);
#pragma omp parallel for schedule(static) if (WorthThreads(n))
    for (long long k = 0; k < n; ++k)
    {
        const std::size_t i = static_cast<std::size_t>(k);
        const Vector3D b = base[i], d = detail[i];
        // The detail's flat (0, 0, 1) is turned onto the base normal, and its slopes with it.
        const float tz = b.z + 1.0f;
        // tz is the divisor below, and the negated comparison also catches NaN. A skipped pixel
        // keeps its base normal.
        if (!(tz > 1e-4f))
            continue; // a base facing away: nothing sensible to lay on it
        // Two cases check the formula. A flat detail makes dot equal tz, so scale is 1 and the
        // result is b. A flat base has tz = 2 and scale = d.z, and the result is d.
        const float ux = -d.x, uy = -d.y, uz = d.z;
        const float dot = (b.x * ux + b.y * uy) + tz * uz;
        const float scale = dot / tz;
        const float rx = b.x * scale - ux, ry = b.y * scale - uy, rz = tz * scale - uz;
        const float length = std::sqrt(rx * rx + ry * ry + rz * rz);
        // An all-zero detail vector ends up here with length 0; the base is kept instead of
        // dividing by it.
        if (!(length > 1e-6f))
            continue;
        base[i] = Vector3D(rx / length, ry / length, rz / length);
    }
}

PicturePlane PictureMaps::Specular(const PicturePlanes& p, const std::uint8_t* inside,
                                   const PictureSpecularSettings& s)
{
    PicturePlane gloss = Channel(p, DetailChannel::Luminance);
    const long long count = static_cast<long long>(p.Count());
#pragma omp parallel for simd schedule(static) if (Threads(p.width, p.height))
    for (long long n = 0; n < count; ++n)
    {
        const std::size_t i = static_cast<std::size_t>(n);
        // Inversion comes before the threshold, so the threshold then measures darkness. At
        // threshold 0.5 and contrast 2, a value of 0.75 gives gloss 0.5, and 1 gives full gloss.
        const float v = s.invert ? 1.0f - gloss[i] : gloss[i];
        gloss[i] = std::min(1.0f, std::max(0.0f, (v - s.threshold) * s.contrast));
    }
    // The loop above ignores `inside`; the mask enters only through this call, which is why it is
    // made even at blur 0. Source and destination are the same buffer.
    MaskedBlur::Blur(gloss.data(), inside, p.width, p.height, s.blur, gloss.data());
    return gloss;
}
