/*
 * Converts numbers and switches to text and back through the C library. The leading readers take
 * what starts the line, the strict parsers trim and then require the conversion to reach the end;
 * both write the caller's value only on success.
 */
#include "SettingsText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace SettingsText
{
std::string FormatNumber(float value)
{
    // Never written: "nan" or "inf" would be read back as a value on every later start.
    if (!std::isfinite(value))
        value = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

bool ReadLeadingFloat(const std::string& line, float& value)
{
    const char* start = line.c_str();
    char* end = nullptr;
    // Too large a number, such as "1e99", comes back as infinity and is refused below.
    const float read = std::strtof(start, &end);
    // "nan" and "inf" parse as numbers; they are malformed lines like any other text.
    if (end == start || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool ReadLeadingFlag(const std::string& line, bool& value)
{
    const char* start = line.c_str();
    char* end = nullptr;
    const long read = std::strtol(start, &end, 10);
    if (end == start)
        return false;
    // "2" gives true; "0.9" gives false, as reading stops at the point.
    value = read != 0;
    return true;
}

std::string Trimmed(const std::string& text)
{
    const char* space = " \t\r\n";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

bool ParseFloat(const std::string& text, float& value)
{
    const std::string t = Trimmed(text);
    char* end = nullptr;
    const float read = std::strtof(t.c_str(), &end);
    if (t.empty() || *end != '\0' || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool ParseInteger(const std::string& text, long& value)
{
    const std::string t = Trimmed(text);
    char* end = nullptr;
    // strtol leaves errno alone on success, so an ERANGE from an earlier call would refuse a good
    // number.
    errno = 0;
    const long read = std::strtol(t.c_str(), &end, 10);
    if (t.empty() || *end != '\0' || errno == ERANGE)
        return false;
    value = read;
    return true;
}
} // namespace SettingsText
