/*
 * Connects the skeleton layer's host hooks to the core reached through corePointer: creating a
 * page makes the core load the matching image set, disposing of one does nothing, and file reads
 * go to SpineHost.
 */
#include "SpineQtConnection.h"

#include "SpineAtlas.h"
#include "VantorCore.h"

#include <iostream>

VantorCore* corePointer = nullptr;

std::string SpineCompanionName(const std::string& pagePath)
{
    const std::size_t slash = pagePath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : pagePath.substr(0, slash);
    const std::string file = slash == std::string::npos ? pagePath : pagePath.substr(slash + 1);
    // A leading dot starts a hidden file's name, not its extension.
    const std::size_t dot = file.rfind('.');
    // A dot at position 0 does not count, so a/.page becomes a/.page_Diffuse, while a/hero.png
    // becomes a/hero_Diffuse.png and a bare hero.png becomes ./hero_Diffuse.png.
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? file.substr(0, dot) : file;
    const std::string extension = hasExtension ? file.substr(dot) : "";
    return folder + "/" + stem + "_Diffuse" + extension;
}

void _spAtlasPage_createTexture(SpineAtlasPage& page, const std::string& path)
{
    std::cout << "Trying to load image from " << path << " as part of Spine stuff." << std::endl;
    page.rendererObject = nullptr;
    if (!corePointer)
        return;
    // The set must load first: loading it replaces the processors, so a diffuse image put in
    // earlier would be lost.
    if (corePointer->LoadMultipleImageSets({SpineCompanionName(path)}))
        corePointer->LoadImageOfType(path, ImageType::Diffuse);
}

void _spAtlasPage_disposeTexture(SpineAtlasPage&) {}

std::optional<std::string> _spUtil_readFile(const std::string& path)
{
    return SpineHost::ReadWholeFile(path);
}

SpineHost SpineQtHost()
{
    SpineHost host;
    host.createTexture = _spAtlasPage_createTexture;
    host.disposeTexture = _spAtlasPage_disposeTexture;
    host.readFile = _spUtil_readFile;
    return host;
}
