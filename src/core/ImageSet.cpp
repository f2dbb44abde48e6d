/*
 * Splits one member's path into directory, base name and extension, then builds sibling paths by
 * joining other suffixes to the stored base.
 */
#include "ImageSet.h"

#include "PathFunctions.h"

ImageSet::ImageSet(const std::string& path, const SuffixSet& suffixes, bool caseSensitive)
{
    const std::string name = GetFilenameWithoutExtension(path);
    const std::string directory = GetDirectoryWithoutFilename(path);
    extension = GetFileExtension(path);

    // First match in enum order wins (so "_Depth" claims Hero_Normal_Depth).
    std::string baseName;
    for (int i = 0; i < ImageTypeCount; ++i)
    {
        const std::string suffix = suffixes.GetSuffix(ImageTypeFromIndex(i));
        if (EndsWith(name, suffix, caseSensitive))
        {
            // With suffix _Depth, Hero_Depth keeps 10 - 6 = 4 characters: Hero.
            baseName = name.substr(0, name.size() - suffix.size());
            break;
        }
    }
    // A name that is nothing but its suffix also ends up invalid, since no base remains.
    valid = !baseName.empty();
    basePath = valid ? directory + "/" + baseName : std::string();
}

std::string ImageSet::GetFilenameOfType(ImageType type, const SuffixSet& suffixes) const
{
    return basePath + suffixes.GetSuffix(type) + extension;
}

std::string ImageSet::GetCustomSuffix(const std::string& suffix, const std::string& ext) const
{
    return basePath + suffix + "." + ext;
}
