#pragma once

#include <string>

// Number and switch text of the lighting file.
namespace SettingsText
{
// General notation with six significant digits; never "nan" or "inf".
std::string FormatNumber(float value);
// Lenient, as the file has always been read: a number at the start of the line,
// whatever follows. False (and `value` untouched) for no finite number.
bool ReadLeadingFloat(const std::string& line, float& value);
bool ReadLeadingFlag(const std::string& line, bool& value);
// Strict: the whole line (white space aside) is one finite number, or one integer.
bool ParseFloat(const std::string& text, float& value);
bool ParseInteger(const std::string& text, long& value);
std::string Trimmed(const std::string& text);
} // namespace SettingsText
