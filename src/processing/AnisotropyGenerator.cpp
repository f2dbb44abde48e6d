/*
 * Turns the red channel of a flow image into a picture of contour directions. Generate has
 * PopulateArray fill the caller's field with one vector per pixel, blurs the field with BoxPass
 * once per expansion, then lets Encode turn each vector into a colour. The vectors carry twice the
 * contour's angle, so two opposite directions along one line, half a turn apart, become the same
 * vector and add up in the blur instead of cancelling. The standard and angle encodings halve the
 * angle again.
 */
#include "AnisotropyGenerator.h"

#include "ParallelWork.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Not 2 pi: maps made before keep their exact values.
constexpr float FullTurn = 6.2832f;

std::size_t PixelCount(int width, int height)
{
    return width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
}

// Gradient of a 2 x 2 cell turned a quarter turn (along the contour), as a doubled angle
// scaled by the gradient's length.
inline Vector2D Contour(float p00, float p10, float p01, float p11)
{
    // A cell with 0 on the left and 1 on the right gives gx = 2, gy = 0 and theta = pi / 2, an
    // upright contour; doubled, it is stored as about (-2, 0). In a flat cell m is 0, so the
    // result is a zero vector whatever angle atan2 returns.
    const float gx = (p10 + p11) - (p00 + p01);
    const float gy = (p00 + p10) - (p01 + p11);
    const float m = std::sqrt(gx * gx + gy * gy);
    float theta = std::atan2(gx, -gy);
    if (theta < 0)
        theta += FullTurn;
    return Vector2D(std::cos(2 * theta) * m, std::sin(2 * theta) * m);
}

inline Colour StandardColour(const Vector2D& v)
{
    // Halving undoes the doubling and leaves phi between -pi / 2 and pi / 2, so red stays at about
    // 0.5 or above. A zero vector comes out as (1, 0.5, 0).
    const float phi = std::atan2(v.y, v.x) * 0.5f;
    return Colour(std::cos(phi) * 0.5f + 0.5f, std::sin(phi) * 0.5f + 0.5f, 0, 1);
}

// Same operations as Vector2D::GetMagnitude and Normalise, inlined.
inline Colour DoubledColour(Vector2D& v)
{
    const float m = std::sqrt(v.x * v.x + v.y * v.y);
    // Shorter vectors stay as they are, which avoids a division by zero and keeps flat areas close
    // to (0.5, 0.5).
    if (m > 0.001f)
    {
        v.x /= m;
        v.y /= m;
    }
    return Colour(v.x * 0.5f + 0.5f, v.y * 0.5f + 0.5f, 0, 1);
}

inline Colour AngleColour(const Vector2D& v)
{
    float a = std::atan2(v.y, v.x);
    if (a < 0)
        a += FullTurn;
    // Half of the doubled angle as a share of a full turn: the vector (-1, 0) has a = pi and gives
    // a grey of about 0.25.
    const float g = a * 0.5f / FullTurn;
    return Colour(g, g, g, 1);
}

// Calls run in parallel, so a kernel may write only to the element of its own index.
template <typename Kernel> void EachPixel(std::size_t count, Kernel kernel)
{
    const long long n = static_cast<long long>(count);
#pragma omp parallel for schedule(static) if (WorthThreads(n))
    for (long long k = 0; k < n; ++k)
        kernel(static_cast<std::size_t>(k));
}
} // namespace

std::unique_ptr<Image> AnisotropyGenerator::Generate(const Image& flow, int expansions, int format,
                                                     std::vector<Vector2D>& field,
                                                     const LogOutput* log)
{
    LogOutput::AppendTo(log, "Beginning generation of anisotropy map...");
    PopulateArray(&flow, field, log);
    LogOutput::AppendTo(log, "Anisotropy reduction complete. Expanding values...");

    const int width = flow.Width(), height = flow.Height();
    // Passes alternate between the buffer and one spare instead of copying back each time.
    std::vector<Vector2D> spare(expansions > 0 ? field.size() : 0);
    for (int i = 1; i <= expansions; ++i)
    {
        // BoxPass needs the old values of neighbours it has already passed, so it writes to the
        // spare; the swap then makes field the newest result, both for the next pass and for
        // Encode.
        BoxPass(field.data(), width, height, spare.data());
        field.swap(spare);
        LogOutput::AppendTo(log, "Expansion " + std::to_string(i) + " of " +
                                     std::to_string(expansions) + " completed.");
    }

    std::vector<Colour> pixels(field.size());
    Encode(field.data(), field.size(), format, pixels.data());
    auto map = std::make_unique<Image>(width, height);
    map->WritePixels(pixels.data());
    LogOutput::AppendTo(log, "Anisotropy map completed.");
    return map;
}

