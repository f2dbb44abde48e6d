#pragma once

class ImagesTab;
class MapCommands;
class QMainWindow;
class QTabWidget;

// What the window keeps between runs in the user's settings: its size and place, the
// tab shown, the folder the last set came from and the export preset chosen.
class WindowMemory
{
public:
    WindowMemory(QMainWindow* window, QTabWidget* tabs, MapCommands* commands, ImagesTab* images);

    // Before the window is shown.
    void Restore() const;
    // When the window closes.
    void Remember() const;

private:
    // A first start: the window fits the screen's free area.
    void FitToScreen() const;

    QMainWindow* window;
    QTabWidget* tabs;
    MapCommands* commands;
    ImagesTab* images;
};
