#include "CliParser.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

bool CliParser::ParseFloat(const std::string& text, float& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

bool CliParser::Parse(const std::vector<std::string>& args, CliOptions& options, std::string& error)
{
    const std::map<std::string, bool*> switches = {
        {"-nFlatFix", &options.flatFix},
        {"-nFlipY", &options.flipY},
        {"-nSave", &options.saveNormal},
        {"-noSave", &options.saveNormalOpacity},
    };
    const std::map<std::string, std::optional<float>*> floats = {
        {"-nRotAmount", &options.normalRotationAmount},
        {"-nRotDirect", &options.normalRotationDirection},
        {"-nBend", &options.normalBend},
    };

    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& flag = args[i];
        if (flag == "--help" || flag == "-h" || flag == "-help")
        {
            options.help = true;
            return true;
        }
        if (auto s = switches.find(flag); s != switches.end())
        {
            *s->second = true;
            continue;
        }
        const bool takesValue = flag == "-source" || floats.count(flag) > 0;
        if (!takesValue)
        {
            error = "unknown option '" + flag + "' (see --help)";
            return false;
        }
        if (i + 1 >= args.size())
        {
            error = "missing value after " + flag;
            return false;
        }
        const std::string& value = args[++i];
        if (flag == "-source")
        {
            options.sources.push_back(value);
            continue;
        }
        float number = 0;
        if (!ParseFloat(value, number))
        {
            error = "invalid number '" + value + "' after " + flag;
            return false;
        }
        *floats.at(flag) = number;
    }
    if (options.sources.empty())
    {
        error = "no image set given: name a member with -source \"<file>\" (see --help)";
        return false;
    }
    if (!options.AnySave())
    {
        error = "nothing to write: give at least one save flag such as -nSave (see --help)";
        return false;
    }
    return true;
}

std::string CliParser::Usage()
{
    return "Usage: VantorCLI -source \"<file>\" [-source \"<file>\" ...] [options] <save flags>\n"
           "\n"
           "Generates maps for every image set named by -source (any member of the set,\n"
           "e.g. art/Hero_Diffuse.png) and writes them beside the inputs.\n"
           "\n"
           "Normal generation:\n"
           "  -nRotAmount <degrees>  tilt of the whole normal field (default 0)\n"
           "  -nRotDirect <degrees>  direction of the tilt, anticlockwise from +x (default 0)\n"
           "  -nBend <factor>        bend; larger values give flatter normals (default 1)\n"
           "  -nFlatFix              rescale flat regions (off unless given)\n"
           "  -nFlipY                write green inverted (off unless given)\n"
           "\n"
           "Save flags:\n"
           "  -nSave                 <base>_Normal\n"
           "  -noSave                <base>_NormalOpacity (the normal map without a diffuse map)\n"
           "\n"
           "Exit status is 0 only when every requested map of every set was written.\n";
}
