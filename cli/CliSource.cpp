/*
 * Fixes a source's absolute path at construction and, when asked, tests the file behind it and
 * puts the first obstacle into words.
 */
#include "CliSource.h"

#include "Image.h"

#include <QDir>
#include <QFileInfo>

CliSource::CliSource(std::string givenPath) : given(std::move(givenPath))
{
    // Relative names resolve against the current directory at this moment, so a later change of
    // directory does not move the source.
    const QFileInfo info(QString::fromStdString(given));
    path = QDir::cleanPath(info.absoluteFilePath()).toStdString();
}

std::string CliSource::Problem() const
{
    const QFileInfo info(QString::fromStdString(path));
    if (!info.exists())
        return "no such file";
    if (info.isDir())
        return "is a folder, not an image file";
    const Image probe(path);
    if (probe.IsEmpty())
        return "cannot be read as an image: " + probe.LoadError();
    return std::string();
}
