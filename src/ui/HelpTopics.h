#pragma once

#include <string>
#include <vector>

// A "?" button of the main window and the manual section it opens.
struct HelpTopic
{
    const char* button;
    const char* anchor;
};

// The "?" buttons in form order; every anchor exists in the manual.
const std::vector<HelpTopic>& HelpTopics();
// The anchor of a "?" button's object name, or empty for any other name.
std::string HelpAnchorOfButton(const std::string& buttonName);
// "<resource folder>HTMLHelp/VantorManual.html"
std::string ManualPath(const std::string& resourcePath);
