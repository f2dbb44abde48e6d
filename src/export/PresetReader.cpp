/*
 * Turns the text of a preset into an ExportPreset, or into one reason why not. Read starts from
 * the default preset and passes each line, stripped of its comment and outer blanks, to Line,
 * which splits it at the colon and hands the value to the code for that setting. These handlers
 * write into the shared preset and report through Fail, whose text Read puts behind the line
 * number. Once the lines are in, OutputsApart compares the file names they lead to, since a clash
 * can involve lines in either order or a default suffix.
 */
#include "PresetReader.h"

#include "SuffixSet.h"

#include "RegularFile.h"
#include "TextNumber.h"

#include <algorithm>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace
{
std::string Trimmed(const std::string& text)
{
    // The carriage return counts as blank because getline cuts only at the newline, so a text with
    // CRLF line ends reads the same as one with LF.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string Lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The line without its comment: "#" at its start or after a space or tab.
std::string WithoutComment(const std::string& line)
{
    // Example: "name: A#1 # mine" keeps "name: A#1 ", because the first # follows a letter and the
    // second a space.
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

// The names a preset file uses for the maps it writes, in ExportPreset::Maps order.
const std::array<const char*, ExportPreset::Maps.size()> mapKeys = {
    "normal", "depth", "normal-depth", "normal-opacity", "ao", "palette", "index", "anisotropy"};

// The maps a packed channel can read, by the name the file gives them.
const std::map<std::string, ImageType>& SourceMaps()
{
    static const std::map<std::string, ImageType> maps = {{"normal", ImageType::Normal},
                                                          {"depth", ImageType::Depth},
                                                          {"ao", ImageType::AO},
                                                          {"specular", ImageType::Specular},
                                                          {"emissive", ImageType::Emissive},
                                                          {"diffuse", ImageType::Diffuse},
                                                          {"anisotropy", ImageType::Anisotropy},
                                                          {"index", ImageType::Index}};
    return maps;
}

// Holds the state of one reading. Read does not reset firstLine and mapLines, so each text needs a
// fresh Reader, as Parse makes one.
class Reader
{
public:
    std::optional<ExportPreset> Read(const std::string& text, std::string& error)
    {
        preset = ExportPreset::Default();
        // Cleared so that a missing name line can be told from a given one; the other settings
        // keep their defaults when the text leaves them out.
        preset.name.clear();
        std::istringstream lines(text);
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number)
        {
            if (!Line(number, Trimmed(WithoutComment(line))))
            {
                error = "line " + std::to_string(number) + ": " + problem;
                return std::nullopt;
            }
        }
        if (preset.name.empty())
        {
            error = "the preset has no \"name:\" line";
            return std::nullopt;
        }
        if (!OutputsApart(error))
            return std::nullopt;
        return preset;
    }

private:
    bool Fail(const std::string& why)
    {
        problem = why;
        return false;
    }

    bool Line(int number, const std::string& line)
    {
        if (line.empty())
            return true;
        // Only the first colon splits, so a value may hold more of them. The line is already
        // trimmed, so a colon at 0 means there is no setting before it.
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            return Fail("expected \"setting: value\", not \"" + line + "\"");
        const std::string key = Lowered(Trimmed(line.substr(0, colon)));
        const std::string value = Trimmed(line.substr(colon + 1));
        if (value.empty())
            return Fail(key + " has no value");
        if (key != "packed")
        {
            if (auto seen = firstLine.find(key); seen != firstLine.end())
                return Fail(key + " is given twice (first on line " + std::to_string(seen->second) +
                            ")");
            firstLine[key] = number;
        }
        // The index found here is also the map's place in preset.suffixes and mapLines, so mapKeys
        // must keep the order of ExportPreset::Maps.
        for (std::size_t i = 0; i < mapKeys.size(); ++i)
            if (key == mapKeys[i])
                return MapSuffix(number, i, value);
        if (key == "name")
            return Name(value);
        if (key == "packed")
            return Packed(number, value);
        // Lowered only from here on: the preset name and the suffixes above keep the case the file
        // gives them.
        const std::string word = Lowered(value);
        if (key == "format")
            return Choice(key, word, {{"png", 1}, {"same", 0}}, [&](int v) { preset.png = v; });
        if (key == "base-name")
            return Choice(key, word, {{"diffuse", 1}, {"set", 0}},
                          [&](int v) { preset.namesFromDiffuse = v; });
        if (key == "green")
            return Green(word);
        if (key == "transparent-normals")
            return Choice(key, word,
                          {{"computed", static_cast<int>(NormalTransparency::Computed)},
                           {"flat", static_cast<int>(NormalTransparency::Flat)},
                           {"transparent", static_cast<int>(NormalTransparency::Transparent)}},
                          [&](int v) { preset.transparency = static_cast<NormalTransparency>(v); });
        if (key == "depth-bits")
            return Choice(key, word, {{"8", 8}, {"16", 16}}, [&](int v) { preset.depthBits = v; });
        if (key == "godot-resource")
            return Choice(key, word, {{"yes", 1}, {"no", 0}},
                          [&](int v) { preset.godotResource = v; });
        if (key == "gloss")
        {
            float gloss = 0;
            if (!ParseFiniteFloat(value, gloss) || gloss < 0 || gloss > 1)
                return Fail("gloss must be a number from 0 to 1, not \"" + value + "\"");
            preset.gloss = gloss;
            return true;
        }
        std::string known =
            "name, format, base-name, green, transparent-normals, depth-bits, gloss, "
            "godot-resource, packed, or a map's suffix:";
        for (const char* map : mapKeys)
            known += std::string(" ") + map;
        return Fail("\"" + key + "\" is not a setting (" + known + ")");
    }

    template <typename Set>
    bool Choice(const std::string& key, const std::string& word,
                const std::vector<std::pair<std::string, int>>& choices, Set set)
    {
        // Collects the names passed over, so when nothing has matched it holds them all: "format:
        // jpg" gives "format must be png or same", then the word refused.
        std::string names;
        for (const auto& [name, value] : choices)
        {
            if (word == name)
            {
                set(value);
                return true;
            }
            names += (names.empty() ? "" : " or ") + name;
        }
        return Fail(key + " must be " + names + ", not \"" + word + "\"");
    }

    bool Green(const std::string& word)
    {
        if (word == "up" || word == "y+" || word == "opengl")
            preset.green = GreenConvention::Up;
        else if (word == "down" || word == "y-" || word == "y\u2212" || word == "directx")
            preset.green = GreenConvention::Down;
        else
            return Fail(std::string("green must be up, for ") +
                        GreenConventionLabel(GreenConvention::Up) + ", or down, for " +
                        GreenConventionLabel(GreenConvention::Down) + "; not \"" + word + "\"");
        return true;
    }

    bool Name(const std::string& value)
    {
        if (value.size() > 60)
            return Fail("the name is longer than 60 characters");
        for (unsigned char c : value)
            if (c < 0x20 || c == 0x7f)
                return Fail("the name holds a control character");
        preset.name = value;
        return true;
    }

    // A suffix goes into a file name beside the set: no folders, nothing hidden.
    bool ValidSuffix(const std::string& suffix)
    {
        if (suffix.size() > 64)
            return Fail("the suffix \"" + suffix + "\" is longer than 64 characters");
        // Neither kind of slash is in the list, so a suffix cannot lead into another folder.
        // isalnum needs the unsigned char: a negative value is outside its range.
        for (unsigned char c : suffix)
            if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == '+'))
                return Fail("the suffix \"" + suffix +
                            "\" may hold only letters, digits and _ - . +");
        if (suffix.find("..") != std::string::npos)
            return Fail("the suffix \"" + suffix + "\" holds \"..\"");
        return true;
    }

    // No two outputs of a set share a file name, and none is named as one of the set's
    // own members would be: saving would write over the artist's file.
    bool OutputsApart(std::string& error)
    {
        struct Output
        {
            std::string suffix;
            int line;
            std::string what;
        };
        std::vector<Output> outputs;
        for (std::size_t i = 0; i < mapKeys.size(); ++i)
            if (!preset.suffixes[i].empty())
                outputs.push_back(
                    {preset.suffixes[i], mapLines[i], std::string(mapKeys[i]) + " map"});
        for (const PackedMap& map : preset.packed)
            outputs.push_back({map.suffix, map.line, "packed map " + map.suffix});
        const SuffixSet members;
        auto at = [](int line) { return line > 0 ? "line " + std::to_string(line) + ": " : ""; };
        for (std::size_t i = 0; i < outputs.size(); ++i)
        {
            const Output& o = outputs[i];
            // Compared without case, so "_N" and "_n" clash even where the file system would keep
            // them apart.
            for (std::size_t j = 0; j < i; ++j)
                if (Lowered(outputs[j].suffix) == Lowered(o.suffix))
                {
                    const bool jLater = outputs[j].line > o.line;
                    const Output& later = jLater ? outputs[j] : o;
                    const Output& earlier = jLater ? o : outputs[j];
                    error = at(later.line) + "the suffix \"" + later.suffix + "\" is also the " +
                            earlier.what + "'s" +
                            (earlier.line > 0 ? " (line " + std::to_string(earlier.line) + ")"
                                              : " (its usual suffix)");
                    return false;
                }
            // Covers the types from index 0 up to Flow, so a type placed after Flow would not be
            // checked. With "base-name: diffuse" the loop does not run at all.
            for (int t = 0; t <= ToIndex(ImageType::Flow) && !preset.namesFromDiffuse; ++t)
                if (Lowered(members.GetSuffix(ImageTypeFromIndex(t))) == Lowered(o.suffix))
                {
                    error = at(o.line) + "the suffix \"" + o.suffix +
                            "\" names one of the set's own members: saving would write over it";
                    return false;
                }
        }
        return true;
    }

    bool MapSuffix(int number, std::size_t index, const std::string& value)
    {
        mapLines[index] = number;
        // The empty suffix is the mark for a map that is not written. The word counts in either
        // case, so no map can have "none" as its suffix.
        if (Lowered(value) == "none")
        {
            preset.suffixes[index].clear();
            return true;
        }
        if (!ValidSuffix(value))
            return false;
        preset.suffixes[index] = value;
        return true;
    }

    // Tries the forms in turn: a number, then gloss or opacity, then a map with or without a
    // channel. A number out of range fails at once instead of being tried as a name.
    bool Source(const std::string& text, ChannelSource& source)
    {
        float number = 0;
        if (ParseFiniteFloat(text, number))
        {
            if (number < 0 || number > 1)
                return Fail("a constant channel must be from 0 to 1, not " + text);
            source.kind = ChannelSource::Kind::Constant;
            source.value = number;
            return true;
        }
        const std::string word = Lowered(text);
        if (word == "gloss" || word == "opacity")
        {
            source.kind =
                word == "gloss" ? ChannelSource::Kind::Gloss : ChannelSource::Kind::Opacity;
            return true;
        }
        // Example: "ao.g" has its dot at 2, so the map is "ao" and the channel "g", which is 1 in
        // "rgba". Without a dot the whole word is the map and the channel stays empty.
        const std::size_t dot = word.find('.');
        const auto map = SourceMaps().find(word.substr(0, dot));
        const std::string channel = dot == std::string::npos ? "" : word.substr(dot + 1);
        const std::string channels = "rgba";
        // The length test is needed because find would also accept "gb" or an empty text as part
        // of "rgba"; so "normal." is refused, not read as grey.
        if (map == SourceMaps().end() ||
            (dot != std::string::npos &&
             (channel.size() != 1 || channels.find(channel) == std::string::npos)))
        {
            std::string names;
            for (const auto& [name, type] : SourceMaps())
                names += name + ", ";
            return Fail("\"" + text + "\" is not something a channel can hold: a map (" + names +
                        "alone for its grey, or with .r .g .b .a), gloss, opacity, or a number "
                        "from 0 to 1");
        }
        source.map = map->second;
        if (channel.empty())
        {
            source.kind = ChannelSource::Kind::Grey;
            return true;
        }
        source.kind = ChannelSource::Kind::Channel;
        source.channel = static_cast<int>(channels.find(channel));
        return true;
    }

    // "packed: <suffix> r=<source> g=<source> b=<source> [a=<source>] [bits=8|16]"
    bool Packed(int number, const std::string& value)
    {
        std::istringstream words(value);
        PackedMap map;
        map.line = number;
        // The first word is the suffix whatever it holds: in "packed: r=ao g=depth" it is "r=ao",
        // which ValidSuffix refuses for its equals sign.
        words >> map.suffix;
        // Values for channels the line does not give: 1 for alpha, 0 for red, green and blue.
        map.channels[3].value = 1;
        for (int c = 0; c < 3; ++c)
            map.channels[static_cast<std::size_t>(c)].value = 0;
        if (!ValidSuffix(map.suffix))
            return false;
        std::string word;
        bool given[5] = {};
        // Words are split at blanks, so "r = ao" fails: its first word "r" has no equals sign.
        while (words >> word)
        {
            const std::size_t equals = word.find('=');
            const std::string what = Lowered(word.substr(0, std::min(equals, word.size())));
            const std::string names[5] = {"r", "g", "b", "a", "bits"};
            // Slots 0 to 3 are the channels in r, g, b, a order and 4 is bits; for anything else
            // find returns the end, which gives 5.
            const int slot = static_cast<int>(std::find(names, names + 5, what) - names);
            if (equals == std::string::npos || slot == 5)
                return Fail("\"" + word + "\" is not r=, g=, b=, a= or bits= with its value");
            if (given[slot])
                return Fail(what + "= is given twice");
            given[slot] = true;
            const std::string text = word.substr(equals + 1);
            if (slot == 4)
            {
                if (text != "8" && text != "16")
                    return Fail("bits must be 8 or 16, not \"" + text + "\"");
                map.bits = text == "16" ? 16 : 8;
            }
            else if (!Source(text, map.channels[static_cast<std::size_t>(slot)]))
            {
                return false;
            }
        }
        // bits= does not count here: "packed: _m bits=16" names no channel and is refused.
        if (!given[0] && !given[1] && !given[2] && !given[3])
            return Fail("the packed map " + map.suffix + " names no channel (r=, g=, b=, a=)");
        preset.packed.push_back(map);
        return true;
    }

    ExportPreset preset;
    std::string problem;
    // The line on which each setting was first given, keyed in lower case; packed is not entered.
    std::map<std::string, int> firstLine;
    // The line giving each map's suffix (0: its usual one).
    std::array<int, ExportPreset::Maps.size()> mapLines{};
};
} // namespace

std::optional<ExportPreset> PresetReader::Parse(const std::string& text, std::string& error)
{
    return Reader().Read(text, error);
}

std::optional<ExportPreset> PresetReader::ReadFile(const std::string& path, std::string& error)
{
    std::string bytes;
    if (!ReadRegularFile(path, static_cast<std::size_t>(MaxFileBytes), bytes, error))
    {
        error = path + ": " + error;
        return std::nullopt;
    }
    std::optional<ExportPreset> preset = Parse(bytes, error);
    if (!preset)
    {
        error = path + ": " + error;
        return std::nullopt;
    }
    // PresetLibrary::Find needs this path to match a preset by its file name.
    preset->file = path;
    return preset;
}
