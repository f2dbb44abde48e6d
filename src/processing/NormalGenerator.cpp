/*
 * Works out surface normals from lighting brightness in stages that share one buffer.
 * ComputeSlopes fills level0 with in-plane slopes, and ShapeNormals then reads those x and y
 * values back and overwrites them with finished normals, so the two must run in that order and
 * once each per field. TiltMatrix supplies the rotation ShapeNormals applies, Downsample derives a
 * half-size level from finished normals, and the encoders turn normals into colours.
 */
#include "NormalGenerator.h"

#include "Image.h"
#include "MathFunctions.h"
#include "ParallelWork.h"

#include <algorithm>
#include <cmath>

namespace
{
// Degrees to radians as the tilt has always been computed (not exactly pi / 180).
constexpr float DegreesToRadians = 0.017453333f;

// Looks up an opposing pair of brightnesses, taking a missing side as the complement of the loaded
// one. With only first loaded and reading 0.2, b becomes 0.8, so the pair still yields a slope of
// 0.6. At least one plane must be non-null, because the last branch reads second untested.
inline void Pair(const std::uint8_t* first, const std::uint8_t* second, std::size_t i,
                 const float* f, float& a, float& b)
{
    if (first && second)
    {
        a = f[first[i]];
        b = f[second[i]];
    }
    else if (first)
    {
        a = f[first[i]];
        b = 1 - a;
    }
    else
    {
        b = f[second[i]];
        a = 1 - b;
    }
}

inline Vector3D Finished(Vector3D v)
{
    float length = v.GetMagnitude();
    // Written as a negated comparison so that a NaN length also fails it and gives the flat
    // normal.
    if (!(length >= 0.01f) || !std::isfinite(length))
        return Vector3D(0, 0, 1);
    v.Normalise();
    return v;
}
} // namespace

float NormalGenerator::ComputeSlopes(const LightingProfiles& p, Vector3D* level0)
{
    const long long count = static_cast<long long>(p.width) * p.height;
    // Stays 0 when every pixel is masked or flat.
    float largest = 0;
    const float* f = Image::ByteValues();
#pragma omp parallel for schedule(static) reduction(max : largest) if (WorthThreads(count))
    for (long long n = 0; n < count; ++n)
    {
        const std::size_t i = static_cast<std::size_t>(n);
        float left, right, top, bottom;
        Pair(p.left, p.right, i, f, left, right);
        Pair(p.top, p.bottom, i, f, top, bottom);
        const float x = right - left;
        const float y = top - bottom;
        // Stored for masked pixels too; ShapeNormals later replaces those with the flat normal.
        level0[i] = Vector3D(x, y, 0);
        if (!p.Masked(i))
            largest = std::max(largest, std::sqrt(x * x + y * y));
    }
    return largest;
}

TransformMatrix NormalGenerator::TiltMatrix(float rotationDirection, float rotationAmount)
{
    // A direction of 90 gives angle 0, which makes the x axis the rotation axis.
    const float axisAngle = (rotationDirection - 90) * DegreesToRadians;
    TransformMatrix tilt;
    tilt.MakeRotationAboutAxis(Vector3D(std::cos(axisAngle), std::sin(axisAngle), 0),
                               rotationAmount * DegreesToRadians);
    return tilt;
}

void NormalGenerator::ShapeNormals(const LightingProfiles& p, float bend, bool flatFix,
                                   float multiplier, const TransformMatrix& tilt, Vector3D* level0)
{
    // Without a front profile the fix applies, unless every slope was zero (infinite
    // multiplier): those pixels are left as they are, flat.
    const bool fix = flatFix && !p.front && std::isfinite(multiplier);
    const long long count = static_cast<long long>(p.width) * p.height;
    const float* f = Image::ByteValues();
#pragma omp parallel for schedule(static) if (WorthThreads(count))
    for (long long n = 0; n < count; ++n)
    {
        const std::size_t i = static_cast<std::size_t>(n);
        if (p.Masked(i))
        {
            // Masked pixels skip the tilt as well, so they stay exactly flat.
            level0[i] = Vector3D(0, 0, 1);
            continue;
        }
        float x = level0[i].x;
        float y = level0[i].y;
        if (fix)
        {
            const float a = FAbs(x), b = FAbs(y);
            // The weight grows from 0.666 for an axis-aligned slope to 0.999 for a diagonal one;
            // the zero test avoids 0 / 0.
            const float t =
                (a == 0 && b == 0) ? 0.999f : 0.333f * (2 + std::min(a, b) / std::max(a, b));
            // Blends between no scaling and the full multiplier: with a multiplier of 3, an
            // axis-aligned slope grows by 2.332.
            const float s = t * multiplier + (1 - t);
            x *= s;
            y *= s;
        }
        float z;
        if (p.front)
        {
            z = f[p.front[i]];
        }
        else
        {
            const float m = std::sqrt(x * x + y * y);
            // The upper cut-off also keeps the square root's argument positive, since scaled
            // slopes can be longer than 1.
            z = m < 0.01f ? 1.0f : (m > 0.99f ? 0.0f : std::sqrt(1 - x * x - y * y));
        }
        z *= bend;
        if (!p.front)
            z *= 0.6f;
        Vector3D v(x, y, z);
        v *= tilt;
        level0[i] = Finished(v);
    }
}

void NormalGenerator::Downsample(const Vector3D* fine, int coarseWidth, int coarseHeight,
                                 Vector3D* coarse)
{
    // The fine level must be exactly twice as wide as the coarse one, or the rows would be
    // misaligned.
    const std::size_t fineWidth = static_cast<std::size_t>(coarseWidth) * 2;
#pragma omp parallel for schedule(static) if (WorthThreads(coarseWidth, coarseHeight))
    for (int y = 0; y < coarseHeight; ++y)
    {
        const Vector3D* row0 = fine + static_cast<std::size_t>(2 * y) * fineWidth;
        const Vector3D* row1 = row0 + fineWidth;
        Vector3D* out = coarse + static_cast<std::size_t>(y) * coarseWidth;
        for (int x = 0; x < coarseWidth; ++x)
        {
            Vector3D sum = row0[2 * x] + row0[2 * x + 1] + row1[2 * x] + row1[2 * x + 1];
            // Opposed normals can cancel out, leaving no direction to normalise. For four unit
            // normals, 0.04 means an average length of 0.01, the limit Finished uses.
            if (sum.GetMagnitude() < 0.04f)
            {
                out[x] = Vector3D(0, 0, 1);
                continue;
            }
            sum.Normalise();
            out[x] = sum;
        }
    }
}

void NormalGenerator::Encode(const Vector3D* normals, std::size_t count, bool flipY, Colour* out)
{
    const long long n = static_cast<long long>(count);
#pragma omp parallel for schedule(static) if (WorthThreads(n))
    for (long long k = 0; k < n; ++k)
    {
        const std::size_t i = static_cast<std::size_t>(k);
        Colour c;
        c.SetFromNormal(normals[i]);
        if (flipY)
            c.g = 1 - c.g;
        out[i] = c;
    }
}

// Runs serially and must keep the same per-pixel steps as Encode for both to give equal colours.
void NormalGenerator::EncodeRow(const Vector3D* normals, int count, bool flipY, Colour* out)
{
    for (int i = 0; i < count; ++i)
    {
        Colour c;
        c.SetFromNormal(normals[i]);
        if (flipY)
            c.g = 1 - c.g;
        out[i] = c;
    }
}
