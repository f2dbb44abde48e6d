/*
 * Turns the render flags of one command line into a RenderOptions. ParseFlag handles the two plain
 * switches itself and sends a flag with a value through TakesValue and TakeValue to the small
 * parser for it, which writes to the options once the value has passed and otherwise fills the
 * error and returns false. Nothing is kept between calls: the caller's options hold all the state.
 * CheckLine compares flags with each other, so it belongs after the last ParseFlag; PathFor then
 * turns a stored path into one set's file name.
 */
#include "RenderOptionParser.h"

#include "CliParser.h"
#include "LightOption.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace
{
// Both ends are allowed. The error text of -cel is built from these two.
constexpr int MinCelLevels = 2;
constexpr int MaxCelLevels = 10;

// The text after the file name's last dot, in lower case and without the dot: "out/Rock.PNG" gives
// "png". Empty when there is no dot.
std::string LowerExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory. In "maps.v2/rock" the dot is at 4 and
    // the slash at 7, so the file has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension = path.substr(dot + 1);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Only the ending is tested and no file is touched, so "{base}_lit.png" passes with its token
// still in place. A bare "{base}" is refused, as the set's base path is not known yet.
bool StillPath(const std::string& value, RenderOptions& options, std::string& error)
{
    const std::string extension = LowerExtension(value);
    if (extension != "png" && extension != "jpg" && extension != "jpeg" && extension != "bmp")
    {
        error = "-render needs a .png, .jpg or .bmp file name, not '" + value + "'";
        return false;
    }
    options.stillPath = value;
    return true;
}

// An empty value has no extension and is refused, so a path stored here is never empty. AnyRender
// relies on that to tell that a GIF was asked for.
bool GifPath(const std::string& value, RenderOptions& options, std::string& error)
{
    if (LowerExtension(value) != "gif")
    {
        error = "-renderGif needs a .gif file name, not '" + value + "'";
        return false;
    }
    options.gifPath = value;
    return true;
}

// Names must match exactly, case included: "phongward" is refused.
bool Shader(const std::string& value, RenderOptions& options, std::string& error)
{
    const std::map<std::string, ShaderEnum> shaders = {
        {"phong", StandardPhong}, {"celPalette", CelPalette}, {"phongWard", PhongWard}};
    const auto found = shaders.find(value);
    if (found == shaders.end())
    {
        error = "unknown shader '" + value + "' after -shader (phong, celPalette or phongWard)";
        return false;
    }
    options.shader = found->second;
    return true;
}

// "none" is stored as a value like the others, so it still counts as a lighting option in
// AnyLighting and needs a render on the line.
bool Animation(const std::string& value, RenderOptions& options, std::string& error)
{
    const std::map<std::string, AnimationType> animations = {
        {"vertical", VerticalOrbit}, {"horizontal", HorizontalOrbit}, {"none", NoAnimation}};
    const auto found = animations.find(value);
    if (found == animations.end())
    {
        error = "unknown light animation '" + value +
                "' after -lightAnim (vertical, horizontal or none)";
        return false;
    }
    options.animation = found->second;
    return true;
}

bool CelLevels(const std::string& value, RenderOptions& options, std::string& error)
{
    int levels = 0;
    // The parse is tested first, so the range is checked only on a number that was really read. 2
    // and 10 pass, 1 and 11 are refused.
    if (!CliParser::ParseInt(value, levels) || levels < MinCelLevels || levels > MaxCelLevels)
    {
        error = "-cel must be a whole number from " + std::to_string(MinCelLevels) + " to " +
                std::to_string(MaxCelLevels) + ", not " + value;
        return false;
    }
    options.celShadingLevels = levels;
    return true;
}

// The target is optional so that 0 differs from a flag not given: "-lightX 0" moves the light to
// 0, while no -lightX leaves it where the lighting put it. No range is applied here.
bool Coordinate(const std::string& flag, const std::string& value, std::optional<float>& target,
                std::string& error)
{
    float number = 0;
    if (!CliParser::ParseFloat(value, number))
    {
        error = "invalid number '" + value + "' after " + flag;
        return false;
    }
    target = number;
    return true;
}

// Expects a flag that TakesValue accepts. The last return treats whatever is left as -lightZ, so a
// flag added to that list without a branch here would end up in lightZ.
bool TakeValue(const std::string& flag, const std::string& value, RenderOptions& options,
               std::string& error)
{
    if (flag == "-render")
        return StillPath(value, options, error);
    if (flag == "-renderGif")
        return GifPath(value, options, error);
    if (flag == "-lightSettings")
    {
        options.lightSettingsPath = value;
        return true;
    }
    if (flag == "-light")
    {
        Light light;
        if (!LightOption::Parse(value, light, error))
            return false;
        // Tested before the light is added, so the list never grows past MaxLights. Lights from a
        // -lightSettings file are not known yet; SetRenderer::LightingOf counts those in.
        if (options.lights.size() >= static_cast<std::size_t>(LightList::MaxLights))
        {
            error = "more than " + std::to_string(LightList::MaxLights) +
                    " -light on one line: a scene has at most that many lights";
            return false;
        }
        options.lights.push_back(light);
        return true;
    }
    if (flag == "-shader")
        return Shader(value, options, error);
    if (flag == "-lightAnim")
        return Animation(value, options, error);
    if (flag == "-cel")
        return CelLevels(value, options, error);
    if (flag == "-lightX")
        return Coordinate(flag, value, options.lightX, error);
    if (flag == "-lightY")
        return Coordinate(flag, value, options.lightY, error);
    return Coordinate(flag, value, options.lightZ, error);
}

bool TakesValue(const std::string& flag)
{
    // Keep in step with the branches of TakeValue: a flag handled there but absent here is
    // reported as NotRenderFlag and never reaches it.
    static const char* const flags[] = {"-render", "-renderGif", "-lightSettings", "-light",
                                        "-shader", "-lightAnim", "-cel",           "-lightX",
                                        "-lightY", "-lightZ"};
    return std::find(std::begin(flags), std::end(flags), flag) != std::end(flags);
}

// An empty path passes because no render of that kind was asked for, so there is no file for the
// sets to share.
bool NamesEachSet(const std::string& path)
{
    return path.empty() || path.find(RenderOptionParser::BaseToken) != std::string::npos;
}
} // namespace

