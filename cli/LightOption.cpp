/*
 * Splits a -light value at its commas and checks the field count, the type, the position, the
 * colour and the strengths in turn, stopping at the first bad field with a message in error. The
 * values go into a local Light that is copied out at the end, so a failed parse leaves the
 * caller's light as it was.
 */
#include "LightOption.h"

#include "CliParser.h"
#include "PathFunctions.h"

namespace LightOption
{
bool Parse(const std::string& value, Light& light, std::string& error)
{
    const std::vector<std::string> fields = TokeniseByChar(value, ',');
    // With six fields the radius keeps the default of a new Light.
    if (fields.size() != 6 && fields.size() != 7)
    {
        error = "-light needs " + std::string(Form) + ", not '" + value + "'";
        return false;
    }
    Light read;
    if (fields[0] == "point")
        read.type = LightType::Point;
    else if (fields[0] == "directional")
        read.type = LightType::Directional;
    else
    {
        error = "unknown light type '" + fields[0] + "' in -light (point or directional)";
        return false;
    }
    auto number = [&](std::size_t at, const char* name, float& target, bool nonNegative)
    {
        float v = 0;
        if (!CliParser::ParseFloat(fields[at], v) || (nonNegative && v < 0))
        {
            error = "invalid " + std::string(name) + " '" + fields[at] + "' in -light " + value +
                    (nonNegative ? " (a number, 0 or more)" : " (a number)");
            return false;
        }
        target = v;
        return true;
    };
    if (!number(1, "x", read.position.x, false) || !number(2, "y", read.position.y, false) ||
        !number(3, "z", read.position.z, false))
        return false;
    int rgb = 0;
    if (!CliParser::ParseColour(fields[4], rgb))
    {
        error = "invalid colour '" + fields[4] + "' in -light " + value + " (#rrggbb)";
        return false;
    }
    // #ff8000 gives 255/255 = 1 for red, 128/255, about 0.5, for green and 0 for blue.
    read.colour =
        Colour(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1);
    // The size test comes first, as there is no fields[6] to read when the radius is left out.
    if (!number(5, "intensity", read.intensity, true) ||
        (fields.size() == 7 && !number(6, "radius", read.radius, true)))
        return false;
    light = read;
    return true;
}
} // namespace LightOption
