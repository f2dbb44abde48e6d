#pragma once

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The PNG Paeth predictor: of the left (a), above (b) and upper-left (c) bytes, the one
// nearest a + b - c, ties going to a, then b. Writer and reader must agree on it exactly.
// Written to select without branches: on real images the choice is close to random.
inline int PngPaeth(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int bOrC = pb <= pc ? b : c;
    return ((pa <= pb) & (pa <= pc)) ? a : bOrC;
}

#if defined(__SSE2__)
// The same for eight bytes at once, each widened to a 16-bit lane.
inline __m128i PngPaeth16(__m128i a, __m128i b, __m128i c)
{
    auto abs16 = [](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); };
    const __m128i pa = abs16(_mm_sub_epi16(b, c));
    const __m128i pb = abs16(_mm_sub_epi16(a, c));
    const __m128i pc = abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i notB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
    return _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC));
}

// The Average filter's prediction, (a + b) >> 1, for sixteen bytes: the rounded-up
// average less the bit that rounded it.
inline __m128i PngAverage8(__m128i a, __m128i b)
{
    return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}
#endif
