/*
 * Turns the text of a texture atlas into pages and regions, and maps points of a packed region to
 * page coordinates. FromFile reads the text through the host and hands it to FromText, which walks
 * the lines once: a name opens a page or a region, and the key lines after it go to
 * ApplyRegionEntry or ApplyPageEntry, whichever is open. Parsing stops at the first error,
 * returning null with the reason in error. CreateTextures runs the host's hook page by page, and
 * the flags it sets tell the destructor which pages to dispose.
 */
#include "SpineAtlas.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace
{

// The casts matter because isspace is undefined for a negative char, which a byte of a non-ASCII
// name can be. A string of nothing but whitespace comes back empty.
std::string Trim(const std::string& s)
{
    size_t begin = 0, end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1])))
        --end;
    return s.substr(begin, end - begin);
}

// Drops the '\r' that Windows line ends leave behind, and keeps blank lines, since FromText ends a
// page on them.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// An empty value gives no parts and a trailing comma adds none, but a gap inside stays: "1,,2"
// gives "1", "" and "2", so ParseInt later rejects the gap instead of the numbers shifting along.
std::vector<std::string> SplitValues(const std::string& value)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(value);
    while (std::getline(in, part, ','))
        parts.push_back(Trim(part));
    return parts;
}

// Leaves out untouched on failure. Empty text needs its own test, as strtol would read it as 0
// with nothing left over.
bool ParseInt(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Refuses overflow, trailing characters and magnitudes above 2^24 (16777216), so the value
    // fits an int and converts to float exactly in PageUV.
    if (errno != 0 || *end != '\0' || v < -(1l << 24) || v > (1l << 24))
        return false;
    out = static_cast<int>(v);
    return true;
}

// One "key: value" line of a page or region section.
struct Entry
{
    std::string key;
    std::vector<std::string> values;
};

// Splits at the first colon, so later colons stay in the values. A line with no colon, or nothing
// before it, is not an entry, and FromText then takes it as a name.
bool ParseEntry(const std::string& line, Entry& entry)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return false;
    entry.key = Trim(line.substr(0, colon));
    entry.values = SplitValues(line.substr(colon + 1));
    return !entry.key.empty();
}

// Extra values are ignored. On failure, numbers before the bad one have already been written to
// out, so callers must give up on the entry instead of using it.
bool Ints(const Entry& e, size_t count, int* out, std::string& error)
{
    if (e.values.size() < count)
    {
        error = "atlas entry '" + e.key + "' needs " + std::to_string(count) + " numbers";
        return false;
    }
    for (size_t i = 0; i < count; ++i)
        if (!ParseInt(e.values[i], out[i]))
        {
            error = "atlas entry '" + e.key + "' has a bad number '" + e.values[i] + "'";
            return false;
        }
    return true;
}

// A malformed size fails the read, while the other known keys are skipped when they hold too few
// values, leaving the page's defaults in place.
bool ApplyPageEntry(const Entry& e, SpineAtlasPage& page, std::string& error)
{
    if (e.key == "size")
    {
        int size[2];
        if (!Ints(e, 2, size, error))
            return false;
        if (size[0] < 0 || size[1] < 0)
        {
            error = "atlas page '" + page.name + "' has a negative size";
            return false;
        }
        page.width = size[0];
        page.height = size[1];
    }
    else if (e.key == "format" && !e.values.empty())
        page.format = e.values[0];
    else if (e.key == "filter" && e.values.size() >= 2)
    {
        page.minFilter = e.values[0];
        page.magFilter = e.values[1];
    }
    else if (e.key == "repeat" && !e.values.empty())
        page.repeat = e.values[0];
    else if (e.key == "pma" && !e.values.empty())
        page.premultipliedAlpha = e.values[0] == "true";
    return true; // scale and keys of later versions are read past
}

bool ParseRotate(const std::string& value, int& degrees, std::string& error)
{
    if (value == "true")
        degrees = 90;
    else if (value == "false")
        degrees = 0;
    else if (!ParseInt(value, degrees) || degrees % 90 != 0)
    {
        error = "atlas rotate value '" + value + "' is not true, false or a right angle";
        return false;
    }
    // Brings turns of either sign into 0, 90, 180 or 270, the cases PageUV switches on: -90 % 360
    // is -90, plus 360 is 270; 450 becomes 90.
    degrees = ((degrees % 360) + 360) % 360;
    return true;
}

