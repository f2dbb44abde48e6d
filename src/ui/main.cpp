#include "HeapPolicy.h"
#include "VantorMainWindow.h"
#include "WorkerPolicy.h"

#include <QApplication>

int main(int argc, char** argv)
{
    WorkerPolicy::SleepWhenIdle();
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
