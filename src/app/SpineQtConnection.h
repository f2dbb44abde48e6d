#pragma once

#include "SpineHost.h"

#include <optional>
#include <string>

class VantorCore;
struct SpineAtlasPage;

// The window's core, for the host functions below, which the skeleton layer calls with no
// object to carry it. Set by the main window while it lives; null otherwise.
extern VantorCore* corePointer;

// A page image is about to be drawn from: its image set (the page's name with "_Diffuse")
// is loaded and selected, and the page image itself goes into the diffuse slot.
void _spAtlasPage_createTexture(SpineAtlasPage& page, const std::string& path);
// Textures come from the image set, which outlives the atlas: nothing to release.
void _spAtlasPage_disposeTexture(SpineAtlasPage& page);
// The whole file as raw bytes; none when it cannot be opened or is too large.
std::optional<std::string> _spUtil_readFile(const std::string& path);

// The file the page image's set is loaded from: folder/name_Diffuse.ext for folder/name.ext.
std::string SpineCompanionName(const std::string& pagePath);
// The three functions above as the layer's hooks.
SpineHost SpineQtHost();
