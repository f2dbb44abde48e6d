/*
 * Runs the window program from start to exit status. Help, version and the display check come
 * first because they must work where no application object can be made. Process-wide settings
 * follow, then the application, the file list and the window. The status is 1 when there is no
 * display or the workers cannot be set up, 2 for a bad option, and otherwise what the event loop
 * returns.
 */
#include "AppIdentity.h"
#include "HeapPolicy.h"
#include "VantorApplication.h"
#include "VantorMainWindow.h"
#include "VantorVersion.h"
#include "WindowCommandLine.h"
#include "WorkerPolicy.h"

#include <QApplication>

#include <csignal>
#include <iostream>

int main(int argc, char** argv)
{
    // Answered before the application object, which needs a display.
    switch (WindowCommandLine::Answer(argc, argv))
    {
    case WindowCommandLine::Early::Help:
        std::cout << WindowCommandLine::Usage();
        return 0;
    case WindowCommandLine::Early::Version:
        std::cout << "Vantor " VANTOR_VERSION << std::endl;
        return 0;
    case WindowCommandLine::Early::Run:
        break;
    }
    if (WindowCommandLine::NoDisplay(argc, argv))
    {
        std::cerr << "Vantor: no display to open the window on (neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set); VantorCLI makes maps and renders without one"
                  << std::endl;
        return 1;
    }
    // A save past the file-size limit then fails and is reported instead of killing the
    // window with the session's maps.
    std::signal(SIGXFSZ, SIG_IGN);
    if (std::string error; !WorkerPolicy::SleepWhenIdle(0, &error))
    {
        std::cerr << "Vantor cannot start: " << error << "." << std::endl;
        return 1;
    }
    HeapPolicy::KeepWorkingMemory();
    VantorApplication app(argc, argv);
    AppIdentity::Apply();
    QStringList files;
    std::string error;
    // Qt has removed its options by now: "-platform offscreen a.png" leaves just a.png.
    if (!WindowCommandLine::Files(QApplication::arguments(), files, error))
    {
        std::cerr << "Vantor: " << error << std::endl;
        return 2;
    }
    int status = 0;
    {
        // The inner block destroys the window while the application object still exists, which Qt
        // widgets need.
        VantorMainWindow window(nullptr, files);
        window.show();
        status = QApplication::exec();
    }
    return status;
}
