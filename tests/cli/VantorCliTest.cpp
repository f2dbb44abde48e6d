// The batch tool end to end: the real executable on fixture sets in a temporary folder.
#include "CliProcess.h"
#include "ProcessorFixture.h"
#include "SetFolder.h"
#include "VantorCore.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <sstream>

namespace
{

// What the interactive core produces for the same set and parameters.
std::unique_ptr<Image> CoreNormals(const std::string& source, bool flatFix, bool flipY, float bend,
                                   float amount, float direction, ImageType type)
{
    // The parameters have to be in place before AttemptNormalGeneration, which is the call that
    // uses them. The set is loaded and selected first, so that there is a current one to generate
    // from.
    VantorCore core(TestResourcePath());
    core.LoadMultipleImageSets({source});
    core.SelectImageSet(0);
    core.autofixFlatNormals = flatFix;
    core.SetNormalsFlippedYStatus(flipY);
    core.normalBend = bend;
    core.normalRotationAmount = amount;
    core.normalRotationDirection = direction;
    core.AttemptNormalGeneration();
    // Returns a copy, because the core that holds the bitmap is destroyed when this function ends.
    return std::make_unique<Image>(*core.GetCurrentBitmapByType(type));
}

// GoogleTest builds a new fixture object for each test, so each starts with its own folder holding
// the 24 x 16 Hero profiles and their diffuse map, and no maps left from another test.
class VantorCliTest : public ::testing::Test
{
protected:
    VantorCliTest() { folder.WriteFourProfiles("Hero", 24, 16, true); }
    SetFolder folder;
};
} // namespace

TEST_F(VantorCliTest, WritesWhatTheCoreWouldForTheSameParameters)
{
    // Each case pairs flags with the core settings they should equal. No flags must mean bend 1,
    // amount 0 and direction 0. The last case puts the flags in another order and writes the
    // direction as 1e1, which has to be read as 10.
    struct
    {
        std::vector<std::string> flags;
        bool flatFix, flipY;
        float bend, amount, direction;
    } cases[] = {
        {{"-nFlatFix"}, true, false, 1, 0, 0},
        {{}, false, false, 1, 0, 0},
        {{"-nFlipY", "-nBend", "1.5", "-nRotAmount", "20", "-nRotDirect", "135"},
         false,
         true,
         1.5f,
         20,
         135},
        {{"-nRotDirect", "1e1", "-nFlatFix", "-nRotAmount", "0.75"}, true, false, 1, 0.75f, 10},
    };
    const std::string source = folder.Path("Hero_Diffuse.png");
    for (const auto& c : cases)
    {
        std::vector<std::string> args = {"-source", source};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        // Both maps are requested in one run: -nSave gives Hero_Normal.png and -noSave gives
        // Hero_NormalOpacity.png, each overwriting the previous case's file.
        args.push_back("-nSave");
        args.push_back("-noSave");
        CliResult r = RunCli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (ImageType t : {ImageType::Normal, ImageType::NormalOpacity})
        {
            const std::string name =
                t == ImageType::Normal ? "Hero_Normal.png" : "Hero_NormalOpacity.png";
            Image written(folder.Path(name));
            auto expected =
                CoreNormals(source, c.flatFix, c.flipY, c.bend, c.amount, c.direction, t);
            // Compares decoded pixels, not file bytes. The flag count in the message tells the
            // cases apart, as they have 1, 0, 7 and 5 entries.
            EXPECT_TRUE(SamePixels(written, *expected)) << name << " " << c.flags.size();
        }
    }
}

