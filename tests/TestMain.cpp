// The test programs start their threading runtime as the shipped programs do: idle
// workers sleep instead of spinning on a machine the parallel tests share, and a broken
// registration another process left under this pid does not kill the run.
#include "WorkerPolicy.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    WorkerPolicy::SleepWhenIdle();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
