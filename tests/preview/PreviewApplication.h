#pragma once

#include <QApplication>

// Widgets and GL need an application object. It is made on first use rather than in
// main, so listing the tests at build time needs no display, and it is never destroyed:
// closing the display at exit would unload the GL driver under the leak checker.
inline QApplication& PreviewApplication()
{
    static int argc = 1;
    static char name[] = "vantor_preview_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}
