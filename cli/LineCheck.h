#pragma once

#include "CliOptions.h"
#include "ExportPreset.h"

#include <string>

// Mistakes a command line is refused for before anything runs.
namespace LineCheck
{
// A render or the dependency file named as a member some set of the line reads, or as a
// map it writes: the line would destroy its own input or output. Names the first such
// clash in `error`.
bool OutputsAreFree(const CliOptions& options, const ExportPreset& preset, std::string& error);
// With -depfile, a name the file would have to hold that Make and Ninja cannot both read
// back; the maps would be written and then the file could not be.
bool DependencyNamesWritable(const CliOptions& options, const ExportPreset& preset,
                             std::string& error);
// With -outDir, two sets of one base name from different folders: their maps would
// overwrite each other there.
bool SetsApartInOutputFolder(const CliOptions& options, std::string& error);
} // namespace LineCheck
