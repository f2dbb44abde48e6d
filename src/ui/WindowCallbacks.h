#pragma once

#include "ImageType.h"

#include <QString>

#include <string>
#include <vector>

class VantorCore;
class VantorMainWindow;
namespace Ui
{
class VantorMainWindow;
}

// The window as reached from the core's callbacks.
extern VantorCore* corePointer;
extern Ui::VantorMainWindow* uiPointer;
extern VantorMainWindow* windowPointer;

void ShowMessageBox(const std::string& text, const std::string& title);
bool MessageBoxYesNo(const QString& text, const QString& title);
void UpdateAllImagePreviews();
void UpdateImagePreviewByType(ImageType type);
void UpdateImageSetSelectors(const std::vector<std::string>& names);
void UpdateSpineSelectors(const std::vector<std::string>& animations,
                          const std::vector<std::string>& skins);
