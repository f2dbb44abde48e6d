// Long-process warnings follow what this machine showed, not a fixed pixel count.
#include "GenerationSpeed.h"
#include "SetFolder.h"
#include "VantorCore.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(GenerationSpeedTest, LearnsFromRunsLongEnoughToTime)
{
    struct
    {
        const char* what;
        std::int64_t units;
        double seconds;
        double expectedPerUnit;
    } cases[] = {
        {"a timed run replaces the default", 1000000, 2.0, 2e-6},
        {"too short to tell", 1000000, 0.01, 1e-7},
        {"no units", 0, 3.0, 1e-7},
        {"clock trouble", 1000, std::nan(""), 1e-7},
    };
    for (const auto& c : cases)
    {
        GenerationSpeed speed(1e-7);
        speed.Record(c.units, c.seconds);
        EXPECT_DOUBLE_EQ(speed.Seconds(1000000), c.expectedPerUnit * 1e6) << c.what;
    }

    GenerationSpeed speed(1e-7);
    speed.Record(100, 1.0);
    speed.Record(1000, 1.0);
    EXPECT_DOUBLE_EQ(speed.Seconds(1000), 1.0) << "the latest run wins";
}

// Before anything ran, a 2048 px set (a job of well under a second on one core) asks no
// question, while a job far beyond ten seconds still does.
TEST(GenerationSpeedTest, DefaultsWarnOnlyBeforeLongJobs)
{
    VantorCore core(VANTOR_RESOURCE_PATH);
    SetFolder folder;
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.WriteGrey("A_Left.png", 2048, 2048, 0.5f)}));
    EXPECT_LT(core.EstimatedNormalsSeconds(false), VantorCore::LongProcessSeconds);
    EXPECT_LT(core.EstimatedDepthSeconds(false), VantorCore::LongProcessSeconds);
    EXPECT_LT(core.EstimatedAOSeconds(false), VantorCore::LongProcessSeconds);

    core.depthRefinementSteps = 100000;
    core.aoBoxSize = 200;
    EXPECT_GT(core.EstimatedDepthSeconds(false), VantorCore::LongProcessSeconds);
    EXPECT_GT(core.EstimatedAOSeconds(false), VantorCore::LongProcessSeconds);
}
