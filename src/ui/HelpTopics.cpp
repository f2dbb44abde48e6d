/*
 * Ties each help button's object name to an anchor in the manual through one fixed table, searched
 * in order.
 */
#include "HelpTopics.h"

const std::vector<HelpTopic>& HelpTopics()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<HelpTopic> topics = {
        {"imagesTabHelpButton", "imagesTab"},
        {"normalMapGenHelpButton", "normalMapParams"},
        {"depthMapGenHelpButton", "depthMapParams"},
        {"aoMapGenHelpButton", "aoMapParams"},
        {"pictureHelpButton", "fromPicture"},
        {"lightSetttingsHelpButton", "lightingParameters"},
        {"shaderSettingsHelpButton", "shaderParameters"},
        {"geometrySettingsHelpButton", "geometryParameters"},
        {"paletteTabHelpButton", "paletteTab"},
        {"spineTabHelpButton", "spineTab"},
        {"depthEditHelpButton", "depthEditingTab"},
        {"anisotropyHelpButton", "anisotropyTab"},
        {"lightingPreviewHelpButton", "previewWindow"},
    };
    return topics;
}

std::string HelpAnchorOfButton(const std::string& buttonName)
{
    for (const HelpTopic& topic : HelpTopics())
        if (buttonName == topic.button)
            return topic.anchor;
    return std::string();
}

std::string ManualPath(const std::string& resourcePath)
{
    // No separator is added after the folder, so it must end in one: "res/" gives
    // "res/HTMLHelp/VantorManual.html".
    return resourcePath + "HTMLHelp" + "/" + "VantorManual.html";
}
