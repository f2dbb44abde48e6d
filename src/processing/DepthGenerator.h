#pragma once

#include "DepthPyramid.h"
#include "EdgeFlags.h"
#include "Image.h"
#include "LogOutput.h"
#include "SheetFrames.h"
#include "UninitialisedAllocator.h"
#include "Vector3D.h"

#include <cstddef>
#include <memory>
#include <vector>

// The normal pyramid depth is generated from: level 0 at full resolution, each level half
// the size of the one before it.
using NormalPyramid = std::vector<std::vector<Vector3D>>;
// A level's working values, each written by a parallel pass before it is read.
using WorkingPlane = std::vector<float, UninitialisedAllocator<float>>;

struct DepthParameters
{
    int steps = 0;
    bool respectEdges = false;
    float emphasis = 0;
    // The normal mips and coarse depth levels are freed before the finest level is
    // relaxed: its working planes then take their place.
    bool freeCoarseLevels = false;
    // The Depth map keeps its greys to 16 bits too (see DepthMapOf).
    bool fineGreys = false;
};

// The bounds of the depths a Depth map was normalised with.
struct DepthStatistics
{
    float minimum = 0;
    float maximum = 1;
    float Range() const { return maximum - minimum; }
};

// The scale a Depth map was written with, to write it again after an edit. A map made
// here comes out of its bounds the same way again. A map read from a file came in as
// grey x fileScale; `fileGreys` (one per pixel of the working size) are its greys, and a
// pixel still at the depth its grey gave keeps that grey exactly, whatever the rounding.
struct DepthScale
{
    DepthStatistics bounds;
    const float* fileGreys = nullptr;
    float fileScale = 1;
};

// A Depth map and its statistics; no image when level 0 does not match the working size.
struct DepthMap
{
    std::unique_ptr<Image> image;
    DepthStatistics statistics;
};

// Depth from normals: relaxes the height differences the normals imply, coarse level to
// fine, in a depth pyramid, then builds the Depth and NormalDepth maps. The pyramid is
// only worked on while it has the working size (width x height at level 0).
class DepthGenerator
{
public:
    // The target pulls of the levels a draft starts from (see GenerateDraft), by level;
    // empty for the others.
    using LevelPulls = std::vector<WorkingPlane>;
    // Clears the pyramid, relaxes every level and makes the Depth map (see DepthMapOf).
    // With `pulls`, the pulls of the levels a draft would start from are kept there.
    static DepthMap Generate(NormalPyramid& normals, DepthPyramid& depth, int width, int height,
                             const DepthParameters& parameters, const EdgeFlags* edges,
                             const Image* diffuse, const LogOutput* log,
                             LevelPulls* pulls = nullptr);
    // A quick likeness of Generate for a live drag, from `base` and `basePulls`: every
    // level's result of the last generation, made with `baseEmphasis` at the same size, and
    // the pulls Generate (or the last draft) kept. The small levels are relaxed as Generate
    // relaxes them. Relaxation is linear in its start and its pull, so each large level is
    // its last result plus the change alone relaxed: the change of its start (what the new
    // small levels inflate to against what the old ones did) under the change of its pull,
    // for DraftSteps steps. The change is smooth and settles in few steps, so the draft
    // looks like the map; the window makes the map itself when the slider is let go.
    // `pulls` receives the new pulls. Without a base to start from it is Generate.
    static DepthMap GenerateDraft(NormalPyramid& normals, DepthPyramid& depth,
                                  const DepthPyramid& base, const LevelPulls& basePulls,
                                  float baseEmphasis, int width, int height,
                                  const DepthParameters& parameters, const EdgeFlags* edges,
                                  const Image* diffuse, const LogOutput* log, LevelPulls& pulls);
    // Whether `base` and its pulls can start a draft of a pyramid of this size and levels.
    static bool CanDraftFrom(const DepthPyramid& base, const LevelPulls& basePulls, int width,
                             int height, int levels);
    // Levels of more pixels than this are drafted; the smaller ones are relaxed in full.
    static constexpr long long DraftExactPixels = 512 * 512;
    static bool Drafted(const DepthPyramid& depth, int level)
    {
        return static_cast<long long>(depth.Width(level)) * depth.Height(level) > DraftExactPixels;
    }
    static int DraftSteps(int steps) { return std::min(steps, std::max(8, steps / 8)); }
    // The change of a level's start: emphasis * (the new coarse level doubled) -
    // baseEmphasis * (the base's coarse level doubled).
    static void StartChange(const float* coarse, const float* baseCoarse, int coarseWidth,
                            int coarseHeight, float emphasis, float baseEmphasis, float* fine);
    // Normal and depth levels 1 and up, memory and all; the normal level count stays.
    static void FreeCoarseLevels(NormalPyramid& normals, DepthPyramid& depth);
    // Relaxes one level in place for `steps` steps.
    // With `keptPull`, the level's pull is left there.
    static void Refine(const NormalPyramid& normals, DepthPyramid& depth, int steps, int level,
                       const EdgeFlags* edges, bool respectEdges, const LogOutput* log,
                       WorkingPlane* keptPull = nullptr);
    // Level - 1 becomes the level doubled and scaled by emphasis.
    static void Inflate(const NormalPyramid& normals, DepthPyramid& depth, int level,
                        float emphasis, const LogOutput* log);
    // Greys of level 0 spread between its lowest and highest depth; pixels the diffuse map
    // masks (see DiffuseMask) are left out and come out black. With `fine`, the map keeps
    // the greys to 16 bits beside its 8-bit plane. With `scale`, spread as that map was
    // instead (depth beyond its bounds clips to black or white): an edit then changes only
    // the greys of the depths it changed.
    static DepthMap DepthMapOf(const DepthPyramid& depth, int width, int height,
                               const Image* diffuse, bool fine, const DepthScale* scale = nullptr);
    // One Depth map of the frames' maps (SheetFrames), its bounds those of all of them.
    static DepthMap JoinDepthMaps(const std::vector<FrameRect>& frames,
                                  const std::vector<DepthMap>& maps, int width, int height);
    // The normal map's colours with the depth map's red as alpha, both sampled at
    // width x height with edge clamping (a missing image reads as transparent black).
    static std::unique_ptr<Image> ComposeNormalDepth(const Image* normal, const Image* depth,
                                                     int width, int height);

