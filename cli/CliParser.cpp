/*
 * Turns the words of a command line into a CliOptions in one pass from left to right, then judges
 * the line as a whole. Each flag is offered to the render parser first, then looked up in tables
 * that tie a flag's name to the address of the option it fills, so most flags need only a table
 * row. The checks after the loop depend on the mode, which is describing a skeleton, rendering a
 * rig or working on image sets, and they run only once every flag has been read. A refusal returns
 * false with a message in `error`, and the options may then be partly filled.
 */
#include "CliParser.h"

#include "MaskedBlur.h"
#include "RenderOptionParser.h"
#include "TextNumber.h"
#include "WorkerPolicy.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

namespace
{
// Where a whole number goes and the bounds it must keep, both inclusive.
struct IntFlag
{
    // Points into the CliOptions given to Parse, so a table of these is good only for that call.
    std::optional<int>* target;
    int minimum;
    int maximum;
};

// A flag naming one of a few choices, each stored as its number.
struct ChoiceFlag
{
    // Receives the position of the chosen name in `names`, counted from 0.
    std::optional<int>* target;
    // The noun for the error message, as in "unknown bevel profile".
    const char* what;
    // The order is part of the meaning: the position is what gets stored, so moving a name or
    // inserting one before others changes the number those names stand for.
    std::vector<std::string> names;
};
} // namespace

// Hands the text to the number reader and passes its verdict on. Parse uses the number only after
// true.
bool CliParser::ParseFloat(const std::string& text, float& value)
{
    return ParseFiniteFloat(text, value);
}

