/*
 * Computes a synthetic image set from formulas, so a given size always yields the same input for
 * the benchmarks. Local painters make the lighting profiles, the diffuse map and the flow map, and
 * MakeBenchSet stores them in an ImageProcessor over its defaults. ProfileFolder builds such a
 * set, writes its four profiles as PNG files and keeps only the files.
 */
#include "BenchSets.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace
{
// Lights a unit sphere seen from the front, where u and v are the normal's x and y, so u * lx + v
// * ly is the Lambert term. At size 1024, pixel (256, 512) has u = -0.5 and v = 0: 0.5 under light
// (-1, 0), 0 under (1, 0).
std::unique_ptr<Image> Profile(int size, float lx, float ly)
{
    auto image = std::make_unique<Image>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float u = 2.0f * x / size - 1, v = 1 - 2.0f * y / size;
            const float r2 = u * u + v * v;
            const float b = r2 < 1 ? std::max(0.0f, u * lx + v * ly) : 0.0f;
            image->SetPixel(x, y, Colour(b, b, b, 1));
        }
    return image;
}

std::unique_ptr<Image> Diffuse(int size)
{
    auto image = std::make_unique<Image>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const int region = (x * 8 / size) + 8 * (y * 6 / size); // 48 flat patches
            // No two regions share a colour: 27 gives red 3 / 3, green 2 / 3 and blue 1 / 2.
            const Colour c((region % 4) / 3.0f, (region / 4 % 4) / 3.0f, (region / 16) / 2.0f,
                           (x + y) % 7 == 0 ? 0.0f : 1.0f);
            image->SetPixel(x, y, c);
        }
    return image;
}

std::unique_ptr<Image> Flow(int size)
{
    auto image = std::make_unique<Image>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float u = 2.0f * x / size - 1, v = 2.0f * y / size - 1;
            const float g = 0.5f + 0.5f * std::sin(12 * std::sqrt(u * u + v * v));
            image->SetPixel(x, y, Colour(g, g, g, 1));
        }
    return image;
}
} // namespace

std::unique_ptr<ImageProcessor> MakeBenchSet(int size)
{
    auto p = std::make_unique<ImageProcessor>(nullptr, VANTOR_RESOURCE_PATH, nullptr);
    // Blanks go in first, so that the six images stored below are the ones that remain.
    for (int i = 0; i < ImageTypeCount; ++i)
        p->LoadDefaultImage(ImageTypeFromIndex(i));
    p->StoreImage(ImageType::Left, Profile(size, -1, 0));
    p->StoreImage(ImageType::Right, Profile(size, 1, 0));
    p->StoreImage(ImageType::Top, Profile(size, 0, 1));
    p->StoreImage(ImageType::Bottom, Profile(size, 0, -1));
    p->StoreImage(ImageType::Diffuse, Diffuse(size));
    p->StoreImage(ImageType::Flow, Flow(size));
    return p;
}

ProfileFolder::ProfileFolder(int size)
{
    auto set = MakeBenchSet(size);
    const std::pair<ImageType, const char*> profiles[] = {{ImageType::Left, "_Left"},
                                                          {ImageType::Right, "_Right"},
                                                          {ImageType::Top, "_Top"},
                                                          {ImageType::Bottom, "_Bottom"}};
    for (const auto& [type, suffix] : profiles)
        set->GetImage(type)->SaveToDisk(Base() + suffix + ".png");
}

void ProfileFolder::RemoveMaps() const
{
    for (const char* suffix : {"_Normal", "_Depth", "_AO"})
        QDir().remove(QString::fromStdString(Base() + suffix + ".png"));
}
