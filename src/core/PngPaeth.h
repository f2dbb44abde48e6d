#pragma once

#include <cstdlib>

// The PNG Paeth predictor: of the left (a), above (b) and upper-left (c) bytes, the one
// nearest a + b - c, ties going to a, then b. Writer and reader must agree on it exactly.
inline int PngPaeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}
