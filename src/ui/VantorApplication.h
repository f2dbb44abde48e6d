#pragma once

#include <QApplication>

#include <functional>

// The application object. A command run from an event that cannot get memory is refused
// here, if nothing nearer did: told by the handler the window installs, rather than
// ending the process with the session's unsaved maps.
class VantorApplication : public QApplication
{
public:
    VantorApplication(int& argc, char** argv);

    // Says that the command was not done; null: a line on standard error.
    static void SetOutOfMemoryHandler(std::function<void()> handler);

    bool notify(QObject* receiver, QEvent* event) override;
};
