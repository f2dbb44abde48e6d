#pragma once

#include "CliOptions.h"
#include "ImageProcessor.h"

#include <functional>
#include <optional>

class CliSource;

// What a batch line reads of each member of a set. A line that renders reads everything
// whole. Otherwise a member is read only when a map the line writes is made from it, and
// then only the channel used (the red of a lighting profile, the alpha of a diffuse map
// that only masks); maps the line makes anew are not read first, and every other member
// is only checked, so that a broken file is still reported.
//   present(type): the member's file is there (before it is read).
//   named: the member the line names, which is at least checked whatever it is.
ImageProcessor::MemberReadings LineReadings(const CliOptions& options,
                                            const std::function<bool(ImageType)>& present,
                                            std::optional<ImageType> named);
// The same for the set `source` starts, from the members there are now.
ImageProcessor::MemberReadings LineReadings(const CliOptions& options, const CliSource& source);
