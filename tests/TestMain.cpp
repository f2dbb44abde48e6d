// The test programs start their threading runtime as the shipped programs do: idle
// workers sleep instead of spinning on a machine the parallel tests share, and a broken
// registration another process left under this pid does not kill the run.
#include "WorkerPolicy.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    WorkerPolicy::SleepWhenIdle();
    // A death test's child then starts afresh: forked, it would inherit the started
    // runtime, which drops its state in a child, and the leak checker would see that.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
