// The number of workers changes how fast maps are made, never what is written.
#include "CliProcess.h"
#include "ProcessorFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// A copy of the example set, every map written beside it, and the files' contents by name.
std::map<QString, QByteArray>
WrittenMaps(const std::vector<std::string>& extraArgs,
            const std::vector<std::pair<std::string, std::string>>& environment)
{
    // The directory is deleted when this function returns, so the maps are read into memory and
    // handed back by value.
    QTemporaryDir dir;
    const QDir examples(QString::fromStdString(TestResourcePath() + "Examples"));
    // The example ships with maps of its own; only what they are made from is copied.
    QStringList members;
    // A shipped map that was copied would count as a member and be skipped when the results are
    // collected. ExampleHead_Left.png passes the filter; a name ending in _Depth.png does not.
    for (const QString& name : examples.entryList({"ExampleHead_*.png"}, QDir::Files))
        if (!QRegularExpression("_(Normal|Depth|AO|NormalDepth|NormalOpacity|Palette|Index|"
                                "Anisotropy)\\.png$")
                 .match(name)
                 .hasMatch())
            members << name;
    for (const QString& name : members)
        QFile::copy(examples.filePath(name), dir.filePath(name));

    CliCall call;
    // Eight save switches, one for each of the eight files the test expects.
    call.args = {"-source", dir.filePath("ExampleHead_Left.png").toStdString(),
                 "-nSave",  "-dSave",
                 "-ndSave", "-noSave",
                 "-aoSave", "-pSave",
                 "-iSave",  "-aSave"};
    call.args.insert(call.args.end(), extraArgs.begin(), extraArgs.end());
    call.environment = environment;
    const CliResult result = RunCli(call);
    EXPECT_EQ(result.exitCode, 0) << result.err;

    std::map<QString, QByteArray> written;
    for (const QString& name : QDir(dir.path()).entryList({"*.png"}, QDir::Files))
    {
        if (members.contains(name))
            continue;
        QFile file(dir.filePath(name));
        // An unreadable file is kept as an empty entry, so the test fails on its isEmpty check
        // instead of on a missing name.
        written[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return written;
}
} // namespace

TEST(VantorCliThreadsTest, EveryMapIsTheSameByteForByteForAnyWorkerCount)
{
    const auto everyCore = WrittenMaps({}, {});
    // Stops here if the reference set is short: the loop below walks everyCore, so an empty one
    // would pass without comparing anything.
    ASSERT_EQ(everyCore.size(), 8u);
    const struct
    {
        const char* label;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> environment;
    } runs[] = {
        {"-threads 1", {"-threads", "1"}, {}},
        {"-threads 3", {"-threads", "3"}, {}},
        {"VANTOR_THREADS=2", {}, {{"VANTOR_THREADS", "2"}}},
    };
    for (const auto& run : runs)
    {
        SCOPED_TRACE(run.label);
        const auto maps = WrittenMaps(run.args, run.environment);
        // Equal sizes, together with each reference name being found, mean that both runs wrote
        // the same set of names and no extra file.
        ASSERT_EQ(maps.size(), everyCore.size());
        for (const auto& [name, bytes] : everyCore)
        {
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(maps.count(name));
            EXPECT_FALSE(bytes.isEmpty());
            EXPECT_TRUE(maps.at(name) == bytes);
        }
    }
}
