#pragma once

// The names the window goes by outside the program: the desktop entry it belongs to
// (Wayland's app id), the X class docks match against the entry's StartupWMClass, and
// the folder QSettings keeps the window's memory in.
namespace AppIdentity
{
constexpr const char* DesktopFileName = "org.vantor.Vantor";
constexpr const char* Name = "Vantor";

// Call once the application object exists, before the first window.
void Apply();
} // namespace AppIdentity
