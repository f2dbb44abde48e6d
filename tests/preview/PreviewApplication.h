#pragma once

#include <QApplication>

// Widgets and GL need an application object. It is made on first use rather than in
// main, so listing the tests at build time needs no display. It is never destroyed:
// closing the display at exit unloads Mesa's driver, and the leak checker then sees
// the driver's allocations without the library names its suppressions match.
inline QApplication& PreviewApplication()
{
    static int argc = 1;
    static char name[] = "vantor_preview_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}
