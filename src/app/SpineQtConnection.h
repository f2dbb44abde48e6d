#pragma once

#include "SpineHost.h"

#include <optional>
#include <string>
#include <vector>

class ImageProcessor;
class SpineAtlas;
class VantorCore;

// The window's core, for free functions that get no object to carry it (the preview
// boxes' callbacks). Set by the main window while it lives; null otherwise.
extern VantorCore* corePointer;

// The whole file as raw bytes; none when it cannot be opened or is too large.
std::optional<std::string> _spUtil_readFile(const std::string& path, std::string& error);
// The file reading above as the layer's hooks. Page images are not the layer's business:
// LoadSpinePageSets brings them in once the rig has read.
SpineHost SpineQtHost();

// The file the page image's set is loaded from: folder/name_Diffuse.ext for folder/name.ext.
std::string SpineCompanionName(const std::string& pagePath);

// The image sets a rig's pages are lit by, in place of the loaded sets: one per page
// (pages whose companion names agree share one), each with its page image in the diffuse
// slot. pages[i] is page i's set; problems name each page image that could not be read,
// as "<page> (<path>): <reason>". Throws std::bad_alloc as LoadMultipleImageSets does.
struct SpinePageSets
{
    std::vector<const ImageProcessor*> pages;
    std::vector<std::string> problems;
};
SpinePageSets LoadSpinePageSets(VantorCore& core, const SpineAtlas& atlas);
