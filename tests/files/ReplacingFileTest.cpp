/*
 * Checks that a file is replaced as a whole or not at all: data is written out of sight, and the
 * name changes hands only on commit. The tests write through WriteReplacing in one call, through a
 * ReplacingFile that is opened, written and then committed or discarded, or inside a
 * ReplacingGroup that puts off the naming until it closes. Afterwards they look at contents, modes
 * and the folder listing, since a stray temporary file counts as a failure too.
 */
#include "ReplacingFile.h"
#include "HostileFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <sstream>

namespace
{
class ReplacingFileTest : public ::testing::Test
{
protected:
    // Output goes into a subfolder, so its listing holds nothing but what the writes left there,
    // while files that must stay untouched can sit outside it.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder.path() + "/set")); }
    std::string Path(const std::string& name) const
    {
        return folder.path().toStdString() + "/" + name;
    }
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, so compare with contents that are not
    // empty.
    std::string Read(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // lstat looks at the link itself; stat would follow it and report the target.
    bool IsLink(const std::string& name) const
    {
        struct stat info;
        return ::lstat(Path(name).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    }
    // Only the names a test made: no temporary file may stay behind.
    QStringList Names(const char* sub) const
    {
        // QDir::System also brings in dangling links and special files. The list comes sorted by
        // name, which allows comparing it with a fixed list.
        return QDir(folder.path() + "/" + sub).entryList(QDir::Files | QDir::System);
    }
    QTemporaryDir folder;
};

} // namespace

TEST_F(ReplacingFileTest, LinkIsReplacedAndWhatItPointsToIsNeverWritten)
{
    Write("victim.txt", "keep me");
    Write("set/own.png", "old");
    struct Case
    {
        const char* name;
        const char* pointsTo;
    };
    // The targets are relative to the link's own folder: an existing file outside it, a path whose
    // folders do not exist, and a neighbour in the same folder.
    const Case cases[] = {
        {"set/Hero_Normal.png", "../victim.txt"},
        {"set/dangling.png", "../nowhere/at/all.png"},
        {"set/own-link.png", "own.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LinkTo(c.pointsTo, Path(c.name)));
        std::string error;
        ASSERT_TRUE(WriteReplacing(Path(c.name), "new", 3, error)) << error;
        EXPECT_FALSE(IsLink(c.name));
        EXPECT_EQ(Read(c.name), "new");
    }
    EXPECT_EQ(Read("victim.txt"), "keep me");
    EXPECT_EQ(Read("set/own.png"), "old");
    // Writing through the dangling link must not have created the folders it names.
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/nowhere"));
    // The three links, now files, and own.png.
    EXPECT_EQ(Names("set").size(), 4);
}

TEST_F(ReplacingFileTest, ReplacedFileKeepsItsModeButNotALinkTargets)
{
    Write("private.txt", "secret");
    ASSERT_EQ(::chmod(Path("private.txt").c_str(), 0600), 0);
    Write("wide.txt", "x");
    // An unusual mode, so finding it on the new file would mean it was copied from the link's
    // target.
    ASSERT_EQ(::chmod(Path("wide.txt").c_str(), 0604), 0);
    ASSERT_TRUE(LinkTo("wide.txt", Path("link.txt")));
    std::string error;
    ASSERT_TRUE(WriteReplacing(Path("private.txt"), "new", 3, error));
    ASSERT_TRUE(WriteReplacing(Path("link.txt"), "new", 3, error));
    struct stat replaced, linked;
    ASSERT_EQ(::stat(Path("private.txt").c_str(), &replaced), 0);
    ASSERT_EQ(::stat(Path("link.txt").c_str(), &linked), 0);
    EXPECT_EQ(replaced.st_mode & 0777, 0600u);
    EXPECT_NE(linked.st_mode & 0777, 0604u); // a new file's mode, from the umask
}

// The first two rows write 100000 bytes under a limit of 1000, and the third aims at a missing
// folder. The reasons are the system's own texts for these errors, passed on unchanged.
TEST_F(ReplacingFileTest, FailedWriteGivesTheSystemsReasonAndKeepsTheOldFile)
{
    Write("set/render.png", "old render");
    const std::string big(100000, 'x');
    struct Case
    {
        const char* what;
        std::function<bool(std::string&)> write;
        const char* reason;
    };
    const Case cases[] = {
        {"in one call",
         [&](std::string& error)
         { return WriteReplacing(Path("set/render.png"), big.data(), big.size(), error); },
         "File too large"},
        {"through the stream, as the GIF encoder writes",
         [&](std::string& error)
         {
             ReplacingFile file;
             if (!file.Open(Path("set/render.png")))
                 return false;
             // The result of fputc is ignored on purpose: the stream buffers, so an error may
             // surface long after the byte that caused it. Commit has to report it, and Error is
             // read only after that.
             for (char c : big)
                 std::fputc(c, file.Stream());
             const bool ok = file.Commit();
             error = file.Error();
             return ok;
         },
         "File too large"},
        {"into a folder that is not there",
         [&](std::string& error) { return WriteReplacing(Path("gone/render.png"), "x", 1, error); },
         "No such file or directory"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string error;
        bool written;
        {
            // The limit lives only for the write and is gone before the checks below run.
            const FileSizeLimit limit(1000);
            written = c.write(error);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(Read("set/render.png"), "old render");
        EXPECT_EQ(Names("set"), QStringList{"render.png"});
    }
}

// A file is written without a name until it is complete; a name that turns up meanwhile
// (or a dangling link) is replaced as an existing file is, and a failed write leaves
// nothing in the folder either way.
TEST_F(ReplacingFileTest, ANewNameAppearsOnlyWhenCompleteAndOneTakenMeanwhileIsReplaced)
{
    // A fixed umask makes the mode predictable: 0666 without 022 is 0644. It belongs to the whole
    // process, so the old one is put back at the end.
    const mode_t mask = ::umask(022);
    ReplacingFile fresh;
    ASSERT_TRUE(fresh.Open(Path("set/new.png")));
    ASSERT_TRUE(fresh.Write("new", 3));
    EXPECT_TRUE(Names("set").isEmpty());
    ASSERT_TRUE(fresh.Commit()) << fresh.Error();
    EXPECT_EQ(Read("set/new.png"), "new");
    struct stat info;
    ASSERT_EQ(::stat(Path("set/new.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    ReplacingFile raced;
    ASSERT_TRUE(raced.Open(Path("set/raced.png")));
    ASSERT_TRUE(raced.Write("mine", 4));
    // This is the fixture's Write, standing in for another program that takes the name between
    // Open and Commit.
    Write("set/raced.png", "someone else's");
    ASSERT_TRUE(raced.Commit()) << raced.Error();
    EXPECT_EQ(Read("set/raced.png"), "mine");

    ReplacingFile dropped;
    ASSERT_TRUE(dropped.Open(Path("set/dropped.png")));
    ASSERT_TRUE(dropped.Write("never", 5));
    dropped.Discard();
    EXPECT_EQ(Names("set"), (QStringList{"new.png", "raced.png"}));

    // An existing file is replaced the same way: no second name while it is written.
    ReplacingFile again;
    ASSERT_TRUE(again.Open(Path("set/new.png")));
    ASSERT_TRUE(again.Write("newer", 5));
    EXPECT_EQ(Names("set"), (QStringList{"new.png", "raced.png"}));
    // Until Commit, anyone reading the name still gets the old contents.
    EXPECT_EQ(Read("set/new.png"), "new");
    ASSERT_TRUE(again.Commit()) << again.Error();
    EXPECT_EQ(Read("set/new.png"), "newer");
    EXPECT_EQ(Names("set"), (QStringList{"new.png", "raced.png"}));
    ::umask(mask);
}

// Files committed while a group is open get their names only when it closes, all
// flushed first; one that cannot be named then is given back with the reason, and a
// group dropped unclosed leaves nothing behind.
TEST_F(ReplacingFileTest, AGroupNamesItsFilesWhenItCloses)
{
    // This folder exists while the files are written and is removed before the group closes, so
    // that one naming fails.
    ASSERT_TRUE(QDir().mkpath(folder.path() + "/gone"));
    Write("set/old.png", "old");
    {
        ReplacingGroup group;
        // The group registers itself on construction, and WriteReplacing finds it without being
        // passed it. Close clears the registration.
        EXPECT_EQ(ReplacingGroup::Current(), &group);
        for (const char* name : {"set/new.png", "set/old.png", "gone/lost.png"})
        {
            std::string error;
            // Each file holds its own name, so mixed-up contents would show. Both names under set/
            // are 11 characters; the longer "gone/lost.png" is cut to 11, but its contents are
            // never read. Success here means written, not yet named.
            EXPECT_TRUE(WriteReplacing(Path(name), name, 11, error)) << error;
        }
        EXPECT_FALSE(Names("set").contains("new.png"));
        EXPECT_EQ(Read("set/old.png"), "old");
        // rmdir works only on an empty folder, so this also shows that the waiting file has no
        // entry there.
        ASSERT_TRUE(QDir().rmdir(folder.path() + "/gone"));
        const auto failed = group.Close();
        EXPECT_EQ(ReplacingGroup::Current(), nullptr);
        // One failure does not stop the rest: the other two files still get their names, as
        // checked after the block.
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].first, Path("gone/lost.png"));
        EXPECT_FALSE(failed[0].second.empty());
    }
    EXPECT_EQ(Names("set"), (QStringList{"new.png", "old.png"}));
    EXPECT_EQ(Read("set/new.png"), "set/new.png");
    EXPECT_EQ(Read("set/old.png"), "set/old.png");
    {
        // Goes out of scope without Close, so both the new name and the replacement of old.png
        // must come to nothing.
        ReplacingGroup dropped;
        std::string error;
        EXPECT_TRUE(WriteReplacing(Path("set/dropped.png"), "x", 1, error));
        EXPECT_TRUE(WriteReplacing(Path("set/old.png"), "y", 1, error));
    }
    EXPECT_EQ(Names("set"), (QStringList{"new.png", "old.png"}));
    EXPECT_EQ(Read("set/old.png"), "set/old.png");
}
