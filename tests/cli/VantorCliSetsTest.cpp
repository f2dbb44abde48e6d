// Many sets on one command line: small ones run side by side, and nothing a user can
// see may differ from running them one after another.
#include "CliProcess.h"
#include "SetFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Replaces each occurrence of one text by another. The search resumes behind the inserted text, so
// a replacement that contains the searched text is not matched again: "a" to "aa" turns "aba" into
// "aabaa". The searched text must not be empty, or the loop would never end.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A file that cannot be opened gives an empty array, so equal contents mean something only once
// the names are known to match. The test compares the two file lists first for that reason.
QByteArray Contents(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Small sets of varied sizes (so they finish out of order), one that is refused and
// one large enough to run alone between them.
std::vector<std::string> WriteSets(const SetFolder& folder)
{
    std::vector<std::string> sources;
    for (int n = 0; n < 10; ++n)
    {
        const std::string base = "Set" + std::to_string(n);
        // Sizes run from 40 by 20 for set 0 to 13 by 38 for set 9, at most 816 pixels each. Sets
        // 0, 3, 6 and 9 also get a diffuse map.
        folder.WriteFourProfiles(base, 40 - 3 * n, 20 + 2 * n, n % 3 == 0);
        sources.push_back(folder.Path(base + "_Left.png"));
        if (n == 3)
        {
            folder.WriteFourProfiles("Odd", 16, 16, false);
            // The top profile is overwritten at half the size of the others, and profiles of
            // unequal resolution are refused.
            folder.WriteGrey("Odd_Top.png", 8, 8, 0.5f);
            sources.push_back(folder.Path("Odd_Left.png"));
        }
        if (n == 6)
        {
            // With 76800 pixels this set is over ninety times larger than the largest of the small
            // ones.
            folder.WriteFourProfiles("Big", 320, 240, false);
            sources.push_back(folder.Path("Big_Left.png"));
        }
    }
    return sources;
}
} // namespace

TEST(VantorCliSetsTest, SetsSideBySideMatchOneAtATimeWithARefusedSetAmongThem)
{
    // Each run has a folder of its own, so the second cannot overwrite the results of the first
    // before they are compared.
    SetFolder oneAtATime, sideBySide;
    const std::vector<std::string> serialSources = WriteSets(oneAtATime);
    const std::vector<std::string> parallelSources = WriteSets(sideBySide);
    auto call = [](const std::vector<std::string>& sources, const char* threads)
    {
        CliCall c;
        for (const std::string& s : sources)
            c.args.insert(c.args.end(), {"-source", s});
        c.args.insert(c.args.end(), {"-nSave", "-dSave", "-aoSave"});
        // The thread limit is the only intended difference between the two calls: 1 makes the tool
        // work serially, 6 lets small sets overlap.
        c.environment = {{"OMP_NUM_THREADS", threads}};
        return RunCli(c);
    };
    const CliResult serial = call(serialSources, "1");
    const CliResult parallel = call(parallelSources, "6");

    EXPECT_EQ(serial.exitCode, 1);
    EXPECT_EQ(parallel.exitCode, serial.exitCode);
    const std::string serialRoot =
        QFileInfo(QString::fromStdString(serialSources[0])).absolutePath().toStdString();
    const std::string parallelRoot =
        QFileInfo(QString::fromStdString(parallelSources[0])).absolutePath().toStdString();
    // Messages contain full paths, and the two folders differ, so both roots become the same
    // placeholder. What remains must match in wording and in order, even when sets finish in a
    // different order.
    EXPECT_EQ(Replaced(parallel.err, parallelRoot, "<dir>"),
              Replaced(serial.err, serialRoot, "<dir>"));
    EXPECT_EQ(Replaced(parallel.out, parallelRoot, "<dir>"),
              Replaced(serial.out, serialRoot, "<dir>"));
    EXPECT_NE(serial.err.find("Odd"), std::string::npos) << serial.err;

    // The list holds the input images as well as the maps, so the comparison would also notice a
    // source changed by one of the runs.
    const QStringList written = QDir(QString::fromStdString(serialRoot)).entryList({"*.png"});
    EXPECT_EQ(QDir(QString::fromStdString(parallelRoot)).entryList({"*.png"}), written);
    for (const QString& name : written)
    {
        SCOPED_TRACE(name.toStdString());
        const std::string file = "/" + name.toStdString();
        EXPECT_EQ(Contents(parallelRoot + file), Contents(serialRoot + file));
    }
    // Two runs that both wrote nothing would match perfectly. These checks make sure that the last
    // small set and the large one were really processed.
    EXPECT_TRUE(written.contains("Set9_AO.png"));
    EXPECT_TRUE(written.contains("Big_AO.png"));
    EXPECT_FALSE(written.contains("Odd_Normal.png"));
}
