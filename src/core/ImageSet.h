#pragma once

#include "ImageType.h"
#include "SuffixSet.h"

#include <string>

// Files sharing a directory, base name and extension, differing only by suffix.
class ImageSet
{
public:
    std::string basePath;
    std::string extension;
    bool valid = false;

    ImageSet() = default;
    ImageSet(const std::string& basePath, const std::string& extension)
        : basePath(basePath), extension(extension), valid(true)
    {
    }
    // Identifies the set from the path of any one member.
    ImageSet(const std::string& path, const SuffixSet& suffixes, bool caseSensitive);

    std::string GetFilenameOfType(ImageType type, const SuffixSet& suffixes) const;
    // extension is given without its dot
    std::string GetCustomSuffix(const std::string& suffix, const std::string& extension) const;
};
