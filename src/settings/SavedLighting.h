#pragma once

#include <string>

class LightSettings;

// Where "Save lighting" keeps the lighting: the user's config folder, which an
// ordinary user may write wherever the program is installed. The copy in the resource
// folder is the installed default, read when the user has saved none, never written.
namespace SavedLighting
{
constexpr const char* FileName = "DefaultLightSettings.txt";

// <the user's config folder>/Vantor/DefaultLightSettings.txt (~/.config/Vantor/...).
std::string UserPath();
// The installed default in `resourceFolder` (which ends in a separator).
std::string InstalledPath(const std::string& resourceFolder);
// The user's file when there is one, else the installed one.
std::string ReadPath(const std::string& userPath, const std::string& installedPath);
// Writes `settings` to `path`, making its folder first; false with the reason.
bool Save(const LightSettings& settings, const std::string& path, std::string& error);
} // namespace SavedLighting