// Handles the old and new spellings of the same fields. hasOriginal is set by the keys that give
// an original size, so finishRegion knows whether to fill it in; a lone offset does not count.
bool ApplyRegionEntry(const Entry& e, SpineAtlasRegion& r, bool& hasOriginal, std::string& error)
{
    int v[4];
    if (e.key == "xy")
    {
        if (!Ints(e, 2, v, error))
            return false;
        r.x = v[0], r.y = v[1];
    }
    else if (e.key == "size")
    {
        if (!Ints(e, 2, v, error))
            return false;
        r.width = v[0], r.height = v[1];
    }
    else if (e.key == "bounds")
    {
        if (!Ints(e, 4, v, error))
            return false;
        r.x = v[0], r.y = v[1], r.width = v[2], r.height = v[3];
    }
    else if (e.key == "orig")
    {
        if (!Ints(e, 2, v, error))
            return false;
        r.originalWidth = v[0], r.originalHeight = v[1];
        hasOriginal = true;
    }
    else if (e.key == "offset")
    {
        if (!Ints(e, 2, v, error))
            return false;
        r.offsetX = v[0], r.offsetY = v[1];
    }
    else if (e.key == "offsets")
    {
        if (!Ints(e, 4, v, error))
            return false;
        r.offsetX = v[0], r.offsetY = v[1], r.originalWidth = v[2], r.originalHeight = v[3];
        hasOriginal = true;
    }
    else if (e.key == "rotate")
    {
        if (e.values.empty())
        {
            error = "atlas entry 'rotate' needs a value";
            return false;
        }
        return ParseRotate(e.values[0], r.degrees, error);
    }
    else if (e.key == "index")
        return Ints(e, 1, &r.index, error);
    return true; // split, pad and custom values are read past
}

// The page image's path: its name taken inside dir, sub-folders allowed. A name that
// climbs out of dir (hostile, or from another machine) is refused rather than opened.
bool ResolvePagePath(const std::string& dir, const std::string& name, std::string& path,
                     std::string& error)
{
    // Resolves the name as a stack of folders: "a/../b.png" gives b.png, while "a/../../b.png"
    // finds the stack empty at the second ".." and fails. Empty parts are skipped, so a leading
    // slash still lands inside dir.
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(name);
    while (std::getline(in, part, '/'))
    {
        if (part.empty() || part == ".")
            continue;
        if (part != "..")
            parts.push_back(part);
        else if (!parts.empty())
            parts.pop_back();
        else
        {
            error = "atlas page '" + name + "' lies outside the rig's folder";
            return false;
        }
    }
    if (parts.empty())
    {
        error = "atlas page '" + name + "' names no file";
        return false;
    }
    // An empty dir gets no slash, which keeps the path relative instead of starting at the root,
    // and a dir already ending in '/' gets no second one.
    path = dir;
    for (const std::string& p : parts)
        path += (path.empty() || path.back() == '/' ? "" : "/") + p;
    return true;
}

// Called from finishRegion once the region's keys are in, because either size may come from more
// than one key. Offsets and positions may be negative.
bool CheckRegion(const SpineAtlasRegion& r, std::string& error)
{
    if (r.width < 0 || r.height < 0 || r.originalWidth < 0 || r.originalHeight < 0)
    {
        error = "atlas region '" + r.name + "' has a negative size";
        return false;
    }
    return true;
}

} // namespace

void SpineAtlasRegion::PageUV(float s, float t, int pageWidth, int pageHeight, float& u,
                              float& v) const
{
    // Where the packed image's point lands in the page, turned by the packer.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    float px = 0.0f, py = 0.0f;
    // A quarter turn swaps the sides, so the packed image covers h by w pixels of the page. With w
    // 40, h 20 and 90 degrees, the top left (s 0, t 0) lands at (0, 40) and the top right (s 1, t
    // 0) at (0, 0), both relative to x, y.
    switch (degrees)
    {
    case 90:
        px = t * h, py = (1.0f - s) * w;
        break;
    case 180:
        px = (1.0f - s) * w, py = (1.0f - t) * h;
        break;
    case 270:
        px = (1.0f - t) * h, py = s * w;
        break;
    default:
        px = s * w, py = t * h;
        break;
    }
    // A page whose size is still unknown gives 0 instead of dividing by zero; coordinates have to
    // be worked out again once the size is set.
    u = pageWidth > 0 ? (static_cast<float>(x) + px) / static_cast<float>(pageWidth) : 0.0f;
    v = pageHeight > 0 ? (static_cast<float>(y) + py) / static_cast<float>(pageHeight) : 0.0f;
}

SpineAtlas::~SpineAtlas()
{
    if (!host.disposeTexture)
        return;
    // A read that failed part way never marked its pages.
    for (size_t i = 0; i < textured.size(); ++i)
        if (textured[i])
            host.disposeTexture(pages[i]);
}

