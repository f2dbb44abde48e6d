#include "HeapPolicy.h"
#include "VantorMainWindow.h"
#include "WorkerPolicy.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv)
{
    // A save past the file-size limit then fails and is reported instead of killing the
    // window with the session's maps.
    std::signal(SIGXFSZ, SIG_IGN);
    WorkerPolicy::SleepWhenIdle(argv);
    HeapPolicy::KeepWorkingMemory();
    QApplication app(argc, argv);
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
