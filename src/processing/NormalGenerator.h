#pragma once

#include "Colour.h"
#include "TransformMatrix.h"
#include "Vector3D.h"

#include <cstddef>
#include <cstdint>

// Brightness planes of one set's lighting profiles as 8-bit values (v / 255 is the
// brightness); a profile that is not loaded is null.
struct LightingProfiles
{
    int width = 0;
    int height = 0;
    const std::uint8_t* left = nullptr;
    const std::uint8_t* right = nullptr;
    const std::uint8_t* top = nullptr;
    const std::uint8_t* bottom = nullptr;
    const std::uint8_t* front = nullptr;
    // Diffuse alpha when it masks the set (same size), else null.
    const std::uint8_t* diffuseAlpha = nullptr;

    bool Masked(std::size_t i) const { return diffuseAlpha && diffuseAlpha[i] == 0; }
};

// The per-pixel kernels of normal generation, on contiguous row-major buffers.
// Every pixel is independent, so results do not depend on the thread count.
class NormalGenerator
{
public:
    // Stores (right - left, top - bottom, 0) per pixel; returns the largest in-plane
    // length among unmasked pixels.
    static float ComputeSlopes(const LightingProfiles& profiles, Vector3D* level0);

    // The tilt of the whole field: rotation about the in-plane axis at
    // (direction - 90) degrees by the amount, both in degrees.
    static TransformMatrix TiltMatrix(float rotationDirection, float rotationAmount);

    // Flat fix (when multiplier is usable), z, bend, tilt and normalisation.
    static void ShapeNormals(const LightingProfiles& profiles, float bend, bool flatFix,
                             float multiplier, const TransformMatrix& tilt, Vector3D* level0);

    // One pyramid step: each coarse normal is the normalised sum of its four children.
    static void Downsample(const Vector3D* fine, int coarseWidth, int coarseHeight,
                           Vector3D* coarse);

    // Normal colours (alpha 1), green inverted for flipY.
    static void Encode(const Vector3D* normals, std::size_t count, bool flipY, Colour* out);
    // The same for one row, for a caller already spread over threads.
    static void EncodeRow(const Vector3D* normals, int count, bool flipY, Colour* out);
};
