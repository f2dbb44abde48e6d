/*
 * Turns a colour into a normal, a text or a hash, reads the first two back, and derives
 * brightness, saturation and hue. Channels are unbounded floats, so the text and hash conversions
 * guard their casts to integers. Equality sums the differences of all four channels, while
 * ordering looks only at the largest of r, g and b.
 */
#include "Colour.h"

#include "ExceptionColourRead.h"
#include "MathFunctions.h"
#include "PathFunctions.h"

#include <algorithm>
#include <climits>
#include <cmath>

Vector3D Colour::GetAsNormal() const
{
    return Vector3D(2 * r - 1, 2 * g - 1, 2 * b - 1);
}

void Colour::SetFromNormal(Vector3D n)
{
    // A vector this short has no usable direction and becomes (0, 0, 1), stored as (0.5, 0.5, 1).
    // Longer ones are not normalised here.
    if (n.GetMagnitudeSquared() < 0.001f)
        n = Vector3D(0, 0, 1);
    r = 0.5f * n.x + 0.5f;
    g = 0.5f * n.y + 0.5f;
    b = 0.5f * n.z + 0.5f;
    a = 1;
}

std::string Colour::GetAsString() const
{
    auto part = [](float v)
    {
        // Channels are not clamped, and casting a float beyond int (or NaN) is undefined:
        // those saturate, NaN reads as 0.
        const float scaled = v * 255;
        if (std::isnan(scaled))
            return std::string("0");
        if (scaled >= 2147483648.0f)
            return std::to_string(INT_MAX);
        if (scaled < -2147483648.0f)
            return std::to_string(INT_MIN);
        return std::to_string(static_cast<int>(scaled));
    };
    return "(" + part(r) + ", " + part(g) + ", " + part(b) + ", " + part(a) + ")";
}

void Colour::GetFromString(const std::string& text)
{
    if (text.size() <= 1 || text.front() != '(' || text.back() != ')')
        throw Exception_ColourRead();
    std::vector<std::string> fields = TokeniseByChar(text.substr(1, text.size() - 2), ',');
    if (fields.size() <= 2)
        throw Exception_ColourRead();
    if (fields.size() > 4)
        return;
    // Parsed in full before any channel is set, so an exception from std::stoi leaves the colour
    // as it was. With three fields alpha stays 1.
    float values[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < fields.size(); ++i)
        values[i] = static_cast<float>(std::stoi(fields[i]) / 255.0);
    r = values[0];
    g = values[1];
    b = values[2];
    a = values[3];
}

Colour Colour::operator*(float f) const
{
    return Colour(r * f, g * f, b * f, a);
}

Colour& Colour::operator*=(float f)
{
    r *= f;
    g *= f;
    b *= f;
    return *this;
}

void Colour::AlphaMult()
{
    r *= a;
    g *= a;
    b *= a;
}

bool Colour::operator==(const Colour& o) const
{
    return FAbs(r - o.r) + FAbs(g - o.g) + FAbs(b - o.b) + FAbs(a - o.a) < 0.01f;
}

bool Colour::operator<(const Colour& o) const
{
    return GetBrightness() < o.GetBrightness();
}

float Colour::GetBrightness() const
{
    return std::max(r, std::max(g, b));
}

float Colour::GetSaturation() const
{
    float mx = GetBrightness();
    if (mx == 0)
        return 0;
    float mn = std::min(r, std::min(g, b));
    return (mx - mn) / mx;
}

float Colour::GetHue() const
{
    float mx = GetBrightness();
    float mn = std::min(r, std::min(g, b));
    float span = mx - mn;
    if (span == 0)
        return 0; // grey has no hue
    if (r > g && r > b)
        return (g - b) / span;
    // Hue counts sixths of the colour circle. Ties for the maximum avoid the red case: yellow (1,
    // 1, 0) gives (0 - 1) / 1 + 2 = 1, magenta (1, 0, 1) gives 5.
    if (g >= r && g >= b)
        return (b - r) / span + 2;
    return (r - g) / span + 4;
}

std::uint64_t Hash(const Colour& c)
{
    float v = (c.r + c.g + c.b + c.a) * 200;
    if (!(v > 0))
        return 0; // negative or NaN sums cannot be converted to unsigned
    // This bound lies just under 2^64, so the cast below fits.
    if (v >= 1.8e19f)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(v);
}
