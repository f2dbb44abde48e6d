#pragma once

#include <iosfwd>
#include <string>

// The batch tool's rig check: reads a skeleton and the atlas beside it, with no display
// and no image sets, and describes them as one JSON object.
class SpineInfo
{
public:
    // Writes the object to out and returns 0, or the reason to err and returns 1.
    static int Print(const std::string& jsonPath, std::ostream& out, std::ostream& err);
    // The object's text, or empty with error set.
    static std::string Describe(const std::string& jsonPath, std::string& error);
};
