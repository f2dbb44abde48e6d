/*
 * Writes lights as pairs of a label line and a value line, and reads such pairs back. Both
 * directions run off one table that ties a field's name to its parser and its formatter, so a
 * field is described in one place. Writing walks the table for each light. Reading splits the
 * label, finds the table row by name, checks the light number, adds a light when the number is the
 * next free one, and hands the value line to the row's parser. A refused entry becomes a message
 * and reading carries on with the next pair.
 */
#include "LightEntries.h"

#include "PathFunctions.h"
#include "SettingsText.h"

#include <cstdlib>

namespace
{
using SettingsText::FormatNumber;

// Each parser takes a value line into the light, or says why not and leaves it.
using Parse = bool (*)(const std::string& value, Light& light, std::string& why);
using Format = std::string (*)(const Light& light);

// Parses into a local first, so a refused value such as "-0.5" leaves the field as it was.
// Intensity, attenuation and radius share it.
bool NonNegative(const std::string& value, float& field, std::string& why)
{
    float number = 0;
    if (!SettingsText::ParseFloat(value, number))
        why = "not a number";
    else if (number < 0)
        why = "below 0";
    else
    {
        field = number;
        return true;
    }
    return false;
}

// Zero clears the flag and any other integer sets it; text that is no integer leaves it alone.
bool Flag(const std::string& value, bool& field, std::string& why)
{
    long number = 0;
    if (!SettingsText::ParseInteger(value, number))
    {
        why = "not 0 or 1";
        return false;
    }
    field = number != 0;
    return true;
}

// The words are matched exactly once the surrounding space is trimmed, so "Point" with a capital
// is refused.
bool ParseType(const std::string& value, Light& light, std::string& why)
{
    const std::string type = SettingsText::Trimmed(value);
    if (type == "point")
        light.type = LightType::Point;
    else if (type == "directional")
        light.type = LightType::Directional;
    else
    {
        why = "neither point nor directional";
        return false;
    }
    return true;
}

// The three numbers are gathered in a local array and stored together: "1, 2, x" changes nothing,
// not even x and y.
bool ParsePosition(const std::string& value, Light& light, std::string& why)
{
    const std::vector<std::string> parts = TokeniseByChar(value, ',');
    float xyz[3] = {};
    bool numbers = parts.size() == 3;
    // The count is tested before the loop starts, so parts[i] stays in range; the first bad number
    // ends the loop.
    for (std::size_t i = 0; numbers && i < 3; ++i)
        numbers = SettingsText::ParseFloat(parts[i], xyz[i]);
    if (!numbers)
    {
        why = "not three numbers x, y, z";
        return false;
    }
    light.position = Vector3D(xyz[0], xyz[1], xyz[2]);
    return true;
}

bool ParseColour(const std::string& value, Light& light, std::string& why)
{
    const std::string t = SettingsText::Trimmed(value);
    // Set up front because each failure below gives the same reason; the caller reads it only when
    // the result is false.
    why = "not a colour (r, g, b) or (r, g, b, a) of whole numbers 0 to 255";
    // The length test comes first: front() and back() need a character, and a lone "(" would make
    // size() - 2 wrap round.
    if (t.size() < 2 || t.front() != '(' || t.back() != ')')
        return false;
    const std::vector<std::string> parts = TokeniseByChar(t.substr(1, t.size() - 2), ',');
    if (parts.size() != 3 && parts.size() != 4)
        return false;
    // Alpha starts at 1, so a colour of three parts comes out opaque.
    float channels[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        long channel = 0;
        if (!SettingsText::ParseInteger(parts[i], channel) || channel < 0 || channel > 255)
            return false;
        // Maps 0 to 255 onto 0 to 1: 51 becomes 0.2 and 255 becomes 1.
        channels[i] = static_cast<float>(channel / 255.0);
    }
    light.colour = Colour(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

bool ParseIntensity(const std::string& value, Light& light, std::string& why)
{
    return NonNegative(value, light.intensity, why);
}

bool ParseAttenuation(const std::string& value, Light& light, std::string& why)
{
    return NonNegative(value, light.attenuation, why);
}

bool ParseRadius(const std::string& value, Light& light, std::string& why)
{
    return NonNegative(value, light.radius, why);
}

bool ParseShadows(const std::string& value, Light& light, std::string& why)
{
    return Flag(value, light.castsShadows, why);
}

bool ParseOn(const std::string& value, Light& light, std::string& why)
{
    return Flag(value, light.on, why);
}

std::string FlagText(bool b)
{
    return b ? "1" : "0";
}

// One row of the table. The name is both written into labels and compared with them, so changing
// it makes entries in existing files unknown.
struct Field
{
    const char* name;
    Parse parse;
    Format format;
    // Written for light 1 too: the first 24 lines do not hold it.
    bool beyondFirstLines;
};

// Row order is the order of writing; reading goes by name, so a file may hold the fields in any
// order. A row marked true here also needs its field in the comparison at the top of ToText, or
// light 1 could lose that value when saved.
const Field fields[] = {
    {"type", ParseType,
     [](const Light& l) { return std::string(l.Directional() ? "directional" : "point"); }, false},
    {"position", ParsePosition,
     [](const Light& l)
     {
         return FormatNumber(l.position.x) + ", " + FormatNumber(l.position.y) + ", " +
                FormatNumber(l.position.z);
     },
     false},
    {"colour", ParseColour, [](const Light& l) { return l.colour.GetAsString(); }, false},
    {"multiplier", ParseIntensity, [](const Light& l) { return FormatNumber(l.intensity); }, false},
    {"attenuation factor", ParseAttenuation,
     [](const Light& l) { return FormatNumber(l.attenuation); }, false},
    {"falloff radius", ParseRadius, [](const Light& l) { return FormatNumber(l.radius); }, true},
    {"casts shadows", ParseShadows, [](const Light& l) { return FlagText(l.castsShadows); }, true},
    {"on", ParseOn, [](const Light& l) { return FlagText(l.on); }, true},
};

// The number is the one shown in the file, counted from 1, so callers add one to a list index.
void AddEntry(std::string& text, int number, const Field& field, const Light& light)
{
    text += "Light " + std::to_string(number) + " " + field.name + ":\n";
    text += field.format(light) + "\n";
}

// "Light <n> <field>:" into its parts; false for any other line.
bool SplitLabel(const std::string& label, long& number, std::string& field)
{
    const std::string prefix = "Light ";
    // Three more characters are the least that can follow the prefix: a digit, a space and the
    // colon. That shortest form gives an empty field name, which Read then finds in no row.
    if (label.compare(0, prefix.size(), prefix) != 0 || label.size() < prefix.size() + 3 ||
        label.back() != ':')
        return false;
    const char* digits = label.c_str() + prefix.size();
    // strtol would accept leading space or a sign, so the first character has to be a digit:
    // "Light -1 on:" stops here.
    if (*digits < '0' || *digits > '9')
        return false;
    char* end = nullptr;
    // A number too large for a long comes back as the largest long, which Read's range check turns
    // away.
    number = std::strtol(digits, &end, 10);
    if (*end != ' ')
        return false;
    // For "Light 12 on:" the space is at index 8, so from is 9 and the length is 12 - 1 - 9 = 2,
    // giving "on".
    const std::size_t from = static_cast<std::size_t>(end + 1 - label.c_str());
    field = label.substr(from, label.size() - 1 - from);
    return true;
}

std::string Quoted(const std::string& value)
{
    // A stray binary line should not flood the log.
    const std::size_t shown = 40;
    return "\"" + (value.size() > shown ? value.substr(0, shown) + "..." : value) + "\"";
}
} // namespace

namespace LightEntries
{
std::string ToText(const LightList& lights)
{
    std::string text;
    const Light fresh;
    const Light& first = lights.First();
    // One differing field brings out all the marked rows for light 1. With none differing nothing
    // is written for it, so a single light with default values here adds no text.
    if (first.radius != fresh.radius || first.castsShadows != fresh.castsShadows ||
        first.on != fresh.on)
        for (const Field& field : fields)
            if (field.beyondFirstLines)
                AddEntry(text, 1, field, first);
    // Index 0 is light 1, dealt with above; later lights get every row, defaults included.
    for (int i = 1; i < lights.Count(); ++i)
        for (const Field& field : fields)
            AddEntry(text, i + 1, field, lights[i]);
    return text;
}

void Read(const std::vector<std::string>& lines, int firstLineNumber, LightList& lights,
          std::vector<std::string>& problems)
{
    for (std::size_t at = 0; at < lines.size(); ++at)
    {
        const std::string label = SettingsText::Trimmed(lines[at]);
        if (label.empty())
            continue;
        // Taken before the index moves on to the value, so messages point at the label's line.
        const int lineNumber = firstLineNumber + static_cast<int>(at);
        // A label on the last line has no value after it and is given an empty one.
        const std::string value = at + 1 < lines.size() ? lines[at + 1] : std::string();
        auto refuse = [&](const std::string& why)
        {
            problems.push_back("Line " + std::to_string(lineNumber) + " of the lighting file, " +
                               Quoted(label) + ", refused: " + why + ".");
        };
        long number = 0;
        std::string name;
        if (!SplitLabel(label, number, name))
        {
            // Not a label: taken as one line, so the next can still be a label.
            refuse("not a light entry (\"Light <n> <field>:\")");
            continue;
        }
        ++at; // the value line belongs to this label whatever becomes of it
        const Field* field = nullptr;
        for (const Field& f : fields)
            if (name == f.name)
                field = &f;
        if (!field)
        {
            refuse("no light field is called \"" + name + "\"");
            continue;
        }
        // Checked before the number is narrowed to int. It also means the Add below finds room: a
        // number one past the count and within MaxLights implies the list is not full.
        if (number < 1 || number > LightList::MaxLights)
        {
            refuse("lights are numbered 1 to " + std::to_string(LightList::MaxLights));
            continue;
        }
        // With two lights in the list, an entry for light 4 is refused because light 3 does not
        // exist yet.
        if (number > lights.Count() + 1)
        {
            refuse("light " + std::to_string(number - 1) + " has no entries before it");
            continue;
        }
        // The light is added before its value is parsed, so a first entry with a bad value still
        // leaves a new light holding defaults.
        if (number == lights.Count() + 1)
            lights.Add(Light());
        std::string why;
        // The number is now between 1 and the count, so the index is valid. The parser leaves the
        // light unchanged when it fails.
        if (!field->parse(value, lights[static_cast<int>(number) - 1], why))
            refuse(Quoted(SettingsText::Trimmed(value)) + " is " + why);
    }
}
} // namespace LightEntries
