// The ImageProcessor steps of sprite sheets that need more than SheetFrames::MapEach: normals
// and depth, whose frames share the sheet's working buffers.
#include "ImageProcessor.h"

#include "DepthGenerator.h"
#include "NormalGenerator.h"

#include <algorithm>

namespace
{
// The pyramid depth generation of a frame alone would build: level 0, then each level the
// mean of four, while both sides stay even.
NormalPyramid FramePyramid(std::vector<Vector3D> level0, int width, int height)
{
    NormalPyramid pyramid;
    pyramid.push_back(std::move(level0));
    // Halving stops at the first odd side, so a positive size never reaches 0. A 12 x 8 frame
    // gives 12 x 8, 6 x 4 and 3 x 2, three levels; a 5 x 8 frame keeps level 0 alone.
    for (int w = width, h = height; w % 2 == 0 && h % 2 == 0; w /= 2, h /= 2)
    {
        std::vector<Vector3D> coarse(static_cast<std::size_t>(w / 2) * (h / 2));
        // The sizes passed are those of the coarse level. It is filled completely before the push,
        // which may move the vector that back() refers to.
        NormalGenerator::Downsample(pyramid.back().data(), w / 2, h / 2, coarse.data());
        pyramid.push_back(std::move(coarse));
    }
    return pyramid;
}
} // namespace

// Resolves frameSpec against the current width and height, so these must be settled before the
// call. A null problem drops the reason; otherwise the string is overwritten even when frames are
// found.
std::vector<FrameRect> ImageProcessor::FrameRects(std::string* problem)
{
    std::string why;
    std::vector<FrameRect> frames =
        SheetFrames::Resolve(frameSpec, width, height, GetImage(ImageType::Diffuse), why);
    if (problem)
        *problem = why;
    return frames;
}

// An empty result means that the reason has already been told, so a caller just stops. The frame
// count is logged only when the frames are something other than the whole sheet.
std::vector<FrameRect> ImageProcessor::FramesOrTell()
{
    std::string problem;
    std::vector<FrameRect> frames = FrameRects(&problem);
    if (frames.empty())
        Tell(problem, "Frames do not fit");
    else if (!SheetFrames::IsWhole(frames, width, height))
        Log("Working frame by frame: " + std::to_string(frames.size()) + " frames.");
    return frames;
}

// Each frame is cut out, shaped as if it were a picture of its own and pasted back, so slopes at
// its border take nothing from the frame beside it. Level 0 must already have the sheet's size, as
// the paste uses width as its row length.
void ImageProcessor::ShapeNormalsByFrame(const LightingProfiles& profiles,
                                         const std::vector<FrameRect>& frames,
                                         const TransformMatrix& tilt, float bend, bool flatFix)
{
    Vector3D* level0 = NormalLevel(0).data();
    SheetFrames::ForEach(
        frames,
        [&](std::size_t i)
        {
            const FrameRect& f = frames[i];
            const std::uint8_t* planes[6] = {profiles.left,  profiles.right,
                                             profiles.top,   profiles.bottom,
                                             profiles.front, profiles.diffuseAlpha};
            std::vector<std::uint8_t> cut[6];
            // A plane the sheet lacks is null and its cut stays empty; part() below turns that
            // back into null, so the frame lacks the same planes as the sheet.
            for (int k = 0; k < 6; ++k)
                if (planes[k])
                    cut[k] = SheetFrames::Cut(planes[k], width, f);
            auto part = [&cut](int k) { return cut[k].empty() ? nullptr : cut[k].data(); };
            LightingProfiles frame{f.width, f.height, part(0), part(1),
                                   part(2), part(3),  part(4), part(5)};
            // The flat fix scales by the largest in-plane length, each frame's own.
            std::vector<Vector3D> level(static_cast<std::size_t>(f.width) * f.height);
            // ComputeSlopes has to come first: it fills the buffer that ShapeNormals then works
            // on, and its result sets the scale. A largest length of 1.8 gives 0.5, which brings
            // that slope to 0.9.
            const float multiplier = 0.9f / NormalGenerator::ComputeSlopes(frame, level.data());
            NormalGenerator::ShapeNormals(frame, bend, flatFix, multiplier, tilt, level.data());
            SheetFrames::Paste(level.data(), f, level0, width);
        });
}

