#include "LineCheck.h"

#include "CliSource.h"
#include "DependencyFile.h"
#include "ImageSet.h"
#include "RenderOptionParser.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <utility>
#include <vector>

namespace
{
// One spelling per file: the folder resolved (links, "..", a relative path), the name kept.
std::string SameFile(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    const QString folder = info.absoluteDir().canonicalPath();
    if (folder.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath()).toStdString();
    return (folder + "/" + info.fileName()).toStdString();
}

bool Writes(const CliOptions& o, ImageType type)
{
    switch (type)
    {
    // A combined map without both halves is saved as its halves.
    case ImageType::Normal:
        return o.saveNormal || o.saveNormalDepth || o.saveNormalOpacity;
    case ImageType::Depth:
        return o.saveDepth || o.saveNormalDepth;
    case ImageType::NormalDepth:
        return o.saveNormalDepth;
    case ImageType::NormalOpacity:
        return o.saveNormalOpacity;
    case ImageType::AO:
        return o.saveAO;
    case ImageType::Palette:
        return o.savePalette;
    case ImageType::Index:
        return o.saveIndex;
    case ImageType::Anisotropy:
        return o.saveAnisotropy;
    default:
        return false;
    }
}

// Where the line writes the map a set would hold as `member`: there, or in -outDir.
std::string WrittenAs(const CliOptions& o, const std::string& member)
{
    if (o.outputFolder.empty())
        return member;
    return o.outputFolder + "/" + member.substr(member.rfind('/') + 1);
}

struct SetNames
{
    std::string basePath;
    std::vector<std::pair<std::string, ImageType>> members;
};

std::vector<SetNames> SetsOf(const CliOptions& options)
{
    const SuffixSet suffixes;
    std::vector<SetNames> sets;
    for (const std::string& given : options.sources)
    {
        const ImageSet set(CliSource(given).Path(), suffixes, false);
        if (!set.valid)
            continue;
        SetNames names{set.basePath, {}};
        for (int i = 0; i < ImageTypeCount; ++i)
            names.members.emplace_back(set.GetFilenameOfType(ImageTypeFromIndex(i), suffixes),
                                       ImageTypeFromIndex(i));
        sets.push_back(std::move(names));
    }
    return sets;
}
} // namespace

bool LineCheck::OutputsAreFree(const CliOptions& options, std::string& error)
{
    const std::vector<SetNames> sets = SetsOf(options);
    std::vector<std::pair<std::string, std::string>> outputs; // flag, path pattern
    if (!options.render.stillPath.empty())
        outputs.emplace_back("-render", options.render.stillPath);
    if (!options.render.gifPath.empty())
        outputs.emplace_back("-renderGif", options.render.gifPath);
    if (!options.depfile.empty())
        outputs.emplace_back("-depfile", options.depfile);
    for (const auto& [flag, pattern] : outputs)
        for (const SetNames& owner : sets)
        {
            // Each set's render is named from its own base; the dependency file is one.
            const std::string path =
                SameFile(flag == "-depfile" ? pattern
                                            : RenderOptionParser::PathFor(pattern, owner.basePath));
            for (const SetNames& set : sets)
                for (const auto& [member, type] : set.members)
                {
                    const std::string written = WrittenAs(options, member);
                    const bool read = QFileInfo::exists(QString::fromStdString(member)) &&
                                      SameFile(member) == path;
                    if (!read && !(Writes(options, type) && SameFile(written) == path))
                        continue;
                    error = flag + " " + pattern + " names " + (read ? member : written) +
                            ", which this line " + (read ? "reads" : "writes") +
                            "; nothing was run";
                    return false;
                }
        }
    return true;
}

bool LineCheck::DependencyNamesWritable(const CliOptions& options, std::string& error)
{
    if (options.depfile.empty())
        return true;
    std::string escaped, why;
    for (const SetNames& set : SetsOf(options))
    {
        std::vector<std::string> names;
        for (const auto& [member, type] : set.members)
        {
            names.push_back(member);
            if (Writes(options, type))
                names.push_back(WrittenAs(options, member));
        }
        for (const std::string& pattern : {options.render.stillPath, options.render.gifPath})
            if (!pattern.empty())
                names.push_back(RenderOptionParser::PathFor(pattern, set.basePath));
        for (const std::string& name : names)
            if (!DependencyFile::Escape(name, true, escaped, why))
            {
                error = "cannot write the dependency file " + options.depfile + ": " + why +
                        "; nothing was run";
                return false;
            }
    }
    return true;
}

bool LineCheck::SetsApartInOutputFolder(const CliOptions& options, std::string& error)
{
    if (options.outputFolder.empty())
        return true;
    std::map<std::string, std::string> baseOf; // name in the folder, the set's base path
    for (const SetNames& set : SetsOf(options))
    {
        const auto [at, added] = baseOf.emplace(WrittenAs(options, set.basePath), set.basePath);
        if (added || at->second == set.basePath)
            continue;
        error = at->second + " and " + set.basePath + " would write the same maps into " +
                options.outputFolder + "; nothing was run";
        return false;
    }
    return true;
}
