/*
 * Turns the lighting settings into text and back: twelve label and value pairs in a fixed order,
 * then the numbered entries of LightEntries. The twelve are read by position and their labels are
 * not looked at, so the reading order in ReadFromText has to match the writing order in ToText.
 * Some of the twelve belong to the first light of the list, the rest to the settings themselves.
 * The file functions only move that text to and from disk.
 */
#include "LightSettings.h"

#include "LightEntries.h"
#include "PathFunctions.h"
#include "RegularFile.h"
#include "ReplacingFile.h"
#include "SettingsText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace
{
// A channel as the colour text reads it: a decimal integer after optional white space,
// trailing characters ignored. False for no number or one beyond 32 bits.
bool ReadChannel(const std::string& field, float& channel)
{
    const char* start = field.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE || value > 2147483647L || value < -2147483647L - 1)
        return false;
    // Not clamped: 255 gives 1 and 510 gives 2.
    channel = static_cast<float>(value / 255.0);
    return true;
}
} // namespace

void LightSettings::ReadColour(const std::string& line, Colour& colour)
{
    // The line is not trimmed, so a space after the closing bracket is enough to leave the colour
    // unchanged.
    if (line.size() <= 1 || line.front() != '(' || line.back() != ')')
        return;
    const std::vector<std::string> fields = TokeniseByChar(line.substr(1, line.size() - 2), ',');
    if (fields.size() <= 2 || fields.size() > 4)
        return;
    // Channels are stored as they are read: "(10, 20, x)" sets r and g, then stops with b and a as
    // they were.
    float* channels[4] = {&colour.r, &colour.g, &colour.b, &colour.a};
    for (std::size_t i = 0; i < fields.size(); ++i)
    {
        if (!ReadChannel(fields[i], *channels[i]))
            return;
    }
    // Three channels mean an opaque colour, whatever alpha was before.
    if (fields.size() == 3)
        colour.a = 1;
}

std::vector<std::string> LightSettings::ReadFromText(const std::string& text)
{
    std::vector<std::string> lines;
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
        {
            // Files with Windows line endings keep a carriage return here, and ReadColour needs
            // the bracket to be the last character.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
    }
    // Past the end every line reads as empty, which leaves its field unchanged.
    std::size_t next = 0;
    // Each call steps over a label and returns the line after it: the first call sets next to 2
    // and returns lines[1]. The calls below therefore depend on their order.
    auto value = [&lines, &next]
    {
        next += 2;
        return next <= lines.size() ? lines[next - 1] : std::string();
    };
    using SettingsText::ReadLeadingFlag;
    using SettingsText::ReadLeadingFloat;
    Light& first = lights.First();
    // Starts from the current type, so a missing or unreadable flag writes the same type back.
    bool directional = first.Directional();
    ReadColour(value(), backgroundColour);
    ReadColour(value(), first.colour);
    ReadColour(value(), upperAmbientColour);
    ReadColour(value(), lowerAmbientColour);
    ReadLeadingFloat(value(), first.intensity);
    ReadLeadingFloat(value(), upperAmbientIntensity);
    ReadLeadingFloat(value(), lowerAmbientIntensity);
    ReadLeadingFlag(value(), ambientLock);
    ReadLeadingFlag(value(), directional);
    ReadLeadingFlag(value(), showLight);
    ReadLeadingFloat(value(), first.attenuation);
    ReadLeadingFloat(value(), wrap);
    first.type = directional ? LightType::Directional : LightType::Point;

    std::vector<std::string> problems;
    if (next < lines.size())
        LightEntries::Read(
            std::vector<std::string>(lines.begin() + static_cast<long>(next), lines.end()),
            static_cast<int>(next) + 1, lights, problems);
    return problems;
}

// For callers that don't need the reason: a file that cannot be read leaves the settings as they
// are.
void LightSettings::ReadFromFile(const std::string& path)
{
    std::string error;
    ReadFromFile(path, error);
}

bool LightSettings::ReadFromFile(const std::string& path, std::string& error,
                                 std::vector<std::string>* refused)
{
    // The file is two dozen short lines, or a few hundred with every light: anything far
    // larger is not ours.
    std::string bytes;
    // The limit is 1 MiB. On failure neither the settings nor the refused list is touched.
    if (!ReadRegularFile(path, 1 << 20, bytes, error))
        return false;
    std::vector<std::string> problems = ReadFromText(bytes);
    // Replaces what the caller's list held. Refused entries do not make the result false; that is
    // kept for a file that could not be read.
    if (refused)
        *refused = std::move(problems);
    return true;
}

std::string LightSettings::ToText() const
{
    auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
    std::string text;
    // Two lines per call, the pairing that ReadFromText steps through.
    auto add = [&text](const char* label, const std::string& value)
    {
        text += label;
        text += '\n';
        text += value;
        text += '\n';
    };
    add("Background colour:", backgroundColour.GetAsString());
    using SettingsText::FormatNumber;
    const Light& first = lights.First();
    add("Direct light colour:", first.colour.GetAsString());
    add("Upper ambient colour:", upperAmbientColour.GetAsString());
    add("Lower ambient colour:", lowerAmbientColour.GetAsString());
    add("Direct light multiplier:", FormatNumber(first.intensity));
    add("Upper ambient multiplier:", FormatNumber(upperAmbientIntensity));
    add("Lower ambient multiplier:", FormatNumber(lowerAmbientIntensity));
    add("Upper and lower ambient lock:", flag(ambientLock));
    add("Using directional light:", flag(first.Directional()));
    add("Render light source icon:", flag(showLight));
    add("Light attenuation factor:", FormatNumber(first.attenuation));
    add("Light wrap amount:", FormatNumber(wrap));
    // The entries must come last, since reading takes everything after the first 24 lines as
    // entries.
    return text + LightEntries::ToText(lights);
}

// The whole text is built before the file is written; the reason for a failure is dropped and only
// the result returned.
bool LightSettings::WriteToFile(const std::string& path) const
{
    const std::string text = ToText();
    std::string error;
    return WriteReplacing(path, text.data(), text.size(), error);
}
