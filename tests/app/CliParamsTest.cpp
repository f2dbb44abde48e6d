// The parameter strings the core composes for the batch tool.
#include "ProcessorFixture.h"
#include "VantorCore.h"

#include <gtest/gtest.h>

// No set is loaded, so the strings come from the defaults alone. Each option starts with a space.
// Bend, refinement steps and AO step size are left out at their defaults, while low frequency,
// cone gradient and box size are written even then.
TEST(CliParamsTest, StartValues)
{
    VantorCore core(TestResourcePath());
    EXPECT_EQ(core.GetNormalCLIParams(), " -nFlatFix");
    EXPECT_EQ(core.GetDepthCLIParams(), " -dLowFreq 0.2");
    EXPECT_EQ(core.GetAOCLIParams(), " -aoConeGrad 0.01 -aoBoxSize 5 -aoLightFlatness 0");
    EXPECT_EQ(core.GetPaletteCLIParams(), " -pHeight 32");
    EXPECT_EQ(core.GetAnisotropyCLIParams(), " -anisoExpandCount 3 -anisoType vector");
}

// Each row changes a few fields and compares the whole string, so an option that appears, vanishes
// or moves fails its row. An anisotropy format of 7, which has no name of its own, is written as
// vector, and 0.00001 comes out in exponent form.
TEST(CliParamsTest, ConditionalParts)
{
    struct
    {
        std::function<void(VantorCore&)> set;
        std::function<std::string(const VantorCore&)> get;
        std::string expected;
    } cases[] = {
        {[](VantorCore& c) { c.normalRotationAmount = 0.5f; }, &VantorCore::GetNormalCLIParams,
         " -nFlatFix"},
        {[](VantorCore& c)
         {
             // The amount of 0.5 in the row above writes no rotation at all; an amount of 1 writes
             // both amount and direction.
             c.normalRotationAmount = 1;
             c.normalRotationDirection = 45;
         },
         &VantorCore::GetNormalCLIParams, " -nRotAmount 1 -nRotDirect 45 -nFlatFix"},
        {[](VantorCore& c)
         {
             c.normalBend = 1.5f;
             c.autofixFlatNormals = false;
             c.flipNormalsY = true;
         },
         &VantorCore::GetNormalCLIParams, " -nBend 1.5 -nFlipY"},
        {[](VantorCore& c) { c.autofixFlatNormals = false; }, &VantorCore::GetNormalCLIParams, ""},
        {[](VantorCore& c) { c.depthRefinementSteps = 110; }, &VantorCore::GetDepthCLIParams,
         " -dLowFreq 0.2 -dRefSteps 110"},
        {[](VantorCore& c) { c.lowFrequencyEmphasis = 0.00001f; }, &VantorCore::GetDepthCLIParams,
         " -dLowFreq 1e-05"},
        {[](VantorCore& c)
         {
             // A step of 2 is written between box size and flatness; the default of 1 is not.
             c.aoStepSize = 2;
             c.aoConeGradient = -0.025f;
             c.aoLightFlatness = 0.3f;
         },
         &VantorCore::GetAOCLIParams,
         " -aoConeGrad -0.025 -aoBoxSize 5 -aoStepSize 2 -aoLightFlatness 0.3"},
        {[](VantorCore& c) { c.paletteSampleLighting = true; }, &VantorCore::GetPaletteCLIParams,
         " -pHeight 32 -pSampleLighting"},
        {[](VantorCore& c) { c.anisotropyFormat = 1; }, &VantorCore::GetAnisotropyCLIParams,
         " -anisoExpandCount 3 -anisoType doubleVector"},
        {[](VantorCore& c) { c.anisotropyFormat = 2; }, &VantorCore::GetAnisotropyCLIParams,
         " -anisoExpandCount 3 -anisoType angle"},
        {[](VantorCore& c) { c.anisotropyFormat = 7; }, &VantorCore::GetAnisotropyCLIParams,
         " -anisoExpandCount 3 -anisoType vector"},
    };
    for (const auto& c : cases)
    {
        // A new core for each row keeps one row's settings out of the next.
        VantorCore core(TestResourcePath());
        c.set(core);
        EXPECT_EQ(c.get(core), c.expected);
    }
}
