#pragma once

#include "LightList.h"

#include <string>
#include <vector>

// The lights as the lighting file holds them after its first 24 lines (which keep light
// 1's colour, intensity, type and attenuation where files have always had them): pairs of
// a label "Light <n> <field>:" and a value line. Builds that know only the 24 lines stop
// reading before these.
namespace LightEntries
{
// Light 1's further fields when any differs from a new light's, then every field of
// each later light.
std::string ToText(const LightList& lights);
// Reads label and value pairs from `lines`, the first numbered `firstLineNumber`. An
// entry that cannot be taken is refused on its own, with a line in `problems`, and the
// field keeps its value. Light n comes into being with its first entry, after light n-1.
void Read(const std::vector<std::string>& lines, int firstLineNumber, LightList& lights,
          std::vector<std::string>& problems);
} // namespace LightEntries