// Accepts decimal text that strtol reads to its last character: "-12" and "+7" pass, while "7px",
// "1.5" and "7 " do not. On false `value` is left as it was.
bool CliParser::ParseInt(const std::string& text, int& value)
{
    // strtol reads nothing from an empty text and stops at its start, which is also its end, so
    // without this test the check below could let it through as 0.
    if (text.empty())
        return false;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // errno catches what does not fit a long, and the end test catches trailing characters. The
    // int bounds matter where long is wider than int: 3000000000 fits a 64-bit long but would not
    // survive the cast.
    if (errno != 0 || end != text.c_str() + text.size() || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Reads six hex digits, with or without one leading '#', into 0xRRGGBB: "#ff00ff" and "FF00FF"
// both give 16711935. On false `rgb` is left as it was.
bool CliParser::ParseColour(const std::string& text, int& rgb)
{
    const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    // The digits are checked before the conversion because strtol by itself would take a sign or a
    // "0x" prefix, so "0x12ab", also six characters, would pass as a colour. Six hex digits are at
    // most 0xFFFFFF, which fits an int, so no overflow check follows.
    if (digits.size() != 6 ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    rgb = static_cast<int>(std::strtol(digits.c_str(), nullptr, 16));
    return true;
}

// Returns true when the line can be carried out or asks for help or the version. `options` is
// written while reading, so it should start out fresh and be ignored after false. A value flag
// given twice keeps the later value, except -source, which collects.
bool CliParser::Parse(const std::vector<std::string>& args, CliOptions& options, std::string& error)
{
    // Being present turns a switch on, and no spelling turns it off again. The tables are built on
    // each call because they hold addresses inside this `options`.
    const std::map<std::string, bool*> switches = {
        {"-nFlatFix", &options.flatFix},
        {"-nFlipY", &options.flipY},
        {"-pSampleLighting", &options.paletteSampleLighting},
        {"-nSave", &options.saveNormal},
        {"-dSave", &options.saveDepth},
        {"-ndSave", &options.saveNormalDepth},
        {"-noSave", &options.saveNormalOpacity},
        {"-aoSave", &options.saveAO},
        {"-pSave", &options.savePalette},
        {"-iSave", &options.saveIndex},
        {"-aSave", &options.saveAnisotropy},
        {"--verbose", &options.verbose},
        {"-picDetailInvert", &options.pictureDetailInvert},
        {"-sInvert", &options.specularInvert},
        {"-sSave", &options.saveSpecular},
        {"-packSave", &options.savePacked},
        {"-listOutputs", &options.listOutputs},
    };
    // These carry no bounds, unlike the whole numbers below: what ParseFloat accepts is stored as
    // it is.
    const std::map<std::string, std::optional<float>*> floats = {
        {"-nRotAmount", &options.normalRotationAmount},
        {"-nRotDirect", &options.normalRotationDirection},
        {"-nBend", &options.normalBend},
        {"-dLowFreq", &options.lowFrequencyEmphasis},
        {"-aoConeGrad", &options.aoConeGradient},
        {"-aoLightFlatness", &options.aoLightFlatness},
        {"-picShape", &options.pictureShape},
        {"-picBevel", &options.pictureBevel},
        {"-picDetail", &options.pictureDetail},
        {"-picStrength", &options.pictureStrength},
        {"-sThreshold", &options.specularThreshold},
        {"-sContrast", &options.specularContrast},
    };
    // Limits keep the generators' loops meaningful (a step size of 0 would never end).
    const std::map<std::string, IntFlag> ints = {
        {"-dRefSteps", {&options.depthRefinementSteps, 1, 100000}},
        {"-aoBoxSize", {&options.aoBoxSize, 1, 1000}},
        {"-aoStepSize", {&options.aoStepSize, 1, 1000}},
        {"-pHeight", {&options.paletteHeight, 1, 4096}},
        {"-anisoExpandCount", {&options.anisotropyExpansionCount, 0, 10000}},
        {"-threads", {&options.threads, 1, WorkerPolicy::MaxWorkers}},
        {"-picBevelWidth", {&options.pictureBevelWidth, 1, 1000}},
        {"-picDetailRadius", {&options.pictureDetailRadius, 1, MaskedBlur::MaxRadius}},
        {"-picKeyTolerance", {&options.pictureKeyTolerance, 0, 255}},
        {"-sBlur", {&options.specularBlur, 0, MaskedBlur::MaxRadius}},
    };
    // The position of a name is the number stored: "-nSource blend" stores 2 and "-nSource
    // profiles" stores 0. CliOptions holds several of these as the int of an enum, so the order
    // here has to follow that enum's values.
    const std::map<std::string, ChoiceFlag> choices = {
        {"-anisoType",
         {&options.anisotropyFormat, "anisotropy type", {"vector", "doubleVector", "angle"}}},
        {"-nSource", {&options.normalSource, "normal source", {"profiles", "picture", "blend"}}},
        {"-picBevelProfile",
         {&options.pictureBevelProfile, "bevel profile", {"linear", "round", "sharp"}}},
        {"-picDetailChannel",
         {&options.pictureDetailChannel, "detail channel", {"luminance", "red", "green", "blue"}}},
    };

    // The index also moves inside the body when a flag takes a value, so each round starts on a
    // flag and not on the value before it.
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& flag = args[i];
        // Ends the reading at once, so nothing after it is checked and the rules for the whole
        // line do not apply. "--help -bogus" succeeds, while "-bogus --help" fails on the first
        // word.
        if (flag == "--help" || flag == "-h" || flag == "-help")
        {
            options.help = true;
            return true;
        }
        // Whichever of this and the help flag comes first on the line is the only one set.
        if (flag == "--version")
        {
            options.version = true;
            return true;
        }
        // The render parser sees each flag before the tables here, so a name known to both would
        // be taken as a render flag.
        switch (RenderOptionParser::ParseFlag(args, i, options.render, error))
        {
        // This continue belongs to the for loop and goes on to the next argument.
        case RenderOptionParser::Outcome::Parsed:
            continue;
        // The message is already in `error`, which was passed along.
        case RenderOptionParser::Outcome::Refused:
            return false;
        // Leaves only the switch statement, so the same flag goes on to the tables below.
        case RenderOptionParser::Outcome::NotRenderFlag:
            break;
        }
        // A switch never consumes the next word: in "-nSave 1" the "1" is read as a flag of its
        // own and refused as unknown.
        if (auto s = switches.find(flag); s != switches.end())
        {
            *s->second = true;
            continue;
        }
        // Whether the flag is known is settled before its value is looked for, so a mistyped flag
        // at the end of the line is reported as unknown and not as lacking a value. A new flag
        // with a branch of its own below must be named here too, or it is refused before it gets
        // there.
        const bool takesValue =
            flag == "-source" || flag == "-depfile" || flag == "-outDir" || flag == "-spineInfo" ||
            flag == "-picKey" || flag == "-preset" || flag == "-spine" || flag == "-spineSkin" ||
            flag == "-spineAnimation" || flag == "-frames" || choices.count(flag) > 0 ||
            floats.count(flag) > 0 || ints.count(flag) > 0;
        if (!takesValue)
        {
            error = "unknown option '" + flag + "' (see --help)";
            return false;
        }
        // Looks one ahead before the index moves, so the read below stays inside `args`.
        if (i + 1 >= args.size())
        {
            error = "missing value after " + flag;
            return false;
        }
        // The next word is the value whatever it looks like, which is what lets "-nBend -1" work.
        // It also means that a forgotten value swallows the flag that follows.
        const std::string& value = args[++i];
        if (flag == "-source")
        {
            // Appends, so sets keep the order of the command line and a file named twice is listed
            // twice.
            options.sources.push_back(value);
        }
        else if (flag == "-depfile")
        {
            options.depfile = value;
        }
        else if (flag == "-preset")
        {
            options.preset = value;
        }
        else if (flag == "-outDir")
        {
            // An empty outputFolder already means beside the inputs, so an empty value would
            // silently act as if the flag had been left out.
            if (value.empty())
            {
                error = "-outDir needs a folder";
                return false;
            }
            options.outputFolder = value;
        }
        else if (flag == "-frames")
        {
            // The layout's parser gives only the reason, and the flag's name is put before it
            // here.
            std::string why;
            if (!FrameLayout::Parse(value, options.frames, why))
            {
                error = "-frames: " + why;
                return false;
            }
        }
        else if (flag == "-spineInfo")
        {
            // An optional, so being given is told apart from being empty: even an empty path
            // selects the describing mode below. The rig's path is a plain string, where empty
            // counts as not given.
            options.spineInfo = value;
        }
        else if (flag == "-spine")
        {
            options.spineRig = value;
        }
        else if (flag == "-spineSkin")
        {
            options.spineSkin = value;
        }
        else if (flag == "-spineAnimation")
        {
            options.spineAnimation = value;
        }
        else if (flag == "-picKey")
        {
            // Read into a local first, so pictureKey stays unset unless the colour is valid.
            int rgb = 0;
            if (!ParseColour(value, rgb))
            {
                error = "invalid colour '" + value + "' after -picKey (RRGGBB, e.g. ff00ff)";
                return false;
            }
            options.pictureKey = rgb;
        }
        else if (auto c = choices.find(flag); c != choices.end())
        {
            const std::vector<std::string>& names = c->second.names;
            const auto found = std::find(names.begin(), names.end(), value);
            if (found == names.end())
            {
                std::string list;
                // Joins the names as a sentence would: nothing before the first, " or " before the
                // last and ", " between the others. For the bevel profiles this gives "linear,
                // round or sharp".
                for (std::size_t k = 0; k < names.size(); ++k)
                    list += (k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + names[k];
                error = std::string("unknown ") + c->second.what + " '" + value + "' after " +
                        flag + " (" + list + ")";
                return false;
            }
            *c->second.target = static_cast<int>(found - names.begin());
        }
        else if (auto f = floats.find(flag); f != floats.end())
        {
            float number = 0;
            if (!ParseFloat(value, number))
            {
                error = "invalid number '" + value + "' after " + flag;
                return false;
            }
            *f->second = number;
        }
        else
        {
            // at() cannot throw here: takesValue let the flag in, and the branches above took the
            // other kinds. A flag added to takesValue without a branch or a table row would end up
            // here and throw std::out_of_range.
            const IntFlag& target = ints.at(flag);
            int number = 0;
            if (!ParseInt(value, number))
            {
                error = "invalid whole number '" + value + "' after " + flag;
                return false;
            }
            // Both ends are allowed. "-picKeyTolerance 255" is stored, while 256 gives
            // "-picKeyTolerance must be from 0 to 255, not 256".
            if (number < target.minimum || number > target.maximum)
            {
                error = flag + " must be from " + std::to_string(target.minimum) + " to " +
                        std::to_string(target.maximum) + ", not " + value;
                return false;
            }
            *target.target = number;
        }
    }
    // From here on the line is judged as a whole, which has to wait for the loop because flags may
    // come in any order. The modes are tried from the most special to the ordinary one, and each
    // returns by itself.
    if (options.spineInfo)
    {
        if (options.sources.empty() && !options.AnySave())
            return true;
        error = "-spineInfo describes a skeleton only: leave out -source and the save flags";
        return false;
    }
    // Checked before the rig mode is entered, since without a rig the line would be taken as work
    // on sets and these two would go unheeded.
    if ((!options.spineSkin.empty() || !options.spineAnimation.empty()) && options.spineRig.empty())
    {
        error = "-spineSkin and -spineAnimation choose what a -spine render shows: add -spine";
        return false;
    }
    if (!options.spineRig.empty())
    {
        // These flags concern image sets and the maps written for them. -frames leaves no mark of
        // its own, so it is recognised by a layout that is no longer Single.
        if (!options.sources.empty() || options.AnySave() || !options.depfile.empty() ||
            !options.outputFolder.empty() || options.listOutputs || !options.preset.empty() ||
            options.frames.kind != FrameLayout::Kind::Single)
        {
            error = "-spine renders a rig only: leave out -source, the save flags, -depfile, "
                    "-outDir, -listOutputs, -preset and -frames";
            return false;
        }
        // Save flags were refused just above, so a render is the only output left for a rig.
        if (!options.render.AnyRender())
        {
            error = "-spine needs -render or -renderGif";
            return false;
        }
        // The rig counts as one thing to render. `sources` is empty in this mode, so its size
        // would give 0.
        return RenderOptionParser::CheckLine(options.render, 1, error);
    }
    // Only work on image sets is left, and it needs at least one member file to find a set by.
    if (options.sources.empty())
    {
        error = "no image set given: name a member with -source \"<file>\" (see --help)";
        return false;
    }
    // A render alone is enough, with no map saved. -listOutputs does not count as output, since it
    // lists what the other flags would write.
    if (!options.AnySave() && !options.render.AnyRender())
    {
        error = "nothing to write: give at least one save flag such as -nSave, or -render or "
                "-renderGif (see --help)";
        return false;
    }
    // The number of -source flags goes along so that the render options can be judged against how
    // many sets the line names.
    return RenderOptionParser::CheckLine(options.render, options.sources.size(), error);
}

// The defaults and limits in this text are typed by hand and not taken from the tables in Parse or
// from the core, so a change there has to be repeated here. That includes ranges such as "1 to
// 64", which the table takes from MaskedBlur::MaxRadius.
std::string CliParser::Usage()
{
    // The adjacent literals merge into one string at compile time. Only the render section is
    // joined on at run time, so its flags are described by the class that parses them.
    return "Usage: VantorCLI -source \"<file>\" [-source \"<file>\" ...] [options] <save flags>\n"
           "\n"
           "Generates maps for every image set named by -source (any member of the set,\n"
           "e.g. art/Hero_Diffuse.png) and writes them beside the inputs. Flags may come in\n"
           "any order; value flags left out keep their defaults, switches left out are off.\n"
           "\n"
           "Normals:\n"
           "  -nRotAmount <degrees>     tilt of the whole normal field (default 0)\n"
           "  -nRotDirect <degrees>     direction of the tilt, anticlockwise from +x (0)\n"
           "  -nBend <factor>           larger values give flatter normals (1)\n"
           "  -nFlatFix                 rescale flat regions\n"
           "  -nFlipY                   green down, Y\u2212 (DirectX, Unreal); left out, green\n"
           "                            is up, Y+ (OpenGL, Godot, Unity)\n"
           "  -nSource <source>         for sets with lighting profiles: profiles, picture\n"
           "                            (the diffuse map alone) or blend (the profiles' shape\n"
           "                            with the picture's detail); sets without profiles\n"
           "                            always use the picture (profiles)\n"
           "Normals from the picture (the set's _Diffuse map; heights in pixels):\n"
           "  -picShape <weight>        the silhouette inflated into a rounded volume; 1 makes\n"
           "                            a disc a hemisphere (1)\n"
           "  -picBevel <weight>        a rim along the outline (0)\n"
           "  -picBevelWidth <pixels>   its width (8)\n"
           "  -picBevelProfile <shape>  linear, round or sharp (round)\n"
           "  -picDetail <weight>       light and dark as bumps (0.5)\n"
           "  -picDetailRadius <pixels> the size of those bumps, 1 to 64 (4)\n"
           "  -picDetailChannel <name>  luminance, red, green or blue (luminance)\n"
           "  -picDetailInvert          dark parts raised instead of light ones\n"
           "  -picStrength <factor>     steepness of the normals (1)\n"
           "  -picKey <RRGGBB>          pixels of this colour are background too, e.g. ff00ff\n"
           "  -picKeyTolerance <0..255> how far from the key still counts (12)\n"
           "Depth:\n"
           "  -dLowFreq <0..1>          how much of the coarse shape carries over (0.2)\n"
           "  -dRefSteps <steps>        refinement steps per level (100)\n"
           "Ambient occlusion:\n"
           "  -aoConeGrad <gradient>    cone gradient (0.01)\n"
           "  -aoBoxSize <pixels>       probe reach (5)\n"
           "  -aoStepSize <pixels>      distance between probes (1)\n"
           "  -aoLightFlatness <0..1>   flatness of the reference plane (0)\n"
           "Palette:\n"
           "  -pHeight <pixels>         palette height (32)\n"
           "  -pSampleLighting          fill the palette with light and dark ramps\n"
           "Anisotropy:\n"
           "  -anisoExpandCount <n>     smoothing passes (3)\n"
           "  -anisoType <type>         vector, doubleVector or angle (vector)\n"
           "Specular from the picture:\n"
           "  -sThreshold <0..1>        brightness where gloss begins (0.5)\n"
           "  -sContrast <factor>       how fast gloss rises above it (2)\n"
           "  -sInvert                  dark parts shiny instead of bright ones\n"
           "  -sBlur <pixels>           softening, 0 to 64 (1)\n"
           "Sprite sheets:\n"
           "  -frames <cols>x<rows>     each set is a sheet of that many frames, or of the\n"
           "  -frames auto              cells between its diffuse map's empty rows and\n"
           "                            columns: every map is made frame by frame, no value\n"
           "                            depending on another frame's pixels\n"
           "Workers:\n"
           "  -threads <n>              worker threads, 1 to 1024 (VANTOR_THREADS when set,\n"
           "                            else one per core, shared evenly with the batch\n"
           "                            runs going on beside); the maps written are the same\n"
           "\n"
           "Save flags (maps written as <base><suffix> beside the inputs, or in -outDir):\n"
           "  -nSave _Normal   -dSave _Depth   -ndSave _NormalDepth   -noSave _NormalOpacity\n"
           "  -aoSave _AO      -pSave _Palette -iSave _Index          -aSave _Aniso\n"
           "  -sSave _Specular (made from the picture; replaces the set's _Specular file)\n"
           "  -packSave                 the export preset's packed maps (and its engine\n"
           "                            resource file, for Godot 4)\n"
           "  -preset <name|file>       export preset: names, green convention, normal\n"
           "                            transparency, bit depth and packed maps of what is\n"
           "                            written. Shipped: \"Vantor\" (the default: the\n"
           "                            suffixes above), \"Godot 4\", \"Unity URP 2D\",\n"
           "                            \"TexturePacker\"; your own in ~/.config/Vantor/presets\n"
           "AO needs depth and depth needs normals: what a requested map needs is generated\n"
           "too. A set with only a _Diffuse map gets its normals from the picture. An index\n"
           "map uses the set's _Palette file when there is one and -pSave is not given.\n"
           "\n" +
           RenderOptionParser::Usage() +
           "\n"
           "Other:\n"
           "  -outDir <folder>          write the maps into this folder (made when missing)\n"
           "                            instead of beside each set's files; render paths\n"
           "                            stay as given\n"
           "  -depfile <file>           write a Make-syntax dependency file: every map\n"
           "                            written depends on every file read\n"
           "  -listOutputs              print the files the line would write, one a line,\n"
           "                            and write nothing (no image is read)\n"
           "  --verbose                 also print the generators' and the renderer's notes\n"
           "                            on standard output (otherwise only results and\n"
           "                            errors are printed, on standard error)\n"
           "  --version                 print the version and exit\n"
           "  --help                    print this text and exit\n"
           "\n"
           "Exit status is 0 only when every requested map of every set was written.\n"
           "\n"
           "VantorCLI -spine \"<skeleton.json>\" -render|-renderGif <file> [lighting flags]\n"
           "renders a Spine rig lit by its atlas pages' maps (each page's set, as the window\n"
           "loads it; normals made for the render where a page has none), at its size at\n"
           "scale 1: one skeleton unit a pixel, the rig edge to edge ({base}: the skeleton's\n"
           "path without .json). A rig larger than 4096 on its longer side is scaled down to\n"
           "that.\n"
           "  -spineSkin <name>         the skin shown (the default skin otherwise)\n"
           "  -spineAnimation <name>    the animation's first pose (the setup pose otherwise)\n"
           "\n"
           "VantorCLI -spineInfo \"<skeleton.json>\" reads the skeleton and the atlas beside it\n"
           "and prints bones, slots, skins, attachments, animations, atlas pages, missing\n"
           "regions and the setup pose as one JSON object (exit 1 for a malformed file).\n";
}
