#pragma once

#include <sstream>
#include <string>

// Floats as a standard stream writes them (six significant digits), so the batch tool
// reads back the values shown.
inline std::string CliNumber(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}