TEST_F(VantorCliTest, NormalOpacityWithoutDiffuseWritesTheNormalMap)
{
    // The fixture wrote a diffuse map, so it is removed before the run, and a profile names the
    // set instead. The run still has to succeed, with the plain normal map in place of the opacity
    // one.
    QFile::remove(QString::fromStdString(folder.Path("Hero_Diffuse.png")));
    CliResult r = RunCli({"-source", folder.Path("Hero_Left.png"), "-noSave"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(folder.Exists("Hero_Normal.png"));
    EXPECT_FALSE(folder.Exists("Hero_NormalOpacity.png"));
}

TEST_F(VantorCliTest, RefusalsExplainThemselvesAndWriteNothing)
{
    // Lone has a front profile and neither left nor right. Odd starts with four 8 x 8 profiles,
    // then its top one is replaced by a 4 x 4 image, so the sizes disagree.
    folder.WriteGrey("Lone_Front.png", 8, 8, 0.5f);
    folder.WriteFourProfiles("Odd", 8, 8, false);
    folder.WriteGrey("Odd_Top.png", 4, 4, 0.5f);
    const std::string hero = folder.Path("Hero_Diffuse.png");
    // Code 2 stands for a command line that cannot be used, found in the arguments alone; code 1
    // for a well-formed line whose set cannot be loaded or generated.
    struct
    {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"-source", hero, "-nSave", "-bogus"}, 2, "unknown option '-bogus'"},
        {{"-source", hero, "-nSave", "-nBend"}, 2, "missing value after -nBend"},
        {{"-source", hero, "-nBend", "soft", "-nSave"}, 2, "invalid number 'soft' after -nBend"},
        {{"-source", hero, "-nBend", "nan", "-nSave"}, 2, "invalid number 'nan'"},
        {{"-nSave"}, 2, "no image set given"},
        {{"-source", hero}, 2, "nothing to write"},
        {{"-source", folder.Path("notes.txt"), "-nSave"}, 1, "select one with a valid suffix"},
        {{"-source", folder.Path("Lone_Front.png"), "-nSave"},
         1,
         "To generate normals, you must load a left or right lighting profile"},
        {{"-source", folder.Path("Odd_Left.png"), "-nSave"},
         1,
         "all of the loaded lighting profile images must be of the same resolution"},
    };
    for (const auto& c : cases)
    {
        CliResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.exitCode == 2) // argument errors come alone, on one line
        {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    // Checked after all the cases, since none of them may leave a normal map for any of the three
    // sets.
    for (const char* name : {"Hero_Normal.png", "Lone_Normal.png", "Odd_Normal.png"})
        EXPECT_FALSE(folder.Exists(name)) << name;
}

TEST_F(VantorCliTest, UnwritableOutputFailsThatSetOnly)
{
    folder.WriteFourProfiles("Other", 8, 8, false);
    // A folder where the map should go cannot be replaced by the finished file.
    QDir().mkpath(QString::fromStdString(folder.Path("Hero_Normal.png")));
    // The failing set comes first, so the Other map shows that the run went on after the failure.
    // The exit code is still 1, even though one set was written.
    CliResult r = RunCli({"-source", folder.Path("Hero_Diffuse.png"), "-source",
                          folder.Path("Other_Top.png"), "-nSave"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(folder.Path("Hero_Normal.png")), std::string::npos) << r.err;
    EXPECT_TRUE(folder.Exists("Other_Normal.png"));
}

TEST_F(VantorCliTest, RelativeSourcesResolveAgainstTheWorkingFolder)
{
    QDir().mkpath(QString::fromStdString(folder.Path("sub")));
    // The folder's own name, needed for a path that goes up and comes back in: for a folder
    // /tmp/abc the last source is ../abc/Hero_Diffuse.png.
    const std::string folderName =
        QDir(QString::fromStdString(folder.Path(""))).dirName().toStdString();
    const struct
    {
        std::string source, workingDirectory;
    } cases[] = {
        {"Hero_Left.png", folder.Path("")},
        {"./Hero_Top.png", folder.Path("")},
        {"sub/../Hero_Right.png", folder.Path("")},
        {"../Hero_Bottom.png", folder.Path("sub")},
        {"../" + folderName + "/Hero_Diffuse.png", folder.Path("")},
    };
    for (const auto& c : cases)
    {
        // Removes the previous case's map, so that finding one afterwards proves this run wrote
        // it.
        QFile::remove(QString::fromStdString(folder.Path("Hero_Normal.png")));
        CliResult r = RunCli(CliCall{{"-source", c.source, "-nSave"}, c.workingDirectory});
        EXPECT_EQ(r.exitCode, 0) << c.source << "\n" << r.err;
        EXPECT_TRUE(folder.Exists("Hero_Normal.png")) << c.source;
        // Messages show the path as it was typed.
        EXPECT_NE(r.err.find("VantorCLI: " + c.source + ": wrote "), std::string::npos) << r.err;
    }
}

TEST_F(VantorCliTest, SeveralSourcesOfOneSetRunOnce)
{
    // Both files belong to the Hero set. --verbose is needed because the generator's note, which
    // is counted below, is printed only then.
    CliResult r = RunCli({"-source", folder.Path("Hero_Left.png"), "-source",
                          folder.Path("Hero_Top.png"), "-nSave", "--verbose"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string generating = "Generating normals from lighting profiles...";
    std::size_t first = r.out.find(generating);
    ASSERT_NE(first, std::string::npos);
    // Searching again from just past the first match must find nothing, so the note appears
    // exactly once.
    EXPECT_EQ(r.out.find(generating, first + 1), std::string::npos);
}

// Results and errors go to standard error, nothing else is printed; --verbose adds the
// generators' notes on standard output.
TEST_F(VantorCliTest, OnlyResultsAndErrorsArePrintedUnlessVerbose)
{
    const struct
    {
        std::vector<std::string> extra;
        bool notes;
    } cases[] = {{{}, false}, {{"--verbose"}, true}};
    for (const auto& c : cases)
    {
        // One good source and one that does not exist, so a single run yields both a result and an
        // error, and exits with 1.
        std::vector<std::string> args = {"-source", folder.Path("Hero_Left.png"), "-nSave",
                                         "-source", folder.Path("Missing_Left.png")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliResult r = RunCli(args);
        SCOPED_TRACE(c.notes ? "verbose" : "quiet");
        EXPECT_EQ(r.exitCode, 1) << r.err;
        // Compares two booleans: the note must be present with --verbose and absent without it.
        EXPECT_EQ(r.out.find("Generating normals") != std::string::npos, c.notes) << r.out;
        EXPECT_NE(r.err.find("wrote " + folder.Path("Hero_Normal.png")), std::string::npos);
        EXPECT_NE(r.err.find("Missing_Left.png"), std::string::npos) << r.err;
        if (c.notes)
            continue;
        EXPECT_EQ(r.out, "");
        // Every line is the tool's own; Qt's and the driver's notes stay out.
        std::istringstream lines(r.err);
        // rfind with position 0 can match only at the start of the line, so 0 means the line
        // begins with the prefix.
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(line.rfind("VantorCLI: ", 0), 0u) << line;
    }
}

TEST_F(VantorCliTest, HelpPrintsUsage)
{
    CliResult r = RunCli({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Usage: VantorCLI -source"), std::string::npos);
    EXPECT_NE(r.out.find("-noSave"), std::string::npos);
}

// The threading runtime registers each process in a file of /dev/shm. The tool leaves
// with _Exit, past the runtime's own exit handlers, so it must unregister first: files
// left behind pile up, and a later process given the same pid can die reading one.
TEST_F(VantorCliTest, ARunLeavesNoRuntimeRegistrationBehind)
{
    // Covers both ways out, a run that succeeds and one that ends with an error, since each must
    // unregister.
    const struct
    {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {"maps written", {"-source", folder.Path("Hero_Left.png"), "-nSave"}, 0},
        {"a map refused", {"-source", folder.Path("Hero_Left.png"), "-aSave"}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CliResult r = RunCli(c.args);
        ASSERT_EQ(r.exitCode, c.exitCode) << r.err;
        // The pid goes into the file name below. Without a real one the name would match no
        // registration, and the check would pass without testing anything.
        ASSERT_GT(r.pid, 0);
        // The name ends in the process id and the effective user id: pid 4321 run by user 1000
        // gives __KMP_REGISTERED_LIB_4321_1000.
        const QString registration = QString("/dev/shm/__KMP_REGISTERED_LIB_%1_%2")
                                         .arg(r.pid)
                                         .arg(static_cast<qulonglong>(geteuid()));
        EXPECT_FALSE(QFileInfo::exists(registration)) << registration.toStdString();
    }
}

// A process killed while the runtime registered it leaves a broken file; the next process
// given its pid must still start. The shell plants the file under its own pid and then
// becomes the tool, which keeps that pid.
TEST_F(VantorCliTest, ABrokenRegistrationLeftUnderItsPidDoesNotStopTheTool)
{
    // $$ stays as it is in this string, and the shell replaces it with its own pid when it runs
    // the command.
    const std::string file = "/dev/shm/__KMP_REGISTERED_LIB_$$_" + std::to_string(geteuid());
    // Two kinds of broken file: ": >" creates one of zero length, and head fills one with 1024
    // zero bytes.
    const struct
    {
        const char* name;
        std::string plant;
    } cases[] = {
        {"empty (SIGBUS)", ": > " + file},
        {"blank (unknown library)", "head -c 1024 /dev/zero > " + file},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(folder.Path("Hero_Normal.png")));
        // The && chain starts the tool only if the file was planted. echo prints the pid before
        // exec replaces the shell, and as the tool is quiet on standard output without --verbose,
        // r.out holds just that number.
        const CliResult r =
            RunInShell(c.plant + " && echo $$ && exec VantorCLI -source Hero_Left.png -nSave",
                       folder.Path(""));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(folder.Exists("Hero_Normal.png"));
        // trimmed() drops the newline that echo added, which would otherwise end up inside the
        // file name.
        const QString left = QString("/dev/shm/__KMP_REGISTERED_LIB_%1_%2")
                                 .arg(QString::fromStdString(r.out).trimmed())
                                 .arg(static_cast<qulonglong>(geteuid()));
        EXPECT_FALSE(QFileInfo::exists(left)) << left.toStdString();
        QFile::remove(left); // when the tool died of it
    }
}
