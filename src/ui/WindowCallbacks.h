#pragma once

#include <QString>

#include <string>

class VantorCore;

// The window's core, for the Spine runtime's host functions, which are called with no
// object to carry it.
extern VantorCore* corePointer;

void ShowMessageBox(const std::string& text, const std::string& title);
bool MessageBoxYesNo(const QString& text, const QString& title);
