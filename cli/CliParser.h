#pragma once

#include "CliOptions.h"

#include <string>
#include <vector>

// Turns the arguments (without the program name) into options, or explains in one
// line what is wrong with them. Flags may come in any order.
class CliParser
{
public:
    static bool Parse(const std::vector<std::string>& args, CliOptions& options,
                      std::string& error);
    static std::string Usage();
    // The whole text as one finite number; false leaves nothing half-read to trust.
    static bool ParseFloat(const std::string& text, float& value);
    static bool ParseInt(const std::string& text, int& value);

    // RRGGBB in hexadecimal, with or without a leading '#'.
    static bool ParseColour(const std::string& text, int& rgb);
};
