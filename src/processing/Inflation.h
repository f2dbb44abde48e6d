#pragma once

#include <cstdint>

// A silhouette blown up into a rounded volume. The height is the square root of the
// solution u of -lap(u) = 4 inside the silhouette with u = 0 on its outline, so a disc
// of radius R becomes a hemisphere of radius R and an ellipse with semi-axes a and b a
// half-ellipsoid sqrt(2 a^2 b^2 / (a^2 + b^2)) high, at any size, while a strip w pixels
// wide stays about 0.7 w high however large the shapes it joins.
//
// The outline runs along pixel edges: between an inside pixel and an outside one, or the
// image border. Holes are outline like any other. u is found by full multigrid (red-black
// Gauss-Seidel on every level), each pixel's update a function of its neighbours only, so
// the heights are the same for any thread count.
class Inflation
{
public:
    // mask: width * height bytes, row-major, non-zero inside. heights: width * height
    // values, in pixels, times `weight`; 0 outside.
    static void Inflate(const std::uint8_t* mask, int width, int height, float* heights,
                        float weight = 1.0f);
    // u itself, before the square root.
    static void Solve(const std::uint8_t* mask, int width, int height, float* solution);

    // Levels coarsen while both sides are longer than this.
    static constexpr int CoarsestSide = 4;
    // Sweeps (a red and a black half each) before and after each coarse correction.
    static constexpr int PreSweeps = 2;
    static constexpr int PostSweeps = 2;
    // Sweeps that solve the coarsest level.
    static constexpr int CoarsestSweeps = 40;
    // V-cycles after the first guess on each level, and again on the finest.
    static constexpr int CyclesPerLevel = 1;
    static constexpr int FinestExtraCycles = 0;
};
