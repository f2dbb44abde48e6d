/*
 * Decides where the lighting is read from and saves the user's own copy, leaving the text itself
 * to LightSettings. Reading goes by whether the user's file exists; saving makes the folder before
 * the write.
 */
#include "SavedLighting.h"

#include "LightSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace SavedLighting
{
std::string UserPath()
{
    // The generic folder, not the application's: the window and the batch tool, which
    // have different application names, share the one file.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (config + "/Vantor/" + FileName).toStdString();
}

std::string InstalledPath(const std::string& resourceFolder)
{
    return resourceFolder + FileName;
}

std::string ReadPath(const std::string& userPath, const std::string& installedPath)
{
    // With no installed path the user's path is returned even when no file is there.
    if (installedPath.empty() || QFileInfo(QString::fromStdString(userPath)).isFile())
        return userPath;
    return installedPath;
}

bool Save(const LightSettings& settings, const std::string& path, std::string& error)
{
    const QString folder = QFileInfo(QString::fromStdString(path)).absolutePath();
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder))
    {
        error = "the folder " + folder.toStdString() + " could not be made";
        return false;
    }
    if (!settings.WriteToFile(path))
    {
        error = "check that " + folder.toStdString() + " can be written to and has space left";
        return false;
    }
    return true;
}
} // namespace SavedLighting
