/*
 * Gives the Spine layer its file reading and turns a rig's atlas pages into image sets that can
 * light it. Each page path becomes a companion name, the core loads those names in place of its
 * current sets, and each page is then matched to its processor by base path. The page's own image
 * goes into the diffuse slot last, over whatever the load put there.
 */
#include "SpineQtConnection.h"

#include "Image.h"
#include "ImageSet.h"
#include "SpineAtlas.h"
#include "VantorCore.h"

VantorCore* corePointer = nullptr;

std::string SpineCompanionName(const std::string& pagePath)
{
    const std::size_t slash = pagePath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : pagePath.substr(0, slash);
    const std::string file = slash == std::string::npos ? pagePath : pagePath.substr(slash + 1);
    // A leading dot starts a hidden file's name, not its extension.
    const std::size_t dot = file.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? file.substr(0, dot) : file;
    const std::string extension = hasExtension ? file.substr(dot) : "";
    return folder + "/" + stem + "_Diffuse" + extension;
}

std::optional<std::string> _spUtil_readFile(const std::string& path, std::string& error)
{
    return SpineHost::ReadWholeFile(path, error);
}

SpineHost SpineQtHost()
{
    SpineHost host;
    host.readFile = _spUtil_readFile;
    return host;
}

SpinePageSets LoadSpinePageSets(VantorCore& core, const SpineAtlas& atlas)
{
    SpinePageSets result;
    std::vector<std::string> companions;
    for (const SpineAtlasPage& page : atlas.Pages())
        companions.push_back(SpineCompanionName(page.path));
    // Nothing was loaded, so pages stays empty too.
    if (!core.LoadMultipleImageSets(companions))
        return result;
    for (size_t i = 0; i < atlas.Pages().size(); ++i)
    {
        const SpineAtlasPage& page = atlas.Pages()[i];
        // Parsed just as the core parsed it while loading, so the two base paths compare equal.
        const std::string basePath = ImageSet(companions[i], SuffixSet(), false).basePath;
        ImageProcessor* maps = nullptr;
        for (int set = 0; set < core.GetImageSetCount() && !maps; ++set)
            if (core.GetImageSet(set)->basePath == basePath)
                maps = core.GetProcessor(set);
        // A page without a set still gets its null entry; otherwise later pages would move to the
        // wrong index.
        result.pages.push_back(maps);
        if (!maps)
            continue;
        auto image = std::make_unique<Image>(page.path);
        if (image->IsEmpty())
        {
            result.problems.push_back(page.name + " (" + page.path + "): " + image->LoadError());
            continue;
        }
        maps->StoreImage(ImageType::Diffuse, std::move(image));
        // The stored image may differ in size from what was loaded.
        maps->ComputeBestDimensions();
    }
    return result;
}
