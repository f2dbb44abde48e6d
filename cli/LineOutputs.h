#pragma once

#include "CliOptions.h"
#include "ExportPreset.h"

#include <string>
#include <vector>

// The files a batch line writes for the set one -source starts, known from the names of
// the members there are now, before anything is read: the maps of its save flags under
// the preset's names, the preset's packed maps and Godot resource, and the renders. A run
// that succeeds writes exactly these, in this order (its dependency file's), so a build
// system can name a step's outputs before the step ever runs.
namespace LineOutputs
{
std::vector<std::string> OfSet(const CliOptions& options, const ExportPreset& preset,
                               const std::string& source);
// The same without the renders.
std::vector<std::string> MapsOfSet(const CliOptions& options, const ExportPreset& preset,
                                   const std::string& source);
} // namespace LineOutputs
