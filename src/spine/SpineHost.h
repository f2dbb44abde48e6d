#pragma once

#include <functional>
#include <optional>
#include <string>

struct SpineAtlasPage;

// What the layer asks of the program around it: a page image to be made ready when an
// atlas is read, released when the atlas goes, and the bytes of a file. Any hook left
// empty does nothing (texture hooks) or falls back to plain file reading.
struct SpineHost
{
    std::function<void(SpineAtlasPage& page, const std::string& path)> createTexture;
    std::function<void(SpineAtlasPage& page)> disposeTexture;
    // Nothing, with the reason in `error`, when the file cannot be read.
    std::function<std::optional<std::string>(const std::string& path, std::string& error)>
        readFile;

    std::optional<std::string> ReadFile(const std::string& path, std::string& error) const;

    // Larger files are refused rather than read: no real rig comes near it.
    static constexpr long long maxFileBytes = 256ll * 1024 * 1024;
    // Only a regular file, and no more than maxFileBytes of it.
    static std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error);
};
