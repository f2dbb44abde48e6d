#pragma once

#include "ExportPreset.h"

#include <optional>
#include <string>

// Reads the text form of an export preset: one "setting: value" per line, "#" starting a
// comment. A text with any bad line is refused whole, the reason naming the line.
class PresetReader
{
public:
    static std::optional<ExportPreset> Parse(const std::string& text, std::string& error);
    // The same for a file; the reason then starts with the file's path.
    static std::optional<ExportPreset> ReadFile(const std::string& path, std::string& error);

    // Preset files are small: anything larger is not one.
    static constexpr long long MaxFileBytes = 64 * 1024;
};
