#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// What the user answers to the questions the window asks; tests swap in scripted answers.
enum class UnsavedChoice
{
    SaveAll,
    Discard,
    Cancel
};

struct WindowPrompts
{
    std::function<void(const QString& text, const QString& title)> message;
    std::function<bool(const QString& text, const QString& title)> yesNo;
    // (parent, caption, start folder, filter); empty when cancelled
    std::function<QStringList(QWidget*, const QString&, const QString&, const QString&)> openFiles;
    std::function<QString(QWidget*, const QString&, const QString&)> openFile;
    // (parent, caption, proposed name, filter); null when cancelled
    std::function<QString(QWidget*, const QString&, const QString&, const QString&)> saveFile;
    // the chosen action, or null when the menu was dismissed
    std::function<QAction*(QMenu*, const QPoint&)> chooseAction;
    std::function<UnsavedChoice(const QString& text)> unsaved;
    // (initial colour, parent); an invalid colour when cancelled
    std::function<QColor(const QColor&, QWidget*)> chooseColour;

    static WindowPrompts Interactive();
};
