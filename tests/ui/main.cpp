// The widget tests need one application object for the whole run.
#include <QApplication>
#include <gtest/gtest.h>

// Qt's offscreen platform never frees its screen, and D-Bus keeps a buffer for the
// process lifetime under xcb; neither is ours to find.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\nleak:libdbus-1.so\n";
}

int main(int argc, char** argv)
{
    // The offscreen platform needs no display server for the windows themselves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: closing the display at exit unloads the GL driver, and the leak
    // checker then sees the driver's allocations without the library names its
    // suppressions match (the main window's preview widget draws GL).
    new QApplication(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
