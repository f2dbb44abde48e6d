/*
 * Checks the dependency rule a DependencyFile writes for Make and Ninja: outputs, a colon, then
 * inputs. Names go in through AddOutput and AddInput, Text joins them, Escape spells a single
 * name, and Write puts the text on disk. Expected spellings are first compared as fixed strings,
 * then given to the real tools to read back. Names that cannot be spelled must be refused with a
 * reason.
 */
#include "DependencyFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// A failure is recorded but does not stop the calling test, since ASSERT macros cannot be used in
// a function that returns a value.
std::string TextOf(const DependencyFile& record)
{
    std::string text, error;
    EXPECT_TRUE(record.Text(text, error)) << error;
    return text;
}

TEST(DependencyFileTest, OutputsBySetThenInOrderAndNeverTheirOwnInputs)
{
    DependencyFile record;
    // Sets side by side finish in any order; the second set's maps come after the first's.
    record.AddOutput(1, "/b/B_Normal.png");
    // The first argument is the set's place and decides the order between sets. Within set 0 the
    // order of the calls holds, so the normal map stays ahead of the AO map.
    record.AddOutput(0, "/a/A_Normal.png");
    record.AddOutput(0, "/a/A_AO.png");
    record.AddInput("/b/B_Left.png");
    record.AddInput("/a/A_Left.png");
    record.AddInput("/a/A_Left.png");
    // A map that was loaded as a member and written again is an output only.
    record.AddInput("/a/A_Normal.png");
    // The input /b/B_Left.png was added first yet comes last, and /a/A_Left.png, added twice, is
    // listed once.
    EXPECT_EQ(TextOf(record), "/a/A_Normal.png \\\n /a/A_AO.png \\\n /b/B_Normal.png: \\\n"
                              " /a/A_Left.png \\\n /b/B_Left.png\n");
}

