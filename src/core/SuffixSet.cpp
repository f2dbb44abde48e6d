/*
 * Looks up an image type's file-name suffix in a table built once per object.
 */
#include "SuffixSet.h"

SuffixSet::SuffixSet()
    : suffixes{"_Top",      "_Bottom",      "_Left",          "_Right", "_Front",   "_Diffuse",
               "_Specular", "_Emissive",    "_Silhouette",    "_Flow",  "_Palette", "_Normal",
               "_Depth",    "_NormalDepth", "_NormalOpacity", "_AO",    "_Aniso",   "_Index"}
{
}

std::string SuffixSet::GetSuffix(ImageType type) const
{
    // The index is unchecked, so the table needs an entry for each type passed in.
    return suffixes[static_cast<std::size_t>(ToIndex(type))];
}
