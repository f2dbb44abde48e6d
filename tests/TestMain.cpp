// The test programs start their threading runtime as the shipped programs do: idle
// workers sleep instead of spinning on a machine the parallel tests share, and a broken
// registration another process left under this pid does not kill the run.
#include "WorkerPolicy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    WorkerPolicy::SleepWhenIdle();
    // A death test's child then starts afresh: forked, it would inherit the started
    // runtime, which drops its state in a child, and the leak checker would see that.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The user's config folder (saved lighting, their own export presets) is the run's
    // own, so a test neither reads nor changes the user's. A death test's child shares
    // its parent's.
    std::string ownConfig;
    if (!std::getenv("VANTOR_TEST_CONFIG"))
    {
        std::string folder =
            (std::filesystem::temp_directory_path() / "vantor-test-config-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            return 1;
        ownConfig = folder;
        setenv("VANTOR_TEST_CONFIG", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!ownConfig.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(ownConfig, ignored);
    }
    return result;
}