// Each spelling was checked against GNU Make 4.3 and Ninja 1.11 (see the test below, which
// asks them).
TEST(DependencyFileTest, NamesAreSpelledAsMakeAndNinjaReadThem)
{
    const struct
    {
        const char* path;
        const char* asOutput;
        const char* asInput;
    } cases[] = {
        {"/art/plain_Left.png", "/art/plain_Left.png", "/art/plain_Left.png"},
        {"/art/my hero_Left.png", "/art/my\\ hero_Left.png", "/art/my\\ hero_Left.png"},
        {"/art/#1_Left.png", "/art/\\#1_Left.png", "/art/\\#1_Left.png"},
        {"/art/$HOME_Left.png", "/art/$$HOME_Left.png", "/art/$$HOME_Left.png"},
        {"/art/a:b_Left.png", "/art/a\\:b_Left.png", "/art/a\\:b_Left.png"},
        {"/art/50%_Left.png", "/art/50\\%_Left.png", "/art/50%_Left.png"},
        {"/art/a:b%c_Left.png", "/art/a\\:b\\%c_Left.png", "/art/a\\:b%c_Left.png"},
        {"/art/back\\slash_Left.png", "/art/back\\slash_Left.png", "/art/back\\slash_Left.png"},
        {"/art/x\\ y_Left.png", "/art/x\\\\\\ y_Left.png", "/art/x\\\\\\ y_Left.png"},
        {"/art/Tür_Left.png", "/art/Tür_Left.png", "/art/Tür_Left.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::string escaped, error;
        ASSERT_TRUE(DependencyFile::Escape(c.path, true, escaped, error)) << error;
        EXPECT_EQ(escaped, c.asOutput);
        // The same string is passed again, so Escape has to replace its content and not append to
        // it.
        ASSERT_TRUE(DependencyFile::Escape(c.path, false, escaped, error)) << error;
        EXPECT_EQ(escaped, c.asInput);
    }
}

TEST(DependencyFileTest, NamesNoSpellingGivesBackAreRefusedWithTheReason)
{
    // A backslash is refused only in certain places: before # or : and at the end of the name.
    // Before a space, or between letters, it has a spelling in the table above.
    const struct
    {
        const char* path;
        const char* reason;
    } cases[] = {
        {"/art/two\nlines_Left.png", "has a line break"},
        {"/art/tab\there_Left.png", "has a tab"},
        {"/art/hero's_Left.png", "has a '"},
        {"/art/a;b_Left.png", "has a ;"},
        {"/art/a=b_Left.png", "has a ="},
        {"/art/a\\#b_Left.png", "has a backslash before a #"},
        {"/art/a\\:b_Left.png", "has a backslash before a :"},
        {"/art/ends\\", "has a backslash at its end"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::string escaped, error;
        EXPECT_FALSE(DependencyFile::Escape(c.path, false, escaped, error));
        EXPECT_NE(error.find(std::string("the name ") + c.path + " " + c.reason), std::string::npos)
            << error;
        // One name that cannot be spelled fails the whole text, even though the output beside it
        // is fine.
        DependencyFile record;
        record.AddOutput(0, "/art/ok.png");
        record.AddInput(c.path);
        std::string text;
        EXPECT_FALSE(record.Text(text, error));
    }
}

namespace
{
// What a tool prints for a depfile, run in `folder`; empty when it is not installed.
QString RunTool(const QString& folder, const QString& program, const QStringList& args)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // Make reports a missing rule on its error stream, so both streams are read as one. The exit
    // code is not looked at, because the Make runs here are meant to fail.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return QString();
    return QString::fromUtf8(process.readAll());
}
} // namespace

// Make and Ninja themselves read each name back as it was.
TEST(DependencyFileTest, MakeAndNinjaReadTheNamesBack)
{
    if (QStandardPaths::findExecutable("make").isEmpty() ||
        QStandardPaths::findExecutable("ninja").isEmpty())
        GTEST_SKIP() << "make or ninja is not installed";
    const std::string names[] = {"my hero.png", "#1.png",    "$HOME.png", "a:b.png",
                                 "50%.png",     "a:b%c.png", "x\\ y.png", "back\\slash.png"};
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString folder = dir.path();
        auto write = [&folder](const QString& file, const std::string& text)
        {
            QFile out(folder + "/" + file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(text.data(), static_cast<qint64>(text.size()));
        };
        const QString raw = QString::fromStdString(name);
        // As a prerequisite: Make names the first one missing, Ninja lists them all.
        DependencyFile asInput;
        // The named file does not exist and no rule makes it, so Make stops and quotes the name as
        // it understood it.
        asInput.AddOutput(0, "out.bin");
        asInput.AddInput(name);
        write("in.d", TextOf(asInput));
        write("Makefile", "include in.d\n");
        EXPECT_TRUE(RunTool(folder, "make", {"out.bin"})
                        .contains("No rule to make target '" + raw + "', needed by 'out.bin'"))
            << RunTool(folder, "make", {"out.bin"}).toStdString();
        // The build command copies in.d to the depfile Ninja expects. With deps = gcc, Ninja takes
        // the names into its own log, which "-t deps" prints, so the build has to run before that
        // query.
        write("build.ninja", "rule copy\n  command = cp in.d $out.d && touch $out\n"
                             "  depfile = $out.d\n  deps = gcc\nbuild out.bin: copy\n");
        ASSERT_FALSE(RunTool(folder, "ninja", {}).isEmpty());
        const QStringList deps = RunTool(folder, "ninja", {"-t", "deps", "out.bin"}).split('\n');
        ASSERT_GE(deps.size(), 2);
        EXPECT_EQ(deps[1].trimmed(), raw);
        // As a target: Make then wants its prerequisite for it.
        DependencyFile asOutput;
        asOutput.AddOutput(0, name);
        asOutput.AddInput("missing.png");
        write("out.d", TextOf(asOutput));
        write("Makefile", "include out.d\n");
        EXPECT_TRUE(RunTool(folder, "make", {raw})
                        .contains("No rule to make target 'missing.png', needed by '" + raw + "'"))
            << RunTool(folder, "make", {raw}).toStdString();
    }
}

// The old content is longer than the new, so writing over it without cutting it off would leave a
// tail behind. Hidden files are listed too, to catch a temporary file with a leading dot. A
// missing parent folder must be reported as an error.
TEST(DependencyFileTest, WriteReplacesTheFileAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("maps.d").toStdString();
    {
        QFile old(QString::fromStdString(path));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stale: content that is much longer than the new text\n");
    }
    DependencyFile record;
    record.AddOutput(0, "/o.png");
    record.AddInput("/i.png");
    std::string error;
    ASSERT_TRUE(record.Write(path, error)) << error;
    QFile written(QString::fromStdString(path));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), TextOf(record));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"maps.d"});

    EXPECT_FALSE(record.Write(dir.filePath("missing/maps.d").toStdString(), error));
    EXPECT_FALSE(error.empty());
}

} // namespace
