#include "MathFunctions.h"

#include <cmath>

float Clamp(float v, float low, float high)
{
    if (low > v)
        return low;
    if (v > high)
        return high;
    return v;
}

int Clamp(int v, int low, int high)
{
    if (v < low)
        return low;
    return v < high ? v : high;
}

int Wrap(int a, int n)
{
    if (a >= 0)
        return a % n;
    // 64-bit so that negating INT_MIN cannot overflow.
    int r = static_cast<int>((-static_cast<long long>(a)) % n);
    return r == 0 ? 0 : n - r;
}

float FAbs(float x)
{
    return std::fabs(x); // also +0 for either zero
}
