#include "LightSettings.h"

#include "PathFunctions.h"
#include "RegularFile.h"
#include "ReplacingFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace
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

void ReadFloat(const std::string& line, float& field)
{
    const char* start = line.c_str();
    char* end = nullptr;
    const float value = std::strtof(start, &end);
    // "nan" and "inf" parse as numbers; they are malformed lines like any other text.
    if (end != start && std::isfinite(value))
        field = value;
}

void ReadFlag(const std::string& line, bool& field)
{
    const char* start = line.c_str();
    char* end = nullptr;
    const long value = std::strtol(start, &end, 10);
    if (end != start)
        field = value != 0;
}

// A channel as the colour text reads it: a decimal integer after optional white space,
// trailing characters ignored. False for no number or one beyond 32 bits.
bool ReadChannel(const std::string& field, float& channel)
{
    const char* start = field.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE || value > 2147483647L || value < -2147483647L - 1)
        return false;
    channel = static_cast<float>(value / 255.0);
    return true;
}
} // namespace

void LightSettings::ReadColour(const std::string& line, Colour& colour)
{
    if (line.size() <= 1 || line.front() != '(' || line.back() != ')')
        return;
    const std::vector<std::string> fields = TokeniseByChar(line.substr(1, line.size() - 2), ',');
    if (fields.size() <= 2 || fields.size() > 4)
        return;
    float* channels[4] = {&colour.r, &colour.g, &colour.b, &colour.a};
    for (std::size_t i = 0; i < fields.size(); ++i)
    {
        if (!ReadChannel(fields[i], *channels[i]))
            return;
    }
    if (fields.size() == 3)
        colour.a = 1;
}

void LightSettings::ReadFromText(const std::string& text)
{
    std::istringstream in(text);
    // Past the end every line reads as empty, which leaves its field unchanged.
    auto value = [&in]
    {
        std::string line;
        std::getline(in, line);
        line.clear();
        std::getline(in, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    };
    ReadColour(value(), backgroundColour);
    ReadColour(value(), directLightColour);
    ReadColour(value(), upperAmbientColour);
    ReadColour(value(), lowerAmbientColour);
    ReadFloat(value(), directLightIntensity);
    ReadFloat(value(), upperAmbientIntensity);
    ReadFloat(value(), lowerAmbientIntensity);
    ReadFlag(value(), ambientLock);
    ReadFlag(value(), directional);
    ReadFlag(value(), showLight);
    ReadFloat(value(), attenuation);
    ReadFloat(value(), wrap);
}

void LightSettings::ReadFromFile(const std::string& path)
{
    std::string error;
    ReadFromFile(path, error);
}

bool LightSettings::ReadFromFile(const std::string& path, std::string& error)
{
    // The file is two dozen short lines; anything far larger is not ours.
    std::string bytes;
    if (!ReadRegularFile(path, 1 << 20, bytes, error))
        return false;
    ReadFromText(bytes);
    return true;
}

std::string LightSettings::ToText() const
{
    auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
    std::string text;
    auto add = [&text](const char* label, const std::string& value)
    {
        text += label;
        text += '\n';
        text += value;
        text += '\n';
    };
    add("Background colour:", backgroundColour.GetAsString());
    add("Direct light colour:", directLightColour.GetAsString());
    add("Upper ambient colour:", upperAmbientColour.GetAsString());
    add("Lower ambient colour:", lowerAmbientColour.GetAsString());
    add("Direct light multiplier:", FormatNumber(directLightIntensity));
    add("Upper ambient multiplier:", FormatNumber(upperAmbientIntensity));
    add("Lower ambient multiplier:", FormatNumber(lowerAmbientIntensity));
    add("Upper and lower ambient lock:", flag(ambientLock));
    add("Using directional light:", flag(directional));
    add("Render light source icon:", flag(showLight));
    add("Light attenuation factor:", FormatNumber(attenuation));
    add("Light wrap amount:", FormatNumber(wrap));
    return text;
}

bool LightSettings::WriteToFile(const std::string& path) const
{
    const std::string text = ToText();
    std::string error;
    return WriteReplacing(path, text.data(), text.size(), error);
}
