#include "WindowMemory.h"

#include "ImagesTab.h"
#include "MapCommands.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>

#include <algorithm>
#include <iostream>

namespace
{
const char* const geometryKey = "window/geometry";
const char* const tabKey = "window/tab";
const char* const folderKey = "window/lastSetFolder";
const char* const presetKey = "export/preset";

// Qt reads the settings files as the object is made, and would wait for ever on a FIFO:
// each file it would read is either missing or a regular file, or nothing is kept.
bool SettingsReadable()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString organisation = QCoreApplication::organizationName();
    for (const QString& name :
         {folder + "/" + organisation + "/" + QCoreApplication::applicationName() + ".conf",
          folder + "/" + organisation + ".conf"})
    {
        RegularFile file;
        std::string error;
        if (QFileInfo::exists(name) && !file.Open(name.toStdString(), error))
        {
            std::cerr << "Not using the window's saved settings " << name.toStdString() << ": "
                      << error << std::endl;
            return false;
        }
    }
    return true;
}
} // namespace

WindowMemory::WindowMemory(QMainWindow* window, QTabWidget* tabs, MapCommands* commands,
                           ImagesTab* images)
    : window(window), tabs(tabs), commands(commands), images(images)
{
}

void WindowMemory::Restore() const
{
    if (!SettingsReadable())
    {
        FitToScreen();
        return;
    }
    const QSettings settings;
    if (!window->restoreGeometry(settings.value(geometryKey).toByteArray()))
        FitToScreen();
    // By name, so a tab added or moved in a later version does not shift the choice.
    const QString tab = settings.value(tabKey).toString();
    for (int page = 0; page < tabs->count(); ++page)
        if (!tab.isEmpty() && tabs->widget(page)->objectName() == tab)
            tabs->setCurrentIndex(page);
    commands->SetLastSetFolder(settings.value(folderKey).toString());
    images->RestorePreset(settings.value(presetKey).toString());
}

void WindowMemory::FitToScreen() const
{
    // The form's size where there is room for it, else the screen's free area, the frame's
    // title bar left out.
    const QRect free = window->screen()->availableGeometry();
    constexpr int titleBar = 32;
    const QSize size = window->size().boundedTo(QSize(free.width(), free.height() - titleBar));
    window->resize(size.expandedTo(window->minimumSizeHint()));
    window->move(free.left() + (free.width() - window->width()) / 2,
                 free.top() + std::max(0, (free.height() - titleBar - window->height()) / 2));
}

void WindowMemory::Remember() const
{
    if (!SettingsReadable())
        return;
    QSettings settings;
    settings.setValue(geometryKey, window->saveGeometry());
    settings.setValue(tabKey, tabs->currentWidget()->objectName());
    if (!commands->LastSetFolder().isEmpty())
        settings.setValue(folderKey, commands->LastSetFolder());
    settings.setValue(presetKey, images->PresetToRemember());
}
