#pragma once

#include "ExportPreset.h"

#include <optional>
#include <string>
#include <vector>

// The export presets on offer: "Vantor" (built in, unless a file of that name replaces
// it), the ones shipped in the resource folder's "presets" and the user's own in
// "<config folder>/Vantor/presets" (~/.config/Vantor/presets), each a "*.txt" file. A user
// preset replaces a shipped one of the same name; a file that cannot be read is left out
// and named among the problems.
class PresetLibrary
{
public:
    // Shipped first, then the user's.
    static std::vector<std::string> Folders(const std::string& resourcePath);
    static std::string UserFolder();

    explicit PresetLibrary(const std::vector<std::string>& folders);

    // "Vantor" first, then by name.
    const std::vector<ExportPreset>& Presets() const { return presets; }
    // "<file>: line <n>: <reason>" for each file left out.
    const std::vector<std::string>& Problems() const { return problems; }
    // By name or by file name without ".txt", either case; null when there is none.
    const ExportPreset* Find(const std::string& name) const;
    // Find, or a preset file named by its path (anything holding "/" or ending in ".txt");
    // nothing, with the reason, when neither works.
    std::optional<ExportPreset> Lookup(const std::string& nameOrPath, std::string& error) const;

private:
    std::vector<ExportPreset> presets;
    std::vector<std::string> problems;
};
