#pragma once

#include <algorithm>

// The smallest box holding every pixel a command changed; empty until the first one.
struct TouchedBox
{
    int minX = 0;
    int maxX = -1;
    int minY = 0;
    int maxY = -1;

    bool IsEmpty() const { return maxX < minX || maxY < minY; }
    int Width() const { return IsEmpty() ? 0 : maxX - minX + 1; }
    int Height() const { return IsEmpty() ? 0 : maxY - minY + 1; }

    void Include(int x, int y)
    {
        if (IsEmpty())
        {
            minX = maxX = x;
            minY = maxY = y;
            return;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
};
