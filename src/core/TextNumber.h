#pragma once

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

// The whole text as a finite float, or false: what command lines and text files take.
inline bool ParseFiniteFloat(const std::string& text, float& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}
