// Files and folders a user can hand the batch tool by mistake: each gets a message naming
// the file and the reason, a failing exit status, and leaves every existing file as it was.
#include "CliProcess.h"
#include "HostileFiles.h"
#include "SetFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cctype>
#include <functional>
#include <map>
#include <memory>

namespace
{
using Snapshot = std::map<std::string, QByteArray>;

// Every file under the folder with its bytes; folders, links and FIFOs are listed by what
// they are (a FIFO or a link to a device is never read).
Snapshot Take(const std::string& root)
{
    Snapshot files;
    QDirIterator it(QString::fromStdString(root),
                    QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const QString path = it.next();
        QFile file(path);
        const QFileInfo info = it.fileInfo();
        const std::string name =
            QDir(QString::fromStdString(root)).relativeFilePath(path).toStdString();
        if (info.isSymLink())
            files[name] = "<link to " + info.symLinkTarget().toUtf8() + ">";
        else if (info.isDir())
            files[name] = "<folder>";
        else if (!info.isFile())
            files[name] = "<special>";
        else
            files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return files;
}

// A guard for every FIFO the case made.
std::vector<std::unique_ptr<FifoWatchdog>> GuardFifos(const std::string& root)
{
    std::vector<std::unique_ptr<FifoWatchdog>> guards;
    QDirIterator it(QString::fromStdString(root), QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const std::string path = it.next().toStdString();
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
            guards.push_back(std::make_unique<FifoWatchdog>(path));
    }
    return guards;
}

// Opening for writing empties an existing file. A failed ASSERT leaves only this helper, so the
// calling case still goes on to run the tool.
void WriteBytes(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The rows fill this by position and may stop after the written files, which leaves the last two
// members at their defaults.
struct Case
{
    // Also becomes the test's name once everything but letters and digits is dropped, so it must
    // stay unique in that short form.
    const char* name;
    // Writes what the case needs into the folder and returns the -source argument.
    std::function<std::string(const SetFolder&)> prepare;
    std::vector<std::string> flags;
    int exitCode;
    std::vector<std::string> messages; // each must appear in the error output
    std::vector<std::string> written;  // files the run must (re)write; nothing else changes
    // Handed on to the call that starts the tool. The read-only folder needs it, because
    // permission bits do not hold back root.
    bool unprivileged = false;
    // Bytes any file the tool writes may reach (RLIMIT_FSIZE), -1 for no limit.
    long fileSizeLimit = -1;
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"missing file",
         [](const SetFolder& f) { return f.Path("Gone_Left.png"); },
         {"-nSave"},
         1,
         {"Gone_Left.png: no such file"},
         {}},
        {"a folder",
         [](const SetFolder& f)
         {
             QDir().mkpath(QString::fromStdString(f.Path("Dir_Left.png")));
             return f.Path("Dir_Left.png");
         },
         {"-nSave"},
         1,
         {"Dir_Left.png: is a folder, not an image file"},
         {}},
        {"zero-byte PNG",
         [](const SetFolder& f)
         {
             WriteBytes(f.Path("Zero_Left.png"), QByteArray());
             f.WriteProfile("Zero_Top.png", 8, 8, 0, 1);
             return f.Path("Zero_Left.png");
         },
         {"-nSave"},
         1,
         {"Zero_Left.png: cannot be read as an image"},
         {}},
        {"truncated PNG",
         [](const SetFolder& f)
         {
             f.WriteProfile("Cut_Left.png", 16, 16, 1, 0);
             f.WriteProfile("Cut_Top.png", 16, 16, 0, 1);
             WriteBytes(f.Path("Cut_Left.png"), ReadBytes(f.Path("Cut_Left.png")).left(60));
             return f.Path("Cut_Left.png");
         },
         {"-nSave"},
         1,
         {"Cut_Left.png: cannot be read as an image"},
         {}},
        {"20000 x 20000 header",
         [](const SetFolder& f)
         {
             WriteBytes(f.Path("Huge_Left.png"), PngWithoutPixels(20000, 20000));
             f.WriteProfile("Huge_Top.png", 8, 8, 0, 1);
             return f.Path("Huge_Left.png");
         },
         {"-nSave"},
         1,
         {"Huge_Left.png: cannot be read as an image: image is too large (20000 x 20000 pixels)"},
         {}},
        {"1 x 1 set",
         [](const SetFolder& f)
         {
             f.WriteFourProfiles("Dot", 1, 1, false);
             return f.Path("Dot_Left.png");
         },
         {"-nSave", "-dSave", "-aoSave"},
         0,
         {},
         {"Dot_Normal.png", "Dot_Depth.png", "Dot_AO.png"}},
        {"mismatched profile sizes",
         [](const SetFolder& f)
         {
             f.WriteFourProfiles("Odd", 8, 8, false);
             f.WriteProfile("Odd_Top.png", 4, 4, 0, 1);
             return f.Path("Odd_Left.png");
         },
         {"-nSave"},
         1,
         {"Odd_Left.png: To generate a normal map, all of the loaded lighting profile images "
          "must be of the same resolution."},
         {}},
        {"unwritable output folder",
         [](const SetFolder& f)
         {
             const QString locked = QString::fromStdString(f.Path("locked"));
             QDir().mkpath(locked);
             f.WriteFourProfiles("locked/Hero", 8, 8, false);
             const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                   QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
             // nobody must reach the set, but not write beside it.
             QFile::setPermissions(QString::fromStdString(f.Path("")),
                                   readOnly | QFile::WriteOwner);
             QFile::setPermissions(locked, readOnly);
             return f.Path("locked/Hero_Left.png");
         },
         {"-nSave"},
         1,
         {"Couldn't write the image file ", "locked/Hero_Normal.png: Permission denied"},
         {},
         true},
        {"existing output is a folder",
         [](const SetFolder& f)
         {
             f.WriteFourProfiles("Hero", 8, 8, false);
             QDir().mkpath(QString::fromStdString(f.Path("Hero_Normal.png/keep")));
             return f.Path("Hero_Left.png");
         },
         {"-nSave"},
         1,
         {"Couldn't write the image file ", "Hero_Normal.png: Is a directory"},
         {}},
        {"spaces and non-ASCII, replacing an old map",
         [](const SetFolder& f)
         {
             QDir().mkpath(QString::fromStdString(f.Path("Tür Ordner")));
             f.WriteFourProfiles("Tür Ordner/Hëro Zwei", 8, 8, false);
             WriteBytes(f.Path("Tür Ordner/Hëro Zwei_Normal.png"), "old");
             return f.Path("Tür Ordner/Hëro Zwei_Top.png");
         },
         {"-nSave"},
         0,
         {},
         {"Tür Ordner/Hëro Zwei_Normal.png"}},
        // Past the limit a write fails like a full disk rather than killing the tool.
        {"file size limit",
         [](const SetFolder& f)
         {
             f.WriteFourProfiles("Hero", 256, 256, false);
             WriteBytes(f.Path("Hero_Normal.png"), "old");
             return f.Path("Hero_Left.png");
         },
         {"-nSave"},
         1,
         {"Couldn't write the image file ", "Hero_Normal.png: File too large"},
         {},
         false,
         // Room for the small files a threading runtime makes at start, not for the map.
         8192},
        // Only regular files are read: a FIFO would block the run for ever and a device
        // would be read until memory ran out.
        {"named member is a FIFO",
         [](const SetFolder& f)
         {
             f.WriteFourProfiles("Pipe", 8, 8, false);
             MakeFifo(f.Path("Pipe_Left.png"));
             return f.Path("Pipe_Left.png");
         },
         {"-nSave"},
         1,
         {"Pipe_Left.png: cannot be read as an image: is a FIFO (named pipe), not a regular file"},
         {}},
        {"members beside it are a FIFO and a link to a device",
         [](const SetFolder& f)
         {
             f.WriteFourProfiles("Hero", 8, 8, false);
             MakeFifo(f.Path("Hero_Right.png"));
             LinkTo("/dev/zero", f.Path("Hero_Bottom.png"));
             return f.Path("Hero_Left.png");
         },
         {"-nSave"},
         0,
         {"Hero_Right.png: is a FIFO (named pipe), not a regular file",
          "Hero_Bottom.png: is a device, not a regular file"},
         {"Hero_Normal.png"}},
        {"normal map is a FIFO",
         [](const SetFolder& f)
         {
             f.WriteFourProfiles("Hero", 8, 8, false);
             MakeFifo(f.Path("Hero_Normal.png"));
             return f.Path("Hero_Left.png");
         },
         {"-dSave"},
         0,
         {"Hero_Normal.png: is a FIFO (named pipe), not a regular file"},
         {"Hero_Depth.png"}},
        // Outputs that would destroy what the line reads or writes are refused up front.
        {"render named as a member the line reads",
         [](const SetFolder& f)
         {
             f.WriteFourProfiles("Hero", 8, 8, true);
             return f.Path("Hero_Diffuse.png");
         },
         {"-nSave", "-render", "{base}_Left.png"},
         2,
         {"-render {base}_Left.png names ",
          "Hero_Left.png, which this line reads; nothing was run"},
         {}},
        {"render named as a map the line writes",
         [](const SetFolder& f)
         {
             f.WriteFourProfiles("Hero", 8, 8, false);
             return f.Path("Hero_Left.png");
         },
         {"-nSave", "-render", "{base}_Normal.png"},
         2,
         {"Hero_Normal.png, which this line writes; nothing was run"},
         {}},
        {"dependency file for a name with a line break",
         [](const SetFolder& f)
         {
             f.WriteFourProfiles("Two\nLines", 8, 8, false);
             return f.Path("Two\nLines_Left.png");
         },
         {"-nSave", "-depfile", "maps.d"},
         2,
         {"cannot write the dependency file maps.d: the name ", "has a line break"},
         {}},
        // A map's name that is a link is replaced by the map; where it pointed is untouched.
        {"map name links out of the set's folder",
         [](const SetFolder& f)
         {
             QDir().mkpath(QString::fromStdString(f.Path("set")));
             f.WriteFourProfiles("set/Hero", 8, 8, false);
             WriteBytes(f.Path("victim.txt"), "keep");
             LinkTo("../victim.txt", f.Path("set/Hero_Normal.png"));
             LinkTo("../victim.txt", f.Path("set/Hero_Depth.png"));
             return f.Path("set/Hero_Left.png");
         },
         {"-nSave", "-dSave"},
         0,
         {},
         {"set/Hero_Normal.png", "set/Hero_Depth.png"}},
    };
    return cases;
}
} // namespace

