/*
 * Turns per-pixel normals into a depth field by relaxing from the coarsest mip level to the
 * finest, then stores the result as images. At each level the normals become wanted differences
 * between neighbouring depths, the depths are nudged towards them, and the outcome seeds the next
 * finer level. All stages share the depth and normal levels held by the processor. The finished
 * level 0 is scaled to grey for the Depth image, which must be stored before NormalDepth is
 * composed because that step reads it back.
 */
#include "ReferenceDepth.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Asks that the depth at (x2, y2) minus the depth at (x1, y1) equal target.
struct Constraint
{
    int x1, y1, x2, y2;
    float target;
};

// A NaN normal must not poison the field: its targets count as 0.
float Finite(float target)
{
    // Infinities fail this test as well, so an overflowed product also counts as 0.
    return std::isfinite(target) ? target : 0.0f;
}

// Every correction within a step is computed from source and summed into destination, so no
// constraint sees another's result until the next step. Reordering the list can still change the
// last bits of the sums.
void ReferenceRefine(ImageProcessor& p, int steps, int level, const EdgeFlags* edges, bool respect)
{
    const int w = p.LevelWidth(level), h = p.LevelHeight(level);
    const std::vector<Vector3D>& normals = p.NormalLevel(level);
    // Edge flags apply only to level 0 and only when their size matches; coarser levels relax
    // across every edge.
    const bool cut = level == 0 && edges && respect && edges->width == w && edges->height == h;

    std::vector<Constraint> constraints;
    constraints.reserve(static_cast<std::size_t>(2 * w * h));
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
        {
            const Vector3D& n = normals[x + y * w];
            // The horizontal target is negated and the vertical one is not. For n = (0.6, 0, 0.8),
            // th = -(0.6 * 1) = -0.6, so the right neighbour is pulled towards 0.6 below this
            // pixel, and tv = 0.
            const float th = Finite(-(n.x * std::sqrt(n.x * n.x + n.z * n.z)));
            const float tv = Finite(n.y * std::sqrt(n.y * n.y + n.z * n.z));
            // The last column pairs with column 0 and the last row with row 0, so the field tiles.
            // On a level one pixel wide both ends are the same pixel and the two corrections
            // cancel.
            const int right = x == w - 1 ? 0 : x + 1;
            const int lower = y == h - 1 ? 0 : y + 1;
            const bool keepHorizontal = !(cut && edges->right[x + y * w] == 1);
            const bool keepVertical = !(cut && edges->lower[x + y * w] != 0);
            if (keepHorizontal)
                constraints.push_back({x, y, right, y, th});
            if (keepVertical)
                constraints.push_back({x, y, x, lower, tv});
        }

    std::vector<float> source = p.DepthLevel(level);
    std::vector<float> destination(source.size());
    for (int k = 0; k < steps; ++k)
    {
        // Starting from a copy lets the corrections accumulate on the old depths. After the swap
        // source holds the newest field, so zero steps simply keep the seed.
        destination = source;
        for (const Constraint& c : constraints)
        {
            const int first = c.x1 + c.y1 * w, second = c.x2 + c.y2 * w;
            // A quarter of the error goes to each end. With both depths 0 and target 0.4, e = 0.1,
            // the ends become -0.1 and 0.1, and half the error is gone.
            const float e = (c.target - (source[second] - source[first])) * 0.25f;
            destination[first] -= e;
            destination[second] += e;
        }
        source.swap(destination);
    }
    p.DepthLevel(level) = source;
}

// Copies each coarse depth, scaled, over a 2 x 2 block of the next finer level, which must
// therefore be at least 2w by 2h. The scaling compounds: a depth found at level 3 has been
// multiplied by emphasis three times on reaching level 0.
void ReferenceInflate(ImageProcessor& p, int level, float emphasis)
{
    const int w = p.LevelWidth(level), h = p.LevelHeight(level);
    const int fw = p.LevelWidth(level - 1);
    const std::vector<float>& coarse = p.DepthLevel(level);
    std::vector<float>& fine = p.DepthLevel(level - 1);
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j)
        {
            const float d = coarse[i + j * w] * emphasis;
            fine[(2 * i) + (2 * j) * fw] = d;
            fine[(2 * i + 1) + (2 * j) * fw] = d;
            fine[(2 * i) + (2 * j + 1) * fw] = d;
            fine[(2 * i + 1) + (2 * j + 1) * fw] = d;
        }
}

void ReferencePopulateDepthMap(ImageProcessor& p)
{
    const int w = p.GetWidth(), h = p.GetHeight();
    const std::vector<float>& depth = p.DepthLevel(0);
    const Image* diffuse = p.GetImage(ImageType::Diffuse);
    // The diffuse alpha masks pixels only when the sizes agree, since otherwise its coordinates
    // would not correspond to the depth field.
    const bool masking = diffuse && diffuse->Width() == w && diffuse->Height() == h;
    auto transparent = [&](int x, int y) { return masking && diffuse->GetPixel(x, y).a == 0; };

    // Both bounds start from the same value, so the minimum cannot exceed the maximum and one
    // else-if is enough below.
    float minimum = depth[0], maximum = depth[0];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (transparent(x, y))
                continue;
            const float v = depth[x + y * w];
            if (v < minimum)
                minimum = v;
            else if (v > maximum)
                maximum = v;
        }
    p.SetDepthStatistics(minimum, maximum);
    const float range = maximum - minimum;

    auto image = std::make_unique<Image>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (transparent(x, y))
            {
                image->SetPixel(x, y, Colour(0, 0, 0, 1));
                continue;
            }
            // With bounds -2 and 6, a depth of 0 gives 2 / 8 = 0.25. A flat field has no range to
            // divide by and becomes mid grey.
            const float g = range > 0 ? (depth[x + y * w] - minimum) / range : 0.5f;
            image->SetPixel(x, y, Colour(g, g, g, 1));
        }
    p.StoreImage(ImageType::Depth, std::move(image));
}

// Packs the normal's colour with the depth in alpha. Both source images must already be stored at
// the processor's size.
void ReferenceComposeNormalDepth(ImageProcessor& p)
{
    const int w = p.GetWidth(), h = p.GetHeight();
    const Image* normal = p.GetImage(ImageType::Normal);
    const Image* depth = p.GetImage(ImageType::Depth);
    auto image = std::make_unique<Image>(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
        {
            const Colour n = normal->GetPixel(x, y);
            image->SetPixel(x, y, Colour(n.r, n.g, n.b, depth->GetPixel(x, y).r));
        }
    p.StoreImage(ImageType::NormalDepth, std::move(image));
}
} // namespace

// Without normal levels it returns before touching any depth or image.
void ReferenceGenerateDepthMapFromNormals(ImageProcessor& p, int steps, bool respect,
                                          float emphasis, const EdgeFlags* edges)
{
    if (p.NormalLevelCount() == 0)
        return;
    // Depths left from an earlier run would otherwise seed the coarsest level and change the
    // result.
    for (int level = 0; level < p.DepthLevelCount(); ++level)
        for (float& d : p.DepthLevel(level))
            d = 0;
    // Stops at level 1 because inflating writes to level - 1; level 0 is refined on its own
    // afterwards.
    for (int level = p.GetMipCount() - 1; level >= 1; --level)
    {
        ReferenceRefine(p, steps, level, edges, respect);
        ReferenceInflate(p, level, emphasis);
    }
    ReferenceRefine(p, steps, 0, edges, respect);
    ReferencePopulateDepthMap(p);
    ReferenceComposeNormalDepth(p);
}
