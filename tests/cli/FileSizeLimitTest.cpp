// Both programs under a file-size limit too small for anything (ulimit -f 0): they start
// or refuse with a reason, and never die of a signal.
#include "CliProcess.h"
#include "SetFolder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(FileSizeLimitTest, NoRoomToWriteIsSaidNeverASignal)
{
    SetFolder folder;
    folder.WriteFourProfiles("Hero", 8, 8, false);
    {
        QFile old(QString::fromStdString(folder.Path("Hero_Normal.png")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const std::string cli = "VantorCLI -source Hero_Left.png -nSave";
    struct Case
    {
        const char* what;
        std::string command;
        int exitCode;
        const char* said;
    };
    const Case cases[] = {
        // Only the soft limit: the runtime starts above it, and the map's write fails.
        {"soft limit 0", "ulimit -S -f 0; " + cli, 1, "Hero_Normal.png: File too large"},
        {"hard limit 0, batch tool", "ulimit -f 0; " + cli, 1,
         "VantorCLI: cannot start: the file-size limit (ulimit -f) of 0 bytes leaves no room"},
        {"hard limit 0, window",
         std::string("ulimit -f 0; QT_QPA_PLATFORM=offscreen '") + VANTOR_WINDOW_PATH + "'", 1,
         "Vantor cannot start: the file-size limit (ulimit -f) of 0 bytes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CliResult r = RunInShell(c.command, folder.Path(""));
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        QFile kept(QString::fromStdString(folder.Path("Hero_Normal.png")));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "old");
    }
}
} // namespace