std::unique_ptr<SpineAtlas> SpineAtlas::FromFile(const std::string& path, const SpineHost& host,
                                                 std::string& error, bool createTextures)
{
    std::string reason;
    const std::optional<std::string> text = host.ReadFile(path, reason);
    if (!text)
    {
        error = "Error reading atlas file: " + path + (reason.empty() ? "" : ": " + reason);
        return nullptr;
    }
    // The folder that page images resolve against: "rigs/hero.atlas" gives "rigs", "hero.atlas"
    // gives an empty string, and "/hero.atlas" keeps "/" so that the root is not lost.
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string()
                            : slash == 0               ? std::string("/")
                                                       : path.substr(0, slash);
    return FromText(*text, dir, host, error, createTextures);
}

std::unique_ptr<SpineAtlas> SpineAtlas::FromText(const std::string& text, const std::string& dir,
                                                 const SpineHost& host, std::string& error,
                                                 bool createTextures)
{
    std::unique_ptr<SpineAtlas> atlas(new SpineAtlas(host));
    const std::vector<std::string> lines = SplitLines(text);
    SpineAtlasPage* page = nullptr;
    SpineAtlasRegion* region = nullptr;
    bool hasOriginal = false;
    // Closes the open region, if there is one. Without an original size nothing was stripped, so
    // the packed size stands in: a 40 by 20 region gets a 40 by 20 original. It must run before
    // regions grows, since region points into that vector.
    auto finishRegion = [&]()
    {
        if (!region)
            return true;
        if (!hasOriginal)
            region->originalWidth = region->width, region->originalHeight = region->height;
        const bool ok = CheckRegion(*region, error);
        region = nullptr;
        return ok;
    };
    for (const std::string& raw : lines)
    {
        const std::string line = Trim(raw);
        if (line.empty())
        {
            // A blank line ends a page: the next name starts another.
            if (!finishRegion())
                return nullptr;
            page = nullptr;
            continue;
        }
        Entry entry;
        const bool isEntry = ParseEntry(line, entry);
        if (isEntry && !page && atlas->pages.empty())
            continue; // header values of the newer format, before the first page
        // After a blank line neither page nor region is open, so even a line with a colon falls
        // through and is taken as a page name.
        if (isEntry && (page || region))
        {
            const bool ok = region ? ApplyRegionEntry(entry, *region, hasOriginal, error)
                                   : ApplyPageEntry(entry, *page, error);
            if (!ok)
                return nullptr;
            continue;
        }
        // Pages and regions share one limit, checked before either vector grows.
        if (atlas->pages.size() + atlas->regions.size() >= maxEntries)
        {
            error = "atlas has too many pages and regions";
            return nullptr;
        }
        if (!finishRegion())
            return nullptr;
        if (!page)
        {
            atlas->pages.emplace_back();
            // This pointer stays valid while regions are added, because pages grows only when page
            // is null.
            page = &atlas->pages.back();
            page->name = line;
            if (!ResolvePagePath(dir, line, page->path, error))
                return nullptr;
        }
        else
        {
            atlas->regions.emplace_back();
            region = &atlas->regions.back();
            region->name = line;
            // The region belongs to the newest page, which is the one still open.
            region->page = static_cast<int>(atlas->pages.size()) - 1;
            hasOriginal = false;
        }
    }
    if (!finishRegion())
        return nullptr;
    if (atlas->pages.empty())
    {
        error = "atlas has no pages";
        return nullptr;
    }
    // Sized only after parsing succeeds, so an atlas dropped on an earlier error has no flags and
    // its destructor disposes nothing.
    atlas->textured.assign(atlas->pages.size(), false);
    // emplace keeps the existing entry, so the first region of a repeated name wins. Regions that
    // differ only in index are reached through Regions().
    for (size_t i = 0; i < atlas->regions.size(); ++i)
        atlas->regionByName.emplace(atlas->regions[i].name, i);
    if (createTextures)
        atlas->CreateTextures();
    return atlas;
}

// Can be called again: flagged pages are skipped. The flag is set after the hook returns, and the
// hook gets the page itself, so it can fill in its size.
void SpineAtlas::CreateTextures()
{
    for (size_t i = 0; i < pages.size(); ++i)
    {
        if (textured[i])
            continue;
        if (host.createTexture)
            host.createTexture(pages[i], pages[i].path);
        textured[i] = true;
    }
}

// The pointer refers into regions, which does not change after FromText, so it lasts as long as
// the atlas. An unknown name gives null.
const SpineAtlasRegion* SpineAtlas::FindRegion(const std::string& name) const
{
    const auto found = regionByName.find(name);
    return found == regionByName.end() ? nullptr : &regions[found->second];
}
