#include "HeapPolicy.h"
#include "VantorMainWindow.h"
#include "VantorVersion.h"
#include "WorkerPolicy.h"

#include <QApplication>

#include <csignal>
#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    // Answered before the application object, which needs a display.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0)
        {
            std::cout << "Vantor " VANTOR_VERSION << std::endl;
            return 0;
        }
    // A save past the file-size limit then fails and is reported instead of killing the
    // window with the session's maps.
    std::signal(SIGXFSZ, SIG_IGN);
    WorkerPolicy::SleepWhenIdle();
    HeapPolicy::KeepWorkingMemory();
    QApplication app(argc, argv);
    // Where the window keeps its size, place, tab and last folder between runs.
    QApplication::setOrganizationName("Vantor");
    QApplication::setApplicationName("Vantor");
    QStringList files = QApplication::arguments();
    files.removeFirst();
    int status = 0;
    {
        VantorMainWindow window(nullptr, files);
        window.show();
        status = QApplication::exec();
    }
    return status;
}
