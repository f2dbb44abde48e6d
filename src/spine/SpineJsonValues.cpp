/*
 * Reads single values out of Qt's JSON objects and throws SpineFormatError when one does not fit.
 * The readers that take a key treat null like an absent key and return the fallback or leave the
 * output alone. They pass a present number or colour on to the readers that take a value, which do
 * the checking. Fallbacks are not checked.
 */
#include "SpineJsonValues.h"

#include <cmath>
#include <limits>

namespace
{
// Builds messages such as 'x' must be a number. It never returns, so code after a call can rely on
// the test having passed.
[[noreturn]] void Fail(const std::string& what, const char* need)
{
    throw SpineFormatError("'" + what + "' " + need);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

float SpineJsonValues::Number(const QJsonValue& v, const char* what)
{
    if (!v.isDouble())
        Fail(what, "must be a number");
    const double d = v.toDouble();
    const double limit = static_cast<double>(std::numeric_limits<float>::max());
    // The range is tested before the cast, because converting a double beyond float's range is
    // undefined. 1e39 is refused, for example.
    if (!std::isfinite(d) || d > limit || d < -limit)
        Fail(what, "is out of range");
    return static_cast<float>(d);
}

float SpineJsonValues::Float(const QJsonObject& o, const char* key, float fallback)
{
    const auto it = o.constFind(QLatin1String(key));
    return it == o.constEnd() || it->isNull() ? fallback : Number(*it, key);
}

int SpineJsonValues::IntValue(const QJsonValue& v, const char* what, int low, int high)
{
    if (!v.isDouble())
        Fail(what, "must be a number");
    const double d = v.toDouble();
    // Both bounds are inclusive. JSON numbers arrive as doubles, so 3.0 passes as 3 while 3.5
    // fails the floor test. Checking first keeps the cast within int's range.
    if (!std::isfinite(d) || d < low || d > high || std::floor(d) != d)
        Fail(what,
             ("must be a whole number from " + std::to_string(low) + " to " + std::to_string(high))
                 .c_str());
    return static_cast<int>(d);
}

int SpineJsonValues::Int(const QJsonObject& o, const char* key, int fallback, int low, int high)
{
    const auto it = o.constFind(QLatin1String(key));
    return it == o.constEnd() || it->isNull() ? fallback : IntValue(*it, key, low, high);
}

bool SpineJsonValues::Bool(const QJsonObject& o, const char* key, bool fallback)
{
    const auto it = o.constFind(QLatin1String(key));
    if (it == o.constEnd() || it->isNull())
        return fallback;
    // Numbers and strings are not converted: 1 or "true" fails.
    if (!it->isBool())
        Fail(key, "must be true or false");
    return it->toBool();
}

std::string SpineJsonValues::String(const QJsonObject& o, const char* key,
                                    const std::string& fallback)
{
    const auto it = o.constFind(QLatin1String(key));
    if (it == o.constEnd() || it->isNull())
        return fallback;
    if (!it->isString())
        Fail(key, "must be a string");
    return it->toString().toStdString();
}

QJsonObject SpineJsonValues::Object(const QJsonValue& v, const std::string& what)
{
    if (!v.isObject())
        Fail(what, "must be an object");
    return v.toObject();
}

QJsonArray SpineJsonValues::Array(const QJsonValue& v, const std::string& what)
{
    if (!v.isArray())
        Fail(what, "must be an array");
    return v.toArray();
}

// With alpha set, rgba needs room for four floats and six digits mean opaque. Without it only six
// digits are accepted and rgba[3] is not touched. "FF8000" gives 1, 128/255 (about 0.502) and 0.
void SpineJsonValues::ColourText(const QJsonValue& v, const char* what, float* rgba, bool alpha)
{
    if (!v.isString())
        Fail(what, "must be a hex colour");
    const std::string text = v.toString().toStdString();
    const size_t digits = alpha ? 8 : 6;
    if (text.size() != digits && !(alpha && text.size() == 6))
        Fail(what, "must be a hex colour");
    for (size_t i = 0; i < text.size() / 2; ++i)
    {
        const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        // Channels before the bad digit have already been written when this throws.
        if (hi < 0 || lo < 0)
            Fail(what, "must be a hex colour");
        rgba[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    if (alpha && text.size() == 6)
        rgba[3] = 1.0f;
}

// An absent or null colour leaves rgba as it was, so the caller must put its default there first.
void SpineJsonValues::Colour(const QJsonObject& o, const char* key, float* rgba)
{
    const auto it = o.constFind(QLatin1String(key));
    if (it != o.constEnd() && !it->isNull())
        ColourText(*it, key, rgba, true);
}
