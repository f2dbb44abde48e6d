#include "PaletteGenerator.h"

#include "MathFunctions.h"
#include "ParallelWork.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace
{
// Plane values are always k / 255 for a byte k, so rounding recovers k exactly.
inline std::uint32_t ByteOf(float v)
{
    return static_cast<std::uint32_t>(v * 255.0f + 0.5f);
}

inline std::uint32_t RgbKey(const Colour& c)
{
    return ByteOf(c.r) << 16 | ByteOf(c.g) << 8 | ByteOf(c.b);
}

inline std::uint32_t RgbaKey(const Colour& c)
{
    return RgbKey(c) << 8 | ByteOf(c.a);
}

// The same floats Image::GetPixel gives for these bytes, alpha 1.
inline Colour FromRgbKey(std::uint32_t key)
{
    auto channel = [](std::uint32_t byte) { return static_cast<int>(byte & 0xFF) / 255.0f; };
    return Colour(channel(key >> 16), channel(key >> 8), channel(key), 1);
}

// Cache slot of a key.
inline std::uint32_t Spread(std::uint32_t key, int bits)
{
    return (key * 0x9E3779B1u) >> (32 - bits);
}

inline bool SameRgb(const Colour& a, const Colour& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

inline bool SameRgba(const Colour& a, const Colour& b)
{
    return SameRgb(a, b) && a.a == b.a;
}

// Byte offsets of at most two steps in all: the only plane colours that can be equal under
// the tolerance, since three steps (3 / 255) already exceed it.
std::vector<std::array<int, 3>> NearOffsets()
{
    std::vector<std::array<int, 3>> offsets;
    for (int r = -2; r <= 2; ++r)
        for (int g = -2; g <= 2; ++g)
            for (int b = -2; b <= 2; ++b)
                if (std::abs(r) + std::abs(g) + std::abs(b) <= 2)
                    offsets.push_back({r, g, b});
    return offsets;
}

Colour Shaded(const Colour& col, int i, int height, bool sampleLighting)
{
    const int m = height / 2;
    if (!sampleLighting || i == m - 1 || i == m)
        return Colour(col.r, col.g, col.b, 1);
    if (i < m - 1)
    {
        // Light band: from white at the top row towards the colour.
        const float u = 1.0f - i / (height * 0.5f - 1.0f);
        return Colour(col.r + u * (1 - col.r), col.g + u * (1 - col.g), col.b + u * (1 - col.b), 1);
    }
    // Dark band: from the colour towards black at the bottom row.
    const float w = 1.0f - static_cast<float>(i - m) / static_cast<float>(height - 1 - m);
    return Colour(col.r * w, col.g * w, col.b * w, 1);
}

// Keeps the earliest walk position at which a colour key was seen.
void Meet(std::unordered_map<std::uint32_t, std::size_t>& first, std::uint32_t key,
          std::size_t position)
{
    auto [at, inserted] = first.emplace(key, position);
    if (!inserted)
        at->second = std::min(at->second, position);
}

// One bit for every 24-bit key.
class KeyBitmap
{
public:
    KeyBitmap() : words(std::size_t(1) << 18) {}
    bool Contains(std::uint32_t key) const { return words[key >> 6] >> (key & 63) & 1; }
    void Insert(std::uint32_t key) { words[key >> 6] |= std::uint64_t(1) << (key & 63); }

private:
    std::vector<std::uint64_t> words;
};

std::vector<Colour> TolerantSet(const std::vector<Colour>& colours)
{
    KeyBitmap members;
    // Only near neighbours can refuse a colour, so probing them finds exactly what a scan
    // of its whole hash bucket would, without the scan growing with the set.
    static const std::vector<std::array<int, 3>> near = NearOffsets();
    std::vector<Colour> set;
    for (const Colour& c : colours)
    {
        const int r = static_cast<int>(ByteOf(c.r)), g = static_cast<int>(ByteOf(c.g)),
                  b = static_cast<int>(ByteOf(c.b));
        const std::uint64_t hash = Hash(c);
        auto refuses = [&](const std::array<int, 3>& o)
        {
            const int nr = r + o[0], ng = g + o[1], nb = b + o[2];
            if (nr < 0 || nr > 255 || ng < 0 || ng > 255 || nb < 0 || nb > 255)
                return false;
            // The arithmetic tests first: they rule out most neighbours without a lookup.
            const std::uint32_t key = static_cast<std::uint32_t>(nr << 16 | ng << 8 | nb);
            const Colour other = FromRgbKey(key);
            return Hash(other) == hash && other == c && members.Contains(key);
        };
        if (std::none_of(near.begin(), near.end(), refuses))
        {
            members.Insert(RgbKey(c));
            set.push_back(c);
        }
    }
    return set;
}
} // namespace

std::vector<Colour> PaletteGenerator::DistinctColumnMajor(const Colour* pixels, int width,
                                                          int height)
{
    if (width <= 0 || height <= 0)
        return {};
    // The order of first meetings is the order of each colour's earliest walk position,
    // which bands of rows can find independently in cache-friendly row order.
    constexpr int BandRows = 16;
    const int bands = (height + BandRows - 1) / BandRows;
    using FirstPositions = std::unordered_map<std::uint32_t, std::size_t>;
    std::vector<FirstPositions> found(static_cast<std::size_t>(bands));
#pragma omp parallel for schedule(static) if (WorthThreads(width, height))
    for (int band = 0; band < bands; ++band)
    {
        FirstPositions& mine = found[static_cast<std::size_t>(band)];
        const int y1 = std::min((band + 1) * BandRows, height);
        for (int y = band * BandRows; y < y1; ++y)
        {
            const Colour* row = pixels + static_cast<std::size_t>(y) * width;
            const Colour* above = y > 0 ? row - width : nullptr;
            for (int x = 0; x < width; ++x)
            {
                // The walk meets the left and upper neighbours earlier, so a pixel that
                // repeats either cannot be a colour's first meeting.
                if ((x > 0 && SameRgb(row[x], row[x - 1])) || (above && SameRgb(row[x], above[x])))
                    continue;
                Meet(mine, RgbKey(row[x]), static_cast<std::size_t>(x) * height + y);
            }
        }
    }

    FirstPositions all;
    for (const FirstPositions& band : found)
        for (const auto& [key, position] : band)
            Meet(all, key, position);
    std::vector<std::pair<std::size_t, std::uint32_t>> met;
    for (const auto& [key, position] : all)
        met.emplace_back(position, key);
    std::sort(met.begin(), met.end()); // positions are distinct: one pixel each
    std::vector<Colour> distinct;
    distinct.reserve(met.size());
    for (const auto& m : met)
        distinct.push_back(FromRgbKey(m.second));
    return distinct;
}

std::vector<Colour> PaletteGenerator::UniqueColours(const std::vector<Colour>& colours)
{
    return TolerantSet(colours);
}

int PaletteGenerator::PaletteWidth(std::size_t count)
{
    int width = 1;
    while (static_cast<std::size_t>(width) < count)
        width *= 2;
    return width;
}

std::vector<Colour> PaletteGenerator::PalettePixels(const std::vector<Colour>& sorted, int width,
                                                    int height, bool sampleLighting)
{
    if (width <= 0 || height <= 0)
        return {};
    std::vector<Colour> pixels(static_cast<std::size_t>(width) * height, Colour(0, 0, 0, 1));
    const int columns = std::min(static_cast<int>(sorted.size()), width);
    for (int i = 0; i < height; ++i)
    {
        Colour* row = pixels.data() + static_cast<std::size_t>(i) * width;
        for (int k = 0; k < columns; ++k)
            row[k] = Shaded(sorted[static_cast<std::size_t>(k)], i, height, sampleLighting);
    }
    return pixels;
}

std::vector<PaletteEntry> PaletteGenerator::Entries(const Colour* palette, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    // A generated palette holds the plain colour here, with or without sample lighting;
    // a one-row palette clamps to its only row.
    const int row = Clamp(height / 2 - 1, 0, height - 1);
    std::vector<PaletteEntry> entries(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i)
    {
        PaletteEntry& e = entries[static_cast<std::size_t>(i)];
        e.colour = palette[i + static_cast<std::size_t>(row) * width];
        e.index = static_cast<int>((i + 0.5) / width * 255); // the column's centre
    }
    return entries;
}

Colour PaletteGenerator::Match(const Colour& pixel, const std::vector<PaletteEntry>& entries)
{
    for (const PaletteEntry& e : entries)
        if (e.colour == pixel)
        {
            const float v = e.index / 255.0f;
            return Colour(v, v, v, 1);
        }
    return Colour(0, 0, 0, 1);
}

void PaletteGenerator::MatchIndex(Colour* pixels, std::size_t count,
                                  const std::vector<PaletteEntry>& entries)
{
    constexpr int CacheBits = 10;
    constexpr std::uint64_t NoKey = ~std::uint64_t(0);
    const long long n = static_cast<long long>(count);
#pragma omp parallel if (WorthThreads(n))
    {
        // The result depends only on the pixel's bytes, so remembering recent colours per
        // thread gives the same answer as searching every time.
        std::vector<std::uint64_t> keys(std::size_t(1) << CacheBits, NoKey);
        std::vector<Colour> values(std::size_t(1) << CacheBits);
        bool havePrevious = false;
        Colour previous, previousResult;
#pragma omp for schedule(static)
        for (long long k = 0; k < n; ++k)
        {
            const Colour pixel = pixels[k];
            if (!havePrevious || !SameRgba(pixel, previous))
            {
                const std::uint32_t key = RgbaKey(pixel);
                const std::size_t slot = Spread(key, CacheBits);
                if (keys[slot] != key)
                {
                    keys[slot] = key;
                    values[slot] = Match(pixel, entries);
                }
                previous = pixel;
                previousResult = values[slot];
                havePrevious = true;
            }
            pixels[k] = previousResult;
        }
    }
}

PaletteMap PaletteGenerator::CreatePalette(const Image& diffuse, int paletteHeight,
                                           bool sampleLighting, const LogOutput* log)
{
    const std::vector<Colour> pixels = diffuse.ReadPixels();
    // Feeding each exact colour once, at its first meeting, builds the same set as feeding
    // every pixel: a repeat is always refused, by itself or by whatever refused it before.
    std::vector<Colour> colours =
        UniqueColours(DistinctColumnMajor(pixels.data(), diffuse.Width(), diffuse.Height()));

    PaletteMap map;
    map.colourCount = colours.size();
    LogOutput::AppendTo(log, "Found " + std::to_string(colours.size()) +
                                 " unique colours in diffuse map.");
    if (colours.size() > static_cast<std::size_t>(MaxColours))
        return map;

    // Stable, so colours of equal brightness keep the order in which they were met.
    std::stable_sort(colours.begin(), colours.end());
    const int width = PaletteWidth(colours.size());
    map.image = std::make_unique<Image>(width, paletteHeight);
    const std::vector<Colour> out = PalettePixels(colours, width, paletteHeight, sampleLighting);
    map.image->WritePixels(out.data());
    map.image->SetVerticalWrap(false);
    return map;
}

std::unique_ptr<Image> PaletteGenerator::CreateIndex(const Image& diffuse, const Image& palette)
{
    const std::vector<PaletteEntry> entries =
        Entries(palette.ReadPixels().data(), palette.Width(), palette.Height());
    std::vector<Colour> pixels = diffuse.ReadPixels();
    MatchIndex(pixels.data(), pixels.size(), entries);
    auto index = std::make_unique<Image>(diffuse.Width(), diffuse.Height());
    index->WritePixels(pixels.data());
    return index;
}
