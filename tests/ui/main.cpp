// The widget tests need one application object for the whole run.
#include "VantorApplication.h"
#include "WorkerPolicy.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Qt's offscreen platform never frees its screen, and D-Bus keeps a buffer for the
// process lifetime under xcb; neither is ours to find.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\nleak:libdbus-1.so\n";
}

int main(int argc, char** argv)
{
    // As the window starts it (see TestMain.cpp).
    WorkerPolicy::SleepWhenIdle();
    // Only the preview draws GL, and it skips without a display; the rest needs none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The saved lighting and every other file of the user's config folder: the test run's
    // own, so a run neither reads nor changes the user's.
    static QTemporaryDir configFolder;
    if (!configFolder.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", configFolder.path().toUtf8());
    // Never destroyed: tearing the application down unloads the GL driver that the
    // preview widget pulled in, and the leak checker then loses the library names.
    static QApplication* app = new VantorApplication(argc, argv);
    (void)app;
    // The windows remember their state between runs; a test run must neither read nor
    // change what the user's own runs remembered.
    static QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid())
        return 1;
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, settingsFolder.path());
    QApplication::setOrganizationName("VantorTests");
    QApplication::setApplicationName("VantorTests");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
