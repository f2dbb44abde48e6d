#include "BatchPeers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string Folder(const QTemporaryDir& dir)
{
    return dir.path().toStdString() + "/workers";
}
} // namespace

// Every holder counts every other; a holder that ends gives its place back at once.
TEST(BatchPeersTest, EachProcessSeesTheOthersAndTakesAnEvenShare)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<BatchPeers>> peers;
    for (int k = 0; k < 3; ++k)
        peers.push_back(std::make_unique<BatchPeers>(Folder(dir)));
    for (const auto& p : peers)
    {
        ASSERT_TRUE(p->Present());
        EXPECT_EQ(p->Count(), 3);
    }
    const struct
    {
        int workers;
        int share;
    } shares[] = {{15, 5}, {16, 5}, {3, 1}, {2, 1}, {1, 1}};
    for (const auto& c : shares)
        EXPECT_EQ(peers[0]->Share(c.workers), c.share) << c.workers;

    peers.pop_back();
    EXPECT_EQ(peers[0]->Count(), 2);
    peers.pop_back();
    EXPECT_EQ(peers[0]->Count(), 1);
    EXPECT_EQ(peers[0]->Share(15), 15);
}

// When every place is taken, a newcomer does not take the whole machine.
TEST(BatchPeersTest, ANewcomerToAFullFolderTakesOneWorker)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<BatchPeers>> peers;
    for (int k = 0; k < BatchPeers::Places; ++k)
        peers.push_back(std::make_unique<BatchPeers>(Folder(dir)));
    const BatchPeers late(Folder(dir));
    EXPECT_FALSE(late.Present());
    EXPECT_EQ(late.Share(15), 1);
}

// A folder others could write to, or one reached through a link, could be used to make
// a run give up its cores or to create files elsewhere: it is not used, and the run
// keeps every worker.
TEST(BatchPeersTest, AFolderThatIsNotPrivateIsNotUsed)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    ASSERT_EQ(mkdir((base + "/open").c_str(), 0700), 0);
    ASSERT_EQ(chmod((base + "/open").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((base + "/private").c_str(), 0700), 0);
    ASSERT_EQ(symlink((base + "/private").c_str(), (base + "/link").c_str()), 0);
    ASSERT_EQ(close(creat((base + "/file").c_str(), 0600)), 0);
    const struct
    {
        const char* name;
        std::string folder;
    } cases[] = {
        {"writable by others", base + "/open"},
        {"a link to a folder", base + "/link"},
        {"under a file", base + "/file/workers"},
        {"a file", base + "/file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const BatchPeers peers(c.folder);
        EXPECT_FALSE(peers.Present());
        EXPECT_EQ(peers.Count(), 1);
        EXPECT_EQ(peers.Share(15), 15);
    }
}
