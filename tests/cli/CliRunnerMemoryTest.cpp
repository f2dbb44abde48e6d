// A set whose buffers cannot be had is refused with its size; the other sets still run.
#include "CliRunner.h"
#include "ProcessorFixture.h"
#include "SetFolder.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(CliRunnerMemoryTest, SetTooLargeForMemoryFailsAlone)
{
    SetFolder folder;
    folder.WriteFourProfiles("Big", 64, 32, false);
    folder.WriteFourProfiles("Small", 8, 8, false);
    std::ostringstream errors;
    CliRunner runner(TestResourcePath(), errors);
    // Room for the small set's buffers only (normal and depth pyramids: no flow buffer is
    // made without an anisotropy map).
    runner.SetBufferLimit(16 * 1024);
    CliOptions options;
    options.sources = {folder.Path("Big_Left.png"), folder.Path("Small_Left.png")};
    options.saveNormal = true;
    options.saveDepth = true;

    EXPECT_EQ(runner.Run(options), 1);
    EXPECT_NE(errors.str().find(folder.Path("Big_Left.png") +
                                ": not enough memory for this set (64 x 32 pixels, 43 KB of "
                                "working buffers)"),
              std::string::npos)
        << errors.str();
    EXPECT_FALSE(folder.Exists("Big_Normal.png"));
    EXPECT_FALSE(folder.Exists("Big_Depth.png"));
    EXPECT_TRUE(folder.Exists("Small_Normal.png"));
    EXPECT_TRUE(folder.Exists("Small_Depth.png"));
}