// The caller must pass an index inside args. When the flag is refused, the index stays on the flag
// itself.
RenderOptionParser::Outcome RenderOptionParser::ParseFlag(const std::vector<std::string>& args,
                                                          std::size_t& at, RenderOptions& options,
                                                          std::string& error)
{
    const std::string& flag = args[at];
    if (flag == "-shadows")
    {
        options.shadows = true;
        return Outcome::Parsed;
    }
    if (flag == "-noLightIcons")
    {
        options.noLightIcons = true;
        return Outcome::Parsed;
    }
    if (!TakesValue(flag))
        return Outcome::NotRenderFlag;
    // The next argument is taken as the value whatever it looks like, so "-lightX -0.7" works. It
    // also means "-render -shadows" tries "-shadows" as the file name, which StillPath refuses.
    if (at + 1 >= args.size())
    {
        error = "missing value after " + flag;
        return Outcome::Refused;
    }
    if (!TakeValue(flag, args[at + 1], options, error))
        return Outcome::Refused;
    // Moves onto the value, not past it: with "-cel" at 3 and "4" at 4, the index ends at 4 and
    // the caller steps on from there.
    ++at;
    return Outcome::Parsed;
}

bool RenderOptionParser::CheckLine(const RenderOptions& options, std::size_t sourceCount,
                                   std::string& error)
{
    // With three sets and "-render a.png", each set would write over the one before. The two paths
    // are tested separately, so a token in one does not excuse the other.
    if (sourceCount > 1 && !(NamesEachSet(options.stillPath) && NamesEachSet(options.gifPath)))
    {
        error = "this line has " + std::to_string(sourceCount) +
                " -source sets: a render path must hold {base} so that each set gets its "
                "own file (e.g. -renderGif \"{base}_Orbit.gif\")";
        return false;
    }
    if (options.AnyLighting() && !options.AnyRender())
    {
        error = "lighting options apply to renders only: add -render or -renderGif";
        return false;
    }
    return true;
}

// A pattern without the token comes back unchanged, and each occurrence is replaced when there are
// several.
std::string RenderOptionParser::PathFor(const std::string& pattern, const std::string& basePath)
{
    std::string path = pattern;
    const std::string token = BaseToken;
    // The search goes on behind the inserted text. With base path "out/rock", "{base}_Orbit.gif"
    // becomes "out/rock_Orbit.gif" and the next search starts at 8. Starting at the same place
    // again would never end for a base path that itself holds the token.
    for (std::size_t at = path.find(token); at != std::string::npos;
         at = path.find(token, at + basePath.size()))
        path.replace(at, token.size(), basePath);
    return path;
}

std::string RenderOptionParser::Usage()
{
    // The limits here are plain text: the 16 lights and the 2 to 10 cel levels do not follow
    // LightList::MaxLights or the constants above, so a change to either must be made here too.
    return "Renders (the set lit as the preview shows it, at the maps' size):\n"
           "  -render <file>            a still image, PNG, JPEG or BMP by the extension\n"
           "  -renderGif <file>         a looping GIF of one light orbit, 30 frames of 5/100 s\n"
           "  -lightSettings <file>     lighting from a saved lighting-settings file, with\n"
           "                            every light of it (without: the window's saved\n"
           "                            lighting in ~/.config/Vantor, else the installed\n"
           "                            default)\n"
           "  -light <type>,<x>,<y>,<z>,<colour>,<intensity>[,<radius>]\n"
           "                            a light, repeatable (16 lights at most): type point\n"
           "                            or directional, colour #rrggbb, radius where a point\n"
           "                            light has faded to nothing. The -light lights replace\n"
           "                            the saved lighting's lights, or follow those of the\n"
           "                            -lightSettings file; the first of all is light 1\n"
           "  -lightX <x> -lightY <y>   light 1's position for stills (-0.7, 0.7)\n"
           "  -lightZ <z>               light 1's Z position (1); a horizontal orbit runs at\n"
           "                            height -z. Only light 1 orbits\n"
           "  -noLightIcons             renders without the lights' icons\n"
           "  -shader <program>         phong, celPalette or phongWard (phong)\n"
           "  -shadows                  self-shadowing from the depth map\n"
           "  -cel <levels>             cel shading with 2 to 10 levels\n"
           "  -lightAnim <type>         orbit of the GIF: vertical, horizontal or none\n"
           "                            (none orbits vertically, as in the window)\n"
           "A render path may hold {base}, replaced by each set's base path; with several\n"
           "-source sets it must. Renders use the maps the line generates, else the set's\n"
           "own map files; normals, depth and AO a render needs are generated when the\n"
           "set has profiles but no such file. Renders need OpenGL 2.1: with an X or Wayland\n"
           "display they use it (QT_QPA_PLATFORM=offscreen opens no window); with neither\n"
           "DISPLAY nor WAYLAND_DISPLAY set, Mesa's surfaceless EGL renders the same\n"
           "pixels with no display server at all. With no context the line fails, saying\n"
           "what was tried, before anything runs.\n";
}
