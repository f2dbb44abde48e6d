/*
 * Turns the red channel of the depth map into heights, lays a sloped plane through each pixel and
 * counts the box samples that rise above a cone hanging below that plane. The counts of the whole
 * image are needed before any can be scaled, so the grey result is written in a second pass and
 * then stored in the AO slot. With no depth levels it only reports the problem.
 */
#include "ReferenceAO.h"

#include "MathFunctions.h"

#include <algorithm>

void ReferenceGenerateAOFromDepth(ImageProcessor& p, float coneGradient, int boxSize, int stepSize,
                                  float flatness)
{
    if (p.DepthLevelCount() == 0)
    {
        p.Tell("To generate ambient occlusion, you must have generated or loaded a depth map.",
               "No depth map");
        return;
    }
    // A step below 1 would never reach the far side of the box.
    stepSize = std::max(stepSize, 1);
    const int w = p.GetWidth(), h = p.GetHeight();
    const Image* depth = p.GetImage(ImageType::Depth);
    const Image* diffuse = p.GetImage(ImageType::Diffuse);
    // The mask is read at depth map coordinates, so a diffuse map of another size is ignored.
    const bool masking = diffuse && diffuse->Width() == w && diffuse->Height() == h;

    std::vector<float> heights(static_cast<std::size_t>(w) * h);
    std::vector<float> counts(static_cast<std::size_t>(w) * h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
        {
            const Colour c = depth ? depth->GetPixel(x, y) : Colour(0, 0, 0, 0);
            heights[x + y * w] = 1 - c.r;
            // A height of 100 lies far above the 0 to 1 that red values give, so fully transparent
            // pixels stand out as very high.
            if (masking && diffuse->GetPixel(x, y).a == 0)
                heights[x + y * w] = 100;
        }
    auto height = [&](int x, int y) { return heights[Wrap(x, w) + Wrap(y, h) * w]; };

    float minimum = 100, maximum = 0;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
        {
            const float hc = heights[x + y * w];
            const float gx =
                ((height(x + 1, y) - hc) - (height(x - 1, y) - hc)) * 0.5f * (1 - flatness);
            const float gy =
                ((height(x, y + 1) - hc) - (height(x, y - 1) - hc)) * 0.5f * (1 - flatness);
            float count = 0;
            // The far edge is reached only if the step fits: box 4 with step 3 samples -4, -1 and
            // 2.
            for (int dx = -boxSize; dx <= boxSize; dx += stepSize)
                for (int dy = -boxSize; dy <= boxSize; dy += stepSize)
                {
                    const float sample = height(x + dx, y + dy);
                    const float plane = gx * dx + hc + gy * dy;
                    // The threshold drops by coneGradient for each pixel of horizontal plus
                    // vertical distance. At the centre it equals hc, so a pixel never counts
                    // itself.
                    const float threshold = plane - (FAbs(dx) + FAbs(dy)) * coneGradient;
                    if (sample > threshold)
                        count += 1;
                }
            counts[x + y * w] = count;
            maximum = std::max(maximum, count);
            minimum = std::min(minimum, count);
        }

    auto image = std::make_unique<Image>(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
        {
            const float range = maximum - minimum;
            // Equal counts can leave a range of 0, as on a flat depth map; white is used instead
            // of dividing by zero.
            const float v = range == 0 ? 1 : (counts[x + y * w] - minimum) / range;
            image->SetPixel(x, y, Colour(v, v, v, 1));
        }
    p.StoreImage(ImageType::AO, std::move(image));
}
