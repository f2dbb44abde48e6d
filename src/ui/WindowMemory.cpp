/*
 * Carries the window geometry, the current tab and the last set folder through QSettings, one
 * method reading what the other wrote under the same three keys. The settings objects are
 * default-constructed, so the application's organisation and name must be set first.
 */
#include "WindowMemory.h"

#include "MapCommands.h"

#include <QMainWindow>
#include <QSettings>
#include <QTabWidget>

namespace
{
const char* const geometryKey = "window/geometry";
const char* const tabKey = "window/tab";
const char* const folderKey = "window/lastSetFolder";
} // namespace

WindowMemory::WindowMemory(QMainWindow* window, QTabWidget* tabs, MapCommands* commands)
    : window(window), tabs(tabs), commands(commands)
{
}

void WindowMemory::Restore() const
{
    // On a first run the values are missing: the geometry stays as it is and no tab matches.
    const QSettings settings;
    window->restoreGeometry(settings.value(geometryKey).toByteArray());
    // By name, so a tab added or moved in a later version does not shift the choice.
    const QString tab = settings.value(tabKey).toString();
    for (int page = 0; page < tabs->count(); ++page)
        if (!tab.isEmpty() && tabs->widget(page)->objectName() == tab)
            tabs->setCurrentIndex(page);
    commands->SetLastSetFolder(settings.value(folderKey).toString());
}

void WindowMemory::Remember() const
{
    QSettings settings;
    settings.setValue(geometryKey, window->saveGeometry());
    settings.setValue(tabKey, tabs->currentWidget()->objectName());
    // An empty folder is not written, so one stored by an earlier run survives.
    if (!commands->LastSetFolder().isEmpty())
        settings.setValue(folderKey, commands->LastSetFolder());
}
