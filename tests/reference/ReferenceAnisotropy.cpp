/*
 * Derives a direction per pixel from the flow map, smooths the directions and encodes them as
 * colours in the anisotropy slot. The processor's own buffer carries the vectors between the
 * steps, so it must be filled before it is smoothed and smoothed before it is encoded.
 */
#include "ReferenceAnisotropy.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
void ReferencePopulateAnisotropyArray(ImageProcessor& p)
{
    const Image* flow = p.GetImage(ImageType::Flow);
    const int w = flow->Width(), h = flow->Height();
    std::vector<Vector2D>& buffer = p.AnisotropyBuffer();
    buffer = std::vector<Vector2D>(static_cast<std::size_t>(w) * h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
        {
            const float p00 = flow->GetPixel(x, y).r;
            const float p10 = flow->GetPixel(x + 1, y).r;
            const float p01 = flow->GetPixel(x, y + 1).r;
            const float p11 = flow->GetPixel(x + 1, y + 1).r;
            const float gx = (p10 + p11) - (p00 + p01);
            const float gy = (p00 + p10) - (p01 + p11);
            const float m = Vector2D(gx, gy).GetMagnitude();
            float theta = std::atan2(gx, -gy);
            if (theta < 0)
                theta += 6.2832f;
            // Doubling the angle gives opposite directions the same vector, so they reinforce each
            // other in the averaging instead of cancelling. The length m makes strong gradients
            // weigh more.
            buffer[x + y * w] = Vector2D(std::cos(2 * theta), std::sin(2 * theta)) * m;
        }
}

void ReferenceExpandAnisotropyArray(Vector2D* buffer, int w, int h)
{
    std::vector<Vector2D> result(static_cast<std::size_t>(w) * h);
    // A border two pixels wide is left at zero: a 5 by 5 image keeps just its centre, and anything
    // narrower becomes all zero.
    for (int x = 2; x <= w - 3; ++x)
        for (int y = 2; y <= h - 3; ++y)
        {
            Vector2D sum;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += buffer[(x + dx) + (y + dy) * w];
            result[x + y * w] = sum / 9;
        }
    // Copied back only now, so every average reads values from before this pass.
    for (std::size_t i = 0; i < result.size(); ++i)
        buffer[i] = result[i];
}

// v is taken by reference, and format 1 normalises it in place, which leaves the processor's
// buffer changed as well.
Colour ReferencePixel(Vector2D& v, int format)
{
    if (format == 1)
    {
        if (v.GetMagnitude() > 0.001f)
            v.Normalise();
        return Colour(v.x * 0.5f + 0.5f, v.y * 0.5f + 0.5f, 0, 1);
    }
    if (format == 2)
    {
        float a = std::atan2(v.y, v.x);
        if (a < 0)
            a += 6.2832f;
        // Halving undoes the doubled angle, so grey runs from 0 to about 0.5; an angle of 3.1416
        // gives 0.25.
        const float g = a * 0.5f / 6.2832f;
        return Colour(g, g, g, 1);
    }
    // The halved angle lies within a quarter turn of zero, so red stays between 0.5 and 1. A zero
    // vector gives (1, 0.5, 0).
    const float phi = std::atan2(v.y, v.x) * 0.5f;
    return Colour(std::cos(phi) * 0.5f + 0.5f, std::sin(phi) * 0.5f + 0.5f, 0, 1);
}
} // namespace

void ReferenceGenerateAnisotropyMap(ImageProcessor& p, int expansions, int format)
{
    if (!p.IsLoaded(ImageType::Flow))
        return;
    ReferencePopulateAnisotropyArray(p);
    const Image* flow = p.GetImage(ImageType::Flow);
    const int w = flow->Width(), h = flow->Height();
    std::vector<Vector2D>& buffer = p.AnisotropyBuffer();
    for (int i = 1; i <= expansions; ++i)
        ReferenceExpandAnisotropyArray(buffer.data(), w, h);
    auto map = std::make_unique<Image>(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            map->SetPixel(x, y, ReferencePixel(buffer[x + y * w], format));
    p.StoreImage(ImageType::Anisotropy, std::move(map));
}
