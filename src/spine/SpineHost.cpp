/*
 * Reads a file's bytes through the host's hook when one is set, otherwise straight from disk.
 */
#include "SpineHost.h"

#include <QFile>

std::optional<std::string> SpineHost::ReadFile(const std::string& path) const
{
    return readFile ? readFile(path) : ReadWholeFile(path);
}

std::optional<std::string> SpineHost::ReadWholeFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Checked before readAll, so an oversized file never fills memory.
    if (file.size() > maxFileBytes)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
