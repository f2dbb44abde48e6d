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
        {"a timed run replaces the default", 2000000, 4.0, 2e-6},
        {"too short to tell", 2000000, 0.01, 1e-7},
        {"too small to tell", 1000, 3.0, 1e-7},
        {"clock trouble", 1000000000, std::nan(""), 1e-7},
    };
    for (const auto& c : cases)
    {
        GenerationSpeed speed(1e-7);
        speed.Record(c.units, c.seconds);
        EXPECT_DOUBLE_EQ(speed.Seconds(1000000), c.expectedPerUnit * 1e6) << c.what;
    }

    GenerationSpeed speed(1e-7);
    speed.Record(10000000, 1.0);
    speed.Record(20000000, 1.0);
    EXPECT_DOUBLE_EQ(speed.Seconds(1000), 5e-5) << "the latest run wins";
}

// Before anything ran, a 2048 px set (a job of well under a second on one core) asks no
// question, while a job far beyond ten seconds still does.
TEST(GenerationSpeedTest, DefaultsWarnOnlyBeforeLongJobs)
{
    VantorCore core(VANTOR_RESOURCE_PATH);
    SetFolder folder;
    ASSERT_TRUE(core.LoadMultipleImageSets({folder.WriteGrey("A_Left.png", 2048, 2048, 0.5f)}));
    for (const ImageType map : {ImageType::Normal, ImageType::Depth, ImageType::AO})
        EXPECT_LT(core.EstimatedSeconds(map, false), VantorCore::LongProcessSeconds);

    core.depthRefinementSteps = 100000;
    core.aoBoxSize = 200;
    EXPECT_GT(core.EstimatedSeconds(ImageType::Depth, false), VantorCore::LongProcessSeconds);
    EXPECT_GT(core.EstimatedSeconds(ImageType::AO, false), VantorCore::LongProcessSeconds);
}
