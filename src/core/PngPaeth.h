#pragma once

#include <cstdlib>

// The PNG Paeth predictor: of the left (a), above (b) and upper-left (c) bytes, the one
// nearest a + b - c, ties going to a, then b. Writer and reader must agree on it exactly.
// Written to select without branches: on real images the choice is close to random.
inline int PngPaeth(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int bOrC = pb <= pc ? b : c;
    return ((pa <= pb) & (pa <= pc)) ? a : bOrC;
}
