/*
 * Gathers export presets from a list of folders into one list and finds them by name, file name or
 * path. The constructor does the reading: the built-in preset goes in first, then the files folder
 * by folder, a later one taking the place of an earlier one with the same name, so the order of
 * the folders decides which wins. A file that cannot be read leaves only its reason, which Lookup
 * repeats when a name is unknown.
 */
#include "PresetLibrary.h"

#include "PresetReader.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>

namespace
{
std::string Lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string BaseName(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
}
} // namespace

std::string PresetLibrary::UserFolder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? std::string() : (config + "/Vantor/presets").toStdString();
}

std::vector<std::string> PresetLibrary::Folders(const std::string& resourcePath)
{
    // Nothing is put between the two parts, so resourcePath must be empty or end with a slash.
    std::vector<std::string> folders = {resourcePath + "presets"};
    if (const std::string user = UserFolder(); !user.empty())
        folders.push_back(user);
    return folders;
}

PresetLibrary::PresetLibrary(const std::vector<std::string>& folders)
{
    presets.push_back(ExportPreset::Default());
    for (const std::string& folder : folders)
    {
        const QDir dir(QString::fromStdString(folder));
        // A folder that does not exist lists as empty and is no problem. Within a folder the files
        // come in name order, so the last of two with one preset name stays.
        const QFileInfoList files =
            dir.entryInfoList({"*.txt"}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& file : files)
        {
            std::string error;
            std::optional<ExportPreset> preset =
                PresetReader::ReadFile(file.filePath().toStdString(), error);
            if (!preset)
            {
                problems.push_back(error);
                continue;
            }
            auto same = std::find_if(presets.begin(), presets.end(),
                                     [&](const ExportPreset& p)
                                     { return Lowered(p.name) == Lowered(preset->name); });
            if (same != presets.end())
                *same = std::move(*preset);
            else
                presets.push_back(std::move(*preset));
        }
    }
    // The first slot is left out of the sort: it holds the built-in preset or the file that
    // replaced it in place above.
    std::sort(presets.begin() + 1, presets.end(),
              [](const ExportPreset& a, const ExportPreset& b)
              { return Lowered(a.name) < Lowered(b.name); });
}

const ExportPreset* PresetLibrary::Find(const std::string& name) const
{
    const std::string wanted = Lowered(name);
    for (const ExportPreset& preset : presets)
        if (Lowered(preset.name) == wanted ||
            (!preset.file.empty() && Lowered(BaseName(preset.file)) == wanted))
            return &preset;
    return nullptr;
}

std::optional<ExportPreset> PresetLibrary::Lookup(const std::string& nameOrPath,
                                                  std::string& error) const
{
    // Without a slash the ending decides: "mine.TXT" is read as a file in the current folder,
    // while "mine" goes to Find.
    const bool path =
        nameOrPath.find('/') != std::string::npos ||
        Lowered(QFileInfo(QString::fromStdString(nameOrPath)).suffix().toStdString()) == "txt";
    if (path)
        return PresetReader::ReadFile(nameOrPath, error);
    if (const ExportPreset* preset = Find(nameOrPath))
        return *preset;
    error = "no export preset \"" + nameOrPath + "\"; there are";
    for (std::size_t i = 0; i < presets.size(); ++i)
        error += (i == 0 ? " \"" : ", \"") + presets[i].name + "\"";
    for (const std::string& problem : problems)
        error += "\n(left out: " + problem + ")";
    return std::nullopt;
}
