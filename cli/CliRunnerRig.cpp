// The batch tool's renders of a Spine rig, as the window's "Native res" renders it.
#include "CliRunner.h"

#include "ImageSet.h"
#include "LightingPreview.h"
#include "OffscreenGL.h"
#include "RenderOptionParser.h"
#include "SetRenderer.h"
#include "SpineAtlas.h"
#include "SpineData.h"
#include "VantorCore.h"

#include <QFileInfo>

#include <algorithm>

namespace
{
// Joins names with a comma, so "a" and "b" give "a, b"; an empty list gives "none", which keeps
// the messages built from it readable.
std::string Listed(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
    return list.empty() ? "none" : list;
}

// The same file, when both are there.
bool SameFile(const std::string& a, const std::string& b)
{
    // canonicalFilePath is empty for a file that does not exist, so without the isEmpty test two
    // missing files would count as the same one.
    const QString first = QFileInfo(QString::fromStdString(a)).canonicalFilePath();
    return !first.isEmpty() && first == QFileInfo(QString::fromStdString(b)).canonicalFilePath();
}
} // namespace

// Returns 2 when the line asks for a skin or animation the rig lacks or names an input as a
// render, 1 when preparing, loading or rendering fails or the core raised a message, and 0
// otherwise.
int CliRunner::RenderRig(const CliOptions& options)
{
    const std::string& rig = options.spineRig;
    // Declared before core, so it is destroyed after it and still exists while core is torn down.
    OffscreenGL gl;
    if (!PrepareRendering(gl, options.render))
        return 1;
    VantorCore core(resourcePath);
    core.log.console = console;
    core.SetDepthEditorsWanted(false);
    bool refused = false;
    // A message does not stop the run by itself. It is remembered in refused, so a run that still
    // writes its renders ends with 1 instead of 0.
    core.messageBox = [this, &rig, &refused](const std::string& message, const std::string&)
    {
        Tell(rig, message);
        refused = true;
    };
    if (!core.LoadSpineFile(rig) || !core.GetSpineData())
        return 1;
    SpineData& skeleton = *core.GetSpineData();
    if (!options.spineSkin.empty())
    {
        const std::vector<std::string> skins = skeleton.GetSkinNames();
        if (std::find(skins.begin(), skins.end(), options.spineSkin) == skins.end())
        {
            Tell(rig, "no skin \"" + options.spineSkin + "\" (skins: " + Listed(skins) +
                          "); nothing was rendered");
            return 2;
        }
        core.SwitchToSpineSkin(options.spineSkin);
    }
    // Called for an empty animation name too; a false result is reported as an unknown animation.
    if (!skeleton.HoldPose(options.spineAnimation))
    {
        Tell(rig, "no animation \"" + options.spineAnimation + "\" (animations: " +
                      Listed(skeleton.GetAnimationNames()) + "); nothing was rendered");
        return 2;
    }

    // What the rig is made from, which no render may replace.
    const std::string base = rig.size() > 5 && rig.compare(rig.size() - 5, 5, ".json") == 0
                                 ? rig.substr(0, rig.size() - 5)
                                 : rig;
    std::vector<std::string> read = {rig, SpineData::AtlasPathFor(rig)};
    for (const SpineAtlasPage& page : skeleton.Atlas()->Pages())
        read.push_back(page.path);
    // Names are added whether or not a file is there, since SameFile turns down the missing ones.
    for (int set = 0; set < core.GetImageSetCount(); ++set)
        for (int i = 0; i < ImageTypeCount; ++i)
            read.push_back(core.GetSetFilenameByType(set, ImageTypeFromIndex(i)));
    // Patterns are expanded with base, the same one Render gets below, so the paths compared are
    // the ones to be written. For "hero.json" base is "hero"; the ending is matched by case, so
    // "hero.JSON" stays whole.
    for (const std::string& pattern : {options.render.stillPath, options.render.gifPath})
        for (const std::string& input : read)
            if (!pattern.empty() && SameFile(RenderOptionParser::PathFor(pattern, base), input))
            {
                errors << "VantorCLI: " << pattern << " names " << input
                       << ", which this line reads; nothing was rendered" << std::endl;
                return 2;
            }

    // Each page's maps as a set's are for its renders: its own files, else made from its
    // profiles or its picture.
    const SetRenderer renderer(core, options.render, resourcePath);
    // PrepareMaps takes no set number, so the set it is to work on is selected first.
    for (int set = 0; set < core.GetImageSetCount(); ++set)
    {
        core.SelectImageSet(set);
        renderer.PrepareMaps(false, [&](const std::string& stage) { Progress(rig, stage); });
    }
    // The loop leaves the last set selected, so the first is chosen again before the lighting is
    // set up and the renders are made.
    core.SelectImageSet(0);
    core.GetLightingPreviewPointer()->InitialiseContext();
    renderer.ApplyLighting();
    const bool written = renderer.Render(
        base, [&](const std::string& path) { Progress(rig, "wrote " + path); },
        [&](const std::string& problem) { Tell(rig, problem); });
    return written && !refused ? 0 : 1;
}
