/*
 * Collects the distinct colours of the diffuse map into a palette image, one column per colour,
 * and encodes each diffuse pixel as the position of its matching column. The two halves meet in
 * the stored Palette image: the index step reads its colours from row height / 2 - 1, which the
 * palette step leaves unshaded. A palette must therefore be stored before an index map can be
 * made.
 */
#include "ReferencePalette.h"

#include <algorithm>
#include <unordered_map>

namespace
{
// Hash buckets of colours plus their insertion order: a colour joins unless its bucket
// already holds an equal one.
struct ReferenceColourSet
{
    // The hash only narrows the search; equality decides, so different colours that share a hash
    // are both kept.
    std::unordered_map<std::uint64_t, std::vector<Colour>> buckets;
    std::vector<Colour> inOrder;

    void Insert(const Colour& c)
    {
        std::vector<Colour>& bucket = buckets[Hash(c)];
        for (const Colour& other : bucket)
            if (other == c)
                return;
        bucket.push_back(c);
        inOrder.push_back(c);
    }
};

struct ReferenceEntry
{
    Colour colour;
    int index;
};
} // namespace

bool ReferenceCreatePaletteFromDiffuseMap(ImageProcessor& p, int height, bool sampleLighting)
{
    if (!p.IsLoaded(ImageType::Diffuse))
    {
        p.Tell("You need to load a diffuse map in order to generate a palette map.",
               "No diffuse map");
        return false;
    }
    const Image* diffuse = p.GetImage(ImageType::Diffuse);
    ReferenceColourSet set;
    for (int x = 0; x < diffuse->Width(); ++x)
        for (int y = 0; y < diffuse->Height(); ++y)
        {
            Colour c = diffuse->GetPixel(x, y);
            // Pixels that differ only in transparency must share one palette entry.
            c.a = 1;
            set.Insert(c);
        }
    const std::size_t n = set.inOrder.size();
    p.Log("Found " + std::to_string(n) + " unique colours in diffuse map.");
    // Exactly 256 colours are still accepted.
    if (n > 256)
    {
        if (p.HasMessageBox())
            p.Tell("Found " + std::to_string(n) + " unique colours in this image. Max is 256.",
                   "Too many colours");
        else
            p.Log("No palette generated - max palette colour count is 256.");
        return false;
    }

    // Rounds up to a power of two: 5 colours give a width of 8, and 256 stay 256.
    int width = 1;
    while (static_cast<std::size_t>(width) < n)
        width *= 2;
    auto palette = std::make_unique<Image>(width, height);
    std::vector<Colour> sorted = set.inOrder;
    // Colours that compare as equivalent keep the order in which the column-by-column scan met
    // them.
    std::stable_sort(sorted.begin(), sorted.end());

    const int m = height / 2;
    for (int k = 0; k < static_cast<int>(n); ++k)
    {
        const Colour col = sorted[static_cast<std::size_t>(k)];
        for (int i = 0; i < height; ++i)
        {
            Colour pixel = col;
            if (sampleLighting && i < m - 1)
            {
                // Fades from white in the top row to the plain colour. At height 16, u runs from 1
                // in row 0 to 1/7 in row 6; rows 7 and 8 stay plain.
                const float u = 1.0f - i / (height * 0.5f - 1.0f);
                pixel = Colour(col.r + u * (1 - col.r), col.g + u * (1 - col.g),
                               col.b + u * (1 - col.b), 1);
            }
            else if (sampleLighting && i > m)
            {
                // Fades to black in the bottom row: at height 16, row 9 has w = 6/7 and row 15 has
                // 0. The divisor cannot be zero, since a row below m exists whenever this runs.
                const float w =
                    1.0f - static_cast<float>(i - m) / static_cast<float>(height - 1 - m);
                pixel = Colour(col.r * w, col.g * w, col.b * w, 1);
            }
            palette->SetPixel(k, i, pixel);
        }
    }
    for (int k = static_cast<int>(n); k < width; ++k)
        for (int i = 0; i < height; ++i)
            palette->SetPixel(k, i, Colour(0, 0, 0, 1));

    // With lighting the top row is white and the bottom black, so vertical wrapping would let the
    // two meet.
    palette->SetVerticalWrap(false);
    p.StoreImage(ImageType::Palette, std::move(palette));
    return true;
}

void ReferenceGeneratePaletteIndex(ImageProcessor& p)
{
    if (!p.IsLoaded(ImageType::Diffuse) || !p.IsLoaded(ImageType::Palette))
    {
        p.Tell("To generate an index map, you have to have both a palette and a diffuse map "
               "loaded.",
               "Missing palette or diffuse map");
        return;
    }
    const Image* palette = p.GetImage(ImageType::Palette);
    const int paletteWidth = palette->Width(), paletteHeight = palette->Height();
    std::vector<ReferenceEntry> entries;
    // Encodes the centre of each column in 0 to 255: column 1 of 4 gives 1.5 / 4 * 255 = 95.6, cut
    // to 95.
    for (int i = 0; i < paletteWidth; ++i)
        entries.push_back({palette->GetPixel(i, paletteHeight / 2 - 1),
                           static_cast<int>((i + 0.5) / paletteWidth * 255)});

    const Image* diffuse = p.GetImage(ImageType::Diffuse);
    auto index = std::make_unique<Image>(diffuse->Width(), diffuse->Height());
    for (int x = 0; x < diffuse->Width(); ++x)
        for (int y = 0; y < diffuse->Height(); ++y)
        {
            const Colour c = diffuse->GetPixel(x, y);
            // A colour missing from the palette stays black, which is the same value as index 0.
            index->SetPixel(x, y, Colour(0, 0, 0, 1));
            // The first match wins, so a genuine black entry is found before the black padding
            // columns on the right.
            for (const ReferenceEntry& e : entries)
                if (e.colour == c)
                {
                    const float v = e.index / 255.0f;
                    index->SetPixel(x, y, Colour(v, v, v, 1));
                    break;
                }
        }
    p.StoreImage(ImageType::Index, std::move(index));
}