    // Kernels on one level's contiguous row-major buffers, which wrap in both directions.
    // Each pixel holds two constraints: depth(right) - depth(p) should be horizontal[p] and
    // depth(lower) - depth(p) should be vertical[p]. A step updates every pixel from its
    // own constraints and those its left and upper neighbours hold on it (a gather), so
    // results do not depend on the thread count.

    // Targets per pixel; a non-finite one (NaN normal) becomes 0 so it cannot spread.
    static void Targets(const Vector3D* normals, std::size_t count, float* horizontal,
                        float* vertical);
    // Cuts the constraints the edges mark (a right flag of exactly 1, any non-zero lower
    // flag): keep flags of 1 or 0 per pixel, and the cut targets set to 0.
    static void CutAtEdges(const EdgeFlags& edges, float* horizontal, float* vertical,
                           float* keepRight, float* keepLower);
    // The part of a step that comes from the targets alone, the same for every step.
    static void TargetPull(const float* horizontal, const float* vertical, int width, int height,
                           float* pull);
    // What stays fixed while one level relaxes. keepRight / keepLower (from CutAtEdges) say
    // which constraints remain, null when all do.
    struct Relaxation
    {
        int width = 0;
        int height = 0;
        const float* pull = nullptr;
        const float* keepRight = nullptr;
        const float* keepLower = nullptr;
    };
    // One step of row y (0..height-1) from the previous step's rows above, at and below it.
    // With nothing cut the pixel's four constraints reduce to the mean of its four
    // neighbours plus its pull.
    static void RelaxRow(const Relaxation& r, int y, const float* up, const float* centre,
                         const float* down, float* out);
    // At most this many steps are carried out per pass over the level.
    static constexpr int MaxStagesPerPass = 8;
    // Floats of scratch one thread needs for RelaxSteps on rows of this width.
    static std::size_t ScratchPerThread(int width);
    // `stages` (1..MaxStagesPerPass) steps in one pass: each thread takes a block of rows
    // through all of them as a wavefront, keeping the intermediate rows in a small ring
    // (its part of scratch), so memory is crossed once per pass instead of once per step.
    // Every value is computed as a single step would, so the result is the same for any
    // stage or thread count.
    static void RelaxSteps(const Relaxation& r, const float* source, int stages, float* scratch,
                           float* destination);
    // Nearest-neighbour doubling of a coarse level, scaled.
    static void Expand(const float* coarse, int coarseWidth, int coarseHeight, float scale,
                       float* fine);

private:
    static bool LevelReady(const NormalPyramid& normals, const DepthPyramid& depth, int level);
    static int LevelCount(const NormalPyramid& normals, const DepthPyramid& depth);
    // The level's target pull, with the constraints the edges mark cut when edges are given.
    static WorkingPlane LevelPull(const std::vector<Vector3D>& normals, int width, int height,
                                  const EdgeFlags* edges, WorkingPlane& keepRight,
                                  WorkingPlane& keepLower);
    // Relaxes depth in place, allocating its buffers once and logging every 50th step.
    static void RunSteps(int steps, const Relaxation& relaxation, std::vector<float>& depth,
                         const LogOutput* log);
};
