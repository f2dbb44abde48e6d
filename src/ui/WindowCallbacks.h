/*
 * Declares two blocking message boxes, a notice and a yes-or-no question.
 */
#pragma once

#include "SpineQtConnection.h" // corePointer

#include <QString>

#include <string>

void ShowMessageBox(const std::string& text, const std::string& title);
bool MessageBoxYesNo(const QString& text, const QString& title);
