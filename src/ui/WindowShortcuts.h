#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <map>

class QAction;
class QMainWindow;
class QPushButton;
class MapCommands;
namespace Ui
{
class VantorMainWindow;
}

// The keys of the commands an artist repeats. Each is an action of the whole window
// that runs what its button runs, and the button's tooltip names the key.
class WindowShortcuts : public QObject
{
    Q_OBJECT
public:
    enum class Command
    {
        Open,
        Save,
        Quit,
        Help,
        GenerateNormals,
        GenerateDepth,
        GenerateAO
    };

    // Once the form, the commands and the "?" buttons' handlers exist.
    WindowShortcuts(QMainWindow* window, Ui::VantorMainWindow* ui, MapCommands* commands);

    QAction* Action(Command command) const { return actions.at(command); }

private:
    QAction* Add(Command command, const QList<QKeySequence>& keys, void (WindowShortcuts::*run)());
    void NameKeyInTooltip(QPushButton* button, const QAction* action) const;
    // The first "?" of the tab shown: the section the manual opens at for the help key.
    QPushButton* HelpButtonOfPage(QWidget* page) const;

    void Open();
    void Save();
    void Quit();
    void Help();
    void GenerateNormals();
    void GenerateDepth();
    void GenerateAO();

    QMainWindow* window;
    Ui::VantorMainWindow* ui;
    MapCommands* commands;
    std::map<Command, QAction*> actions;
};
