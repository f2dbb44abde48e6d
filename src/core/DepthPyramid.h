#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The depth buffers that depth generation relaxes and the depth editor paints on: one
// row-major float plane per pyramid level, level 0 at full resolution, each level half
// the size of the one before it.
class DepthPyramid
{
public:
    // Keeps the planes' memory when the shape is unchanged; values are not cleared.
    void Allocate(int fullWidth, int fullHeight, int levelCount)
    {
        width = fullWidth;
        height = fullHeight;
        levels.resize(static_cast<std::size_t>(levelCount));
        for (int level = 0; level < levelCount; ++level)
            levels[Index(level)].resize(static_cast<std::size_t>(Width(level)) *
                                        static_cast<std::size_t>(Height(level)));
    }
    // The other levels' memory goes; level 0 and the full size stay.
    void KeepFinestLevelOnly()
    {
        levels.resize(std::min<std::size_t>(levels.size(), 1));
        levels.shrink_to_fit();
    }
    void Release()
    {
        levels.clear();
        levels.shrink_to_fit();
        width = height = 0;
    }

    int LevelCount() const { return static_cast<int>(levels.size()); }
    int Width(int level) const { return width >> level; }
    int Height(int level) const { return height >> level; }
    std::vector<float>& Level(int level) { return levels[Index(level)]; }
    const std::vector<float>& Level(int level) const { return levels[Index(level)]; }
    float* Row(int level, int y) { return Level(level).data() + RowOffset(level, y); }
    const float* Row(int level, int y) const { return Level(level).data() + RowOffset(level, y); }

private:
    static std::size_t Index(int level) { return static_cast<std::size_t>(level); }
    std::size_t RowOffset(int level, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(Width(level));
    }

    int width = 0;
    int height = 0;
    std::vector<std::vector<float>> levels;
};
