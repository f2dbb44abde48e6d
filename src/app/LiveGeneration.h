#pragma once

#include "ImageType.h"

class VantorCore;

// How a map is made again while the window follows a generation parameter live.
enum class LiveQuality
{
    // While a slider is held: a quick likeness where a map has one (depth starts from its
    // last result, occlusion takes fewer probes); every other map is made as always.
    Draft,
    // As its generate command makes it.
    Exact,
};

// Makes `map` of the current set again, as its generate command does, or as its draft;
// false when nothing was made (refused). From a set's first draft on, its depth maps keep
// what the next drag's drafts start from (see ImageProcessor::SetDepthDrafts).
bool GenerateMap(VantorCore& core, ImageType map, LiveQuality quality = LiveQuality::Exact);
// Whether a draft of `map` differs from the map its generate command makes.
bool HasDraft(ImageType map);