class VantorCliBadInputTest : public ::testing::TestWithParam<Case>
{
};

// One test per case, so they run side by side.
TEST_P(VantorCliBadInputTest, NamesFileAndReasonAndKeepsExistingFiles)
{
    const Case& c = GetParam();
    SetFolder folder;
    const std::string source = c.prepare(folder);
    const Snapshot before = Take(folder.Path(""));
    const auto guards = GuardFifos(folder.Path(""));
    std::vector<std::string> args = {"-source", source};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    CliResult r;
    {
        const FileSizeLimit limit(c.fileSizeLimit);
        r = RunCli(CliCall{args, {}, c.unprivileged});
    }
    QFile::setPermissions(QString::fromStdString(folder.Path("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    // Refusals and members left out go to the error output, the log to the output.
    for (const std::string& message : c.messages)
        EXPECT_NE((r.err + r.out).find(message), std::string::npos) << message << "\n" << r.err;
    for (const auto& guard : guards)
        EXPECT_FALSE(guard->Fired());
    Snapshot after = Take(folder.Path(""));
    for (const std::string& name : c.written)
    {
        ASSERT_TRUE(after.count(name)) << name;
        EXPECT_FALSE(Image(folder.Path(name)).IsEmpty()) << name;
        after.erase(name);
    }
    Snapshot unchanged = before;
    for (const std::string& name : c.written)
        unchanged.erase(name);
    // No half-written or temporary file is left beside the targets either.
    EXPECT_EQ(after, unchanged);
}

INSTANTIATE_TEST_SUITE_P(Inputs, VantorCliBadInputTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info)
                         {
                             // Test names may not hold spaces or punctuation, so "1 x 1 set"
                             // becomes "1x1set". The cast is needed because isalnum is undefined
                             // for negative char values.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });
