#pragma once

#include <string>
#include <vector>

// Paths are UTF-8 with "/" as the separator.

std::string GetFilenameWithoutExtension(const std::string& path);
std::string GetFileExtension(const std::string& path);
std::string GetDirectoryWithoutFilename(const std::string& path);
bool EndsWith(const std::string& text, const std::string& ending, bool caseSensitive);
// "a,,b" gives three fields; a trailing separator adds no empty field.
std::vector<std::string> TokeniseByChar(const std::string& text, char separator);
// The resource folder of a binary in `exeDir`: "<exeDir>/../Resources/" in the build
// tree, else "<exeDir>/../share/vantor/" of an installed tree, so either can be moved.
std::string ResourceFolderBeside(const std::string& exeDir);
