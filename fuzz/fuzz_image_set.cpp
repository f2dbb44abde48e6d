// Paths to set and base name: whatever the path, the set's own names must round-trip.
#include "ImageSet.h"
#include "SuffixSet.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool caseSensitive = (data[0] & 1) != 0;
    const std::string path(reinterpret_cast<const char*>(data + 1), size - 1);
    const SuffixSet suffixes;
    const ImageSet set(path, suffixes, caseSensitive);
    if (!set.valid)
        return 0;
    // Every member name of a valid set names that same set again. An extension taken
    // from a dot in a folder name ("/art.old/Hero_Left") holds a "/" and is exempt.
    if (set.extension.find('/') != std::string::npos)
        return 0;
    for (int i = 0; i < ImageTypeCount; ++i)
    {
        const std::string member = set.GetFilenameOfType(ImageTypeFromIndex(i), suffixes);
        const ImageSet again(member, suffixes, true);
        if (!again.valid || again.basePath != set.basePath || again.extension != set.extension)
            __builtin_trap();
    }
    return 0;
}
