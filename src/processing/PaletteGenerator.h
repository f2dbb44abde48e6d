#pragma once

#include "Colour.h"
#include "Image.h"
#include "LogOutput.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One palette column as the index map sees it.
struct PaletteEntry
{
    Colour colour;
    int index = 0;
};

// A palette map, or none when the diffuse map has more than MaxColours colours.
struct PaletteMap
{
    std::unique_ptr<Image> image;
    std::size_t colourCount = 0;
};

// Palette map from the diffuse map's distinct colours, and the index map that points
// each diffuse pixel at its palette column.
class PaletteGenerator
{
public:
    static constexpr int MaxColours = 256;

    // The colours sorted by brightness, one column each, paletteHeight rows.
    static PaletteMap CreatePalette(const Image& diffuse, int paletteHeight, bool sampleLighting,
                                    const LogOutput* log);
    // The diffuse map's pixels as the greys of their palette columns (see MatchIndex).
    static std::unique_ptr<Image> CreateIndex(const Image& diffuse, const Image& palette);

    // Kernels on contiguous row-major buffers of plane values (k / 255 for bytes k), so
    // colours can be keyed by their bytes. None depends on the thread count.

    // The exact colours (alpha 1) of a plane, each once, in the order a walk column by
    // column (x outer, y inner) first meets them.
    static std::vector<Colour> DistinctColumnMajor(const Colour* pixels, int width, int height);

    // The tolerant colour set built from distinct plane colours (alpha 1) in the given
    // order, in insertion order: a colour joins unless one already in it has the same Hash
    // and compares equal.
    static std::vector<Colour> UniqueColours(const std::vector<Colour>& colours);

    // Smallest power of two holding count columns (1 for none).
    static int PaletteWidth(std::size_t count);

    // Palette pixels, row-major: the sorted colours, then opaque black columns.
    static std::vector<Colour> PalettePixels(const std::vector<Colour>& sorted, int width,
                                             int height, bool sampleLighting);

    // One entry per palette column, from the row that holds the plain colours.
    static std::vector<PaletteEntry> Entries(const Colour* palette, int width, int height);

    // Replaces each diffuse pixel, in place, by its index pixel: the grey of the first entry
    // equal to it, else opaque black.
    static void MatchIndex(Colour* pixels, std::size_t count,
                           const std::vector<PaletteEntry>& entries);

private:
    static Colour Match(const Colour& pixel, const std::vector<PaletteEntry>& entries);
};
