#include "VantorMainWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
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
