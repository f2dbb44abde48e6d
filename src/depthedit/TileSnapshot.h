#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

// The values a live plane had before a gesture started changing it, copied tile by tile
// the first time a pixel of the tile is about to change. A stroke on a large map thus
// costs memory in proportion to the area it touches, not to the map.
template <typename T> class TileSnapshot
{
public:
    static constexpr int Side = 32;

    TileSnapshot(int width, int height, const T* live)
        : width(width), height(height), tilesAcross((width + Side - 1) / Side), live(live),
          tiles(static_cast<std::size_t>(tilesAcross) *
                static_cast<std::size_t>((height + Side - 1) / Side))
    {
    }

    // Call before the live value at (x, y) changes.
    void Capture(int x, int y)
    {
        std::unique_ptr<T[]>& tile = tiles[TileIndex(x, y)];
        if (tile)
            return;
        tile.reset(new T[Side * Side]);
        const int tx = x / Side * Side, ty = y / Side * Side;
        const int w = std::min(Side, width - tx), h = std::min(Side, height - ty);
        for (int j = 0; j < h; ++j)
            std::memcpy(tile.get() + j * Side, live + Offset(tx, ty + j),
                        static_cast<std::size_t>(w) * sizeof(T));
        bytes += sizeof(T) * Side * Side;
    }

    // The value before the gesture: captured, or still the live one.
    T Before(int x, int y) const
    {
        const std::unique_ptr<T[]>& tile = tiles[TileIndex(x, y)];
        if (!tile)
            return live[Offset(x, y)];
        return tile[static_cast<std::size_t>((y % Side) * Side + x % Side)];
    }

    std::size_t ByteSize() const { return bytes + tiles.size() * sizeof(tiles[0]); }

private:
    std::size_t TileIndex(int x, int y) const
    {
        return static_cast<std::size_t>(y / Side) * static_cast<std::size_t>(tilesAcross) +
               static_cast<std::size_t>(x / Side);
    }
    std::size_t Offset(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    }

    int width;
    int height;
    int tilesAcross;
    const T* live;
    std::vector<std::unique_ptr<T[]>> tiles;
    std::size_t bytes = 0;
};