void AnisotropyGenerator::PopulateArray(const Image* flow, std::vector<Vector2D>& field,
                                        const LogOutput* log)
{
    const int width = flow ? flow->Width() : 0, height = flow ? flow->Height() : 0;
    const std::vector<float> red = flow ? flow->ReadRed() : std::vector<float>();
    // No zero fill needed: Analyse writes every element.
    field.resize(PixelCount(width, height));
    if (!field.empty())
        Analyse(red.data(), width, height, field.data());
    LogOutput::AppendTo(log, "Initial flow analysis complete.");
}

void AnisotropyGenerator::Expand(Vector2D* buffer, int width, int height)
{
    const std::size_t count = PixelCount(width, height);
    if (count == 0)
        return;
    std::vector<Vector2D> result(count);
    BoxPass(buffer, width, height, result.data());
    std::copy(result.begin(), result.end(), buffer);
}

void AnisotropyGenerator::Analyse(const float* red, int width, int height, Vector2D* field)
{
    const int last = width - 1;
#pragma omp parallel for schedule(static) if (WorthThreads(width, height))
    for (int y = 0; y < height; ++y)
    {
        const float* row0 = red + static_cast<std::size_t>(y) * width;
        // The last row and column read themselves as their missing neighbours.
        const float* row1 = y + 1 < height ? row0 + width : row0;
        Vector2D* out = field + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < last; ++x)
            out[x] = Contour(row0[x], row0[x + 1], row1[x], row1[x + 1]);
        // With the column repeated gx is 0, so only the vertical difference counts here.
        out[last] = Contour(row0[last], row0[last], row1[last], row1[last]);
    }
}

void AnisotropyGenerator::BoxPass(const Vector2D* in, int width, int height, Vector2D* out)
{
    const std::size_t w = static_cast<std::size_t>(width);
#pragma omp parallel for schedule(static) if (WorthThreads(width, height))
    for (int y = 0; y < height; ++y)
    {
        Vector2D* o = out + static_cast<std::size_t>(y) * w;
        // The width test also protects the writes to o[1] and o[width - 2] in narrow images. Fewer
        // than five rows need no test of their own, since every row then meets one of the first
        // two conditions.
        if (y < 2 || y > height - 3 || width < 5)
        {
            std::fill(o, o + w, Vector2D());
            continue;
        }
        const Vector2D* rows[3] = {in + (y - 1) * w, in + y * w, in + (y + 1) * w};
        o[0] = o[1] = Vector2D();
        for (int x = 2; x < width - 2; ++x)
        {
            // Rows top to bottom, columns left to right: the same order as summing the
            // nine vectors one by one.
            float sx = 0, sy = 0;
            for (const Vector2D* row : rows)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    sx += row[x + dx].x;
                    sy += row[x + dx].y;
                }
            // Vectors that disagree partly cancel, so the mean gets shorter where directions are
            // mixed.
            o[x] = Vector2D(sx / 9, sy / 9);
        }
        o[width - 2] = o[width - 1] = Vector2D();
    }
}

void AnisotropyGenerator::Encode(Vector2D* field, std::size_t count, int format, Colour* out)
{
    switch (format)
    {
    case DoubledVector:
        EachPixel(count, [=](std::size_t i) { out[i] = DoubledColour(field[i]); });
        break;
    case OrientationAngle:
        EachPixel(count, [=](std::size_t i) { out[i] = AngleColour(field[i]); });
        break;
    default:
        EachPixel(count, [=](std::size_t i) { out[i] = StandardColour(field[i]); });
        break;
    }
}
