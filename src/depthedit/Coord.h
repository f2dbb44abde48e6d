#pragma once

// A pixel position.
struct Coord
{
    int x = 0;
    int y = 0;
};
