#pragma once

#include "ImageType.h"

#include <string>
#include <vector>

// The fixed file-name suffix of every image type, in ImageType order.
class SuffixSet
{
public:
    SuffixSet();
    std::string GetSuffix(ImageType type) const;

private:
    std::vector<std::string> suffixes;
};
