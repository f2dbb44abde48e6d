#pragma once

#include "SpineHost.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SpineAtlasPage
{
    std::string name; // the image file name as the atlas writes it
    std::string path; // the image, inside the atlas file's folder
    int width = 0;    // declared size; the texture hook may fill it in when left out
    int height = 0;
    std::string format = "RGBA8888";
    std::string minFilter = "Nearest";
    std::string magFilter = "Nearest";
    std::string repeat = "none";
    bool premultipliedAlpha = false;
    void* rendererObject = nullptr; // left to the host
};

struct SpineAtlasRegion
{
    std::string name;
    int page = 0; // index into the atlas's pages
    int x = 0, y = 0;
    int width = 0, height = 0; // the packed image, before rotation
    int originalWidth = 0, originalHeight = 0;
    int offsetX = 0, offsetY = 0; // of the packed image in the original, from bottom left
    int degrees = 0;              // 0, 90, 180 or 270, counter-clockwise in the page
    int index = -1;

    // Page coordinates (0..1, v down) of a point of the packed image given in its own
    // unrotated coordinates s, t (0..1, t down).
    void PageUV(float s, float t, int pageWidth, int pageHeight, float& u, float& v) const;
};

// A texture atlas in its text form, old (xy/size/orig/offset) or new (bounds/offsets).
class SpineAtlas
{
public:
    ~SpineAtlas();
    SpineAtlas(const SpineAtlas&) = delete;
    SpineAtlas& operator=(const SpineAtlas&) = delete;

    // Reads the atlas at path and, when createTextures, calls the texture hook for each
    // page in order. Fails with a reason for a file that cannot be read or parsed.
    static std::unique_ptr<SpineAtlas> FromFile(const std::string& path, const SpineHost& host,
                                                std::string& error, bool createTextures = true);
    // dir: the folder page images are looked for in (empty: the working folder). A page
    // whose name leads out of it fails the read.
    static std::unique_ptr<SpineAtlas> FromText(const std::string& text, const std::string& dir,
                                                const SpineHost& host, std::string& error,
                                                bool createTextures = true);
    // Calls the texture hook for every page not yet given one.
    void CreateTextures();

    const std::vector<SpineAtlasPage>& Pages() const { return pages; }
    const std::vector<SpineAtlasRegion>& Regions() const { return regions; }
    const SpineAtlasRegion* FindRegion(const std::string& name) const;

    static constexpr size_t maxEntries = 1000000;

private:
    explicit SpineAtlas(const SpineHost& host) : host(host) {}

    SpineHost host;
    std::vector<SpineAtlasPage> pages;
    std::vector<SpineAtlasRegion> regions;
    std::vector<bool> textured;
    std::unordered_map<std::string, size_t> regionByName; // first region of each name
};
