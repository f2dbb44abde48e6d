/*
 * Checks that opening accepts regular files, directly or through a link, and turns down folders,
 * pipes, devices and sockets with a reason instead of waiting on them. Reading is then bounded by
 * a cap on the bytes actually read, whatever size was seen at opening. Each test builds its files
 * in a temporary folder of its own, opens them by path and compares both the result and the exact
 * message.
 */
#include "RegularFile.h"
#include "HostileFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <fstream>
#include <functional>

namespace
{
class RegularFileTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const
    {
        return folder.path().toStdString() + "/" + name;
    }
    // The temporary stream closes at the end of the statement, so the bytes are on disk on return.
    // An existing file is emptied and refilled in place, which lets a reader that already has it
    // open see the new contents.
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    QTemporaryDir folder;
};

// Holds a listening socket at a path for as long as it lives.
struct SocketAt
{
    explicit SocketAt(const std::string& path)
    {
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // bind is what creates the socket file at the path. The zeroed address and the copy of one
        // byte less than the field keep the path terminated.
        bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~SocketAt() { ::close(fd); }
    int fd;
    bool bound;
};
} // namespace

TEST_F(RegularFileTest, OnlyRegularFilesOpenAndNothingElseBlocks)
{
    Write("plain.txt", "four");
    ASSERT_TRUE(MakeFifo(Path("pipe")));
    ASSERT_TRUE(LinkTo(Path("pipe"), Path("link-to-pipe")));
    ASSERT_TRUE(LinkTo("/dev/zero", Path("zero")));
    ASSERT_TRUE(LinkTo(Path("plain.txt"), Path("link-to-plain")));
    const SocketAt socket(Path("socket"));
    ASSERT_TRUE(socket.bound);
    struct Case
    {
        const char* name;
        const char* error; // empty when the file opens
    };
    // Links are followed and judged by what they lead to, so a linked pipe gives the same reason
    // as the pipe itself.
    const Case cases[] = {
        {"plain.txt", ""},
        {"link-to-plain", ""},
        {"absent", "File not found"},
        {".", "is a folder, not a file"},
        {"pipe", "is a FIFO (named pipe), not a regular file"},
        {"link-to-pipe", "is a FIFO (named pipe), not a regular file"},
        {"zero", "is a device, not a regular file"},
        {"socket", "is a socket, not a regular file"},
    };
    // Opening a FIFO for reading normally waits for a writer, and none comes here. The watchdog
    // has to exist before the loop reaches "pipe".
    const FifoWatchdog watchdog(Path("pipe"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RegularFile file;
        std::string error;
        const bool opened = file.Open(Path(c.name), error);
        EXPECT_EQ(opened, *c.error == '\0');
        EXPECT_EQ(error, c.error);
        if (opened)
        {
            EXPECT_EQ(file.Size(), 4);
            std::string bytes;
            EXPECT_TRUE(file.ReadAll(16, bytes, error));
            EXPECT_EQ(bytes, "four");
        }
    }
    EXPECT_FALSE(watchdog.Fired());
}

TEST_F(RegularFileTest, ReadingStopsAtTheCap)
{
    Write("eight", "12345678");
    Write("empty", "");
    struct Case
    {
        const char* name;
        std::size_t cap;
        bool read;
    };
    // The cap is inclusive: 8 bytes pass under 8 and fail under 7, and an empty file passes even
    // under 0.
    const Case cases[] = {
        {"eight", 8, true},
        {"eight", 7, false},
        {"eight", 0, false},
        {"empty", 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " under " + std::to_string(c.cap));
        // Starts with old contents so that a refusal must be seen to clear them.
        std::string bytes = "stale", error;
        EXPECT_EQ(ReadRegularFile(Path(c.name), c.cap, bytes, error), c.read);
        // In the rows that succeed the cap equals the file's length, so it doubles as the expected
        // size.
        if (c.read)
            EXPECT_EQ(bytes.size(), c.cap);
        else
        {
            EXPECT_TRUE(bytes.empty());
            EXPECT_EQ(error, "is too large (more than " + std::to_string(c.cap) + " bytes)");
        }
    }
    // 256u << 20 is 268435456 bytes, which is 256 times 1048576.
    EXPECT_EQ(RegularFile::Amount(256u << 20), "256 MB");
}

// A file that grows after it was opened is read on, never past the cap.
TEST_F(RegularFileTest, GrowingFileIsCappedByWhatIsReadNotBySize)
{
    Write("log", "");
    RegularFile file;
    std::string error;
    ASSERT_TRUE(file.Open(Path("log"), error));
    EXPECT_EQ(file.Size(), 0);
    // Refills the file behind the open reader, whose size was taken as 0.
    Write("log", std::string(200000, 'x'));
    std::string bytes;
    EXPECT_FALSE(file.ReadAll(100000, bytes, error));
    EXPECT_EQ(error, "is too large (more than 100000 bytes)");
    // Opening again with the same object starts from the beginning, and a cap of exactly 200000
    // lets the whole file through.
    ASSERT_TRUE(file.Open(Path("log"), error));
    EXPECT_TRUE(file.ReadAll(200000, bytes, error));
    EXPECT_EQ(bytes.size(), 200000u);
}