// Runs the depth generator once per frame, then leaves three results that belong together: the
// sheet's level 0 depths, the bounds of each frame in frameDepthBounds, and the joined map that is
// returned.
DepthMap ImageProcessor::DepthByFrame(const std::vector<FrameRect>& frames,
                                      const DepthParameters& parameters, const EdgeFlags* edges)
{
    // Only level 0 of the sheet's pyramid is used: each frame has a pyramid of its own.
    if (depthPyramid.LevelCount() != 1 || !DepthFitsWorkingSize())
        depthPyramid.Allocate(width, height, 1);
    // Taken after the Allocate above, which may replace the storage this refers to.
    std::vector<float>& depth0 = DepthLevel(0);
    const std::vector<Vector3D>& normals0 = NormalLevel(0);
    const Image* diffuse = GetImage(ImageType::Diffuse);
    DepthParameters frameParameters = parameters;
    frameParameters.freeCoarseLevels = false;
    // Sized in advance so that each frame writes its own slot, whatever order the frames are
    // worked in.
    std::vector<DepthMap> maps(frames.size());
    SheetFrames::ForEach(
        frames,
        [&](std::size_t i)
        {
            const FrameRect& f = frames[i];
            NormalPyramid normals =
                FramePyramid(SheetFrames::Cut(normals0.data(), width, f), f.width, f.height);
            DepthPyramid depth;
            // The depth pyramid gets as many levels as the frame's normals have, which depends on
            // how often its own sides halve evenly, not on the sheet.
            depth.Allocate(f.width, f.height, static_cast<int>(normals.size()));
            // These own the bytes that frameEdges points into, so they are declared outside the if
            // block and live until Generate has returned.
            std::vector<std::uint8_t> right, lower;
            EdgeFlags frameEdges{f.width, f.height, nullptr, nullptr};
            if (edges)
            {
                right = SheetFrames::Cut(edges->right, width, f);
                lower = SheetFrames::Cut(edges->lower, width, f);
                frameEdges.right = right.data();
                frameEdges.lower = lower.data();
            }
            const SheetFrames::Part mask(diffuse, f, width, height);
            maps[i] = DepthGenerator::Generate(normals, depth, f.width, f.height, frameParameters,
                                               edges ? &frameEdges : nullptr, mask.get(), nullptr);
            SheetFrames::Paste(depth.Level(0).data(), f, depth0.data(), width);
        });
    // Filled after the loop and in frame order, so entry i belongs to frames[i]. DepthMapByFrame
    // relies on that order when it gives a frame its bounds back.
    frameDepthBounds.clear();
    for (const DepthMap& map : maps)
        frameDepthBounds.push_back(map.statistics);
    return DepthGenerator::JoinDepthMaps(frames, maps, width, height);
}

// Makes the map again from the depths already in level 0, without generating them anew. A null
// whole means that no scale is passed on for any frame.
DepthMap ImageProcessor::DepthMapByFrame(const std::vector<FrameRect>& frames,
                                         const DepthScale* whole) const
{
    const Image* diffuse = GetImage(ImageType::Diffuse);
    // Generated frames keep their own bounds; a map from a file has one scale for all.
    const bool ownBounds = whole && !whole->fileGreys && frameDepthBounds.size() == frames.size();
    std::vector<DepthMap> maps(frames.size());
    SheetFrames::ForEach(
        frames,
        [&](std::size_t i)
        {
            const FrameRect& f = frames[i];
            DepthPyramid depth;
            depth.Allocate(f.width, f.height, 1);
            depth.Level(0) = SheetFrames::Cut(DepthLevel(0).data(), width, f);
            const SheetFrames::Part mask(diffuse, f, width, height);
            std::vector<float> greys;
            DepthScale scale;
            if (whole)
            {
                // A copy for each frame, because the bounds and the grey pointer below are
                // replaced with the frame's own. If the stored bounds number 4 and the frames now
                // number 6, the bounds of whole stay in use.
                scale = *whole;
                if (ownBounds)
                    scale.bounds = frameDepthBounds[i];
                if (whole->fileGreys)
                {
                    // The cut greys are held outside this block because scale keeps a pointer to
                    // them until DepthMapOf has run.
                    greys = SheetFrames::Cut(whole->fileGreys, width, f);
                    scale.fileGreys = greys.data();
                }
            }
            // Bounds without a range, such as 2 to 2, count as no scale, and DepthMapOf gets null;
            // bounds of 0 to 5 are passed on.
            const bool scaled = whole && scale.bounds.maximum > scale.bounds.minimum;
            maps[i] = DepthGenerator::DepthMapOf(depth, f.width, f.height, mask.get(), fineDepth,
                                                 scaled ? &scale : nullptr);
        });
    return DepthGenerator::JoinDepthMaps(frames, maps, width, height);
}
