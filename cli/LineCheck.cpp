/*
 * Checks a command line by comparing paths: the members its sets may read, the maps LineOutputs
 * expects it to write, and the render and dependency files it names. SetsOf gathers the first two
 * for OutputsAreFree and DependencyNamesWritable, while SetsApartInOutputFolder needs just the
 * base paths. The three checks do not rely on one another, and each returns false at the first
 * problem it finds, with the message in error.
 */
#include "LineCheck.h"

#include "CliSource.h"
#include "DependencyFile.h"
#include "ExportNames.h"
#include "ImageSet.h"
#include "LineOutputs.h"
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
    // Resolving the folder alone gives a file that does not exist yet a spelling to compare. With
    // an existing folder /work/out, "/work/out/../a.png" becomes "/work/a.png". A file that is
    // itself a link is not followed.
    const QFileInfo info(QString::fromStdString(path));
    const QString folder = info.absoluteDir().canonicalPath();
    // canonicalPath is empty when the folder does not exist; the absolute path is then tidied as
    // text.
    if (folder.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath()).toStdString();
    return (folder + "/" + info.fileName()).toStdString();
}

struct SetNames
{
    std::string basePath;
    std::vector<std::string> members;
    // The maps the line writes for it.
    std::vector<std::string> written;
};

// A source that starts no valid set is left out without an error, so the result can be shorter
// than the list of sources.
std::vector<SetNames> SetsOf(const CliOptions& options, const ExportPreset& preset)
{
    const SuffixSet suffixes;
    std::vector<SetNames> sets;
    for (const std::string& given : options.sources)
    {
        const ImageSet set(CliSource(given).Path(), suffixes, false);
        if (!set.valid)
            continue;
        SetNames names{set.basePath, {}, LineOutputs::MapsOfSet(options, preset, given)};
        // One name per image type, whether or not the file exists; a caller to whom that matters
        // has to test it.
        for (int i = 0; i < ImageTypeCount; ++i)
            names.members.push_back(set.GetFilenameOfType(ImageTypeFromIndex(i), suffixes));
        sets.push_back(std::move(names));
    }
    return sets;
}
} // namespace

bool LineCheck::OutputsAreFree(const CliOptions& options, const ExportPreset& preset,
                               std::string& error)
{
    const std::vector<SetNames> sets = SetsOf(options, preset);
    // Holds just the outputs the line names. When it is empty the loops below do nothing and the
    // line passes.
    std::vector<std::pair<std::string, std::string>> outputs; // flag, path pattern
    if (!options.render.stillPath.empty())
        outputs.emplace_back("-render", options.render.stillPath);
    if (!options.render.gifPath.empty())
        outputs.emplace_back("-renderGif", options.render.gifPath);
    if (!options.depfile.empty())
        outputs.emplace_back("-depfile", options.depfile);
    for (const auto& output : outputs)
        for (const SetNames& owner : sets)
        {
            // Named, not bound: clang cannot capture a structured binding in a lambda.
            const std::string& flag = output.first;
            const std::string& pattern = output.second;
            // Each set's render is named from its own base; the dependency file is one.
            const std::string path =
                SameFile(flag == "-depfile" ? pattern
                                            : RenderOptionParser::PathFor(pattern, owner.basePath));
            // Returns false so that the loops can set the message and leave in one statement.
            auto clash = [&](const std::string& name, const char* what)
            {
                error = flag + " " + pattern + " names " + name + ", which this line " + what +
                        "; nothing was run";
                return false;
            };
            // All sets are compared, not just the owner, because a render named from one set's
            // base can fall on a file of another.
            for (const SetNames& set : sets)
            {
                // A member with no file is not read, so an output may take its name. The written
                // maps below get no such test, as the line itself is going to create them.
                for (const std::string& member : set.members)
                    if (QFileInfo::exists(QString::fromStdString(member)) &&
                        SameFile(member) == path)
                        return clash(member, "reads");
                for (const std::string& written : set.written)
                    if (SameFile(written) == path)
                        return clash(written, "writes");
            }
        }
    return true;
}

bool LineCheck::DependencyNamesWritable(const CliOptions& options, const ExportPreset& preset,
                                        std::string& error)
{
    if (options.depfile.empty())
        return true;
    std::string escaped, why;
    for (const SetNames& set : SetsOf(options, preset))
    {
        // Members count here even without a file, so an unspellable name is refused whether or not
        // that member is there.
        std::vector<std::string> names = set.members;
        names.insert(names.end(), set.written.begin(), set.written.end());
        for (const std::string& pattern : {options.render.stillPath, options.render.gifPath})
            if (!pattern.empty())
                names.push_back(RenderOptionParser::PathFor(pattern, set.basePath));
        // The true flag changes how a % is spelled but not which names are refused, so one call
        // serves inputs and outputs alike.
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
    for (const std::string& given : options.sources)
    {
        const ImageSet set(CliSource(given).Path(), SuffixSet(), false);
        if (!set.valid)
            continue;
        // emplace keeps an entry that is already there, so at->second is the base path of the
        // first set to take that name. Sources from a/wall and b/wall meet at one key, and the
        // second finds the first.
        const auto [at, added] =
            baseOf.emplace(InFolder(options.outputFolder, set.basePath), set.basePath);
        // An equal base path means that two sources name members of the same set, which is no
        // clash.
        if (added || at->second == set.basePath)
            continue;
        error = at->second + " and " + set.basePath + " would write the same maps into " +
                options.outputFolder + "; nothing was run";
        return false;
    }
    return true;
}
