/*
 * Feeds option lines to CliParser::Parse and checks the CliOptions or the error text that come
 * back. Each line is written as one string and cut by SplitWords into the words Parse takes. The
 * first test runs a full circle: a table row is put into a VantorCore, the core composes its
 * option strings, and the parsed result is compared with the row. The later tests cover flags,
 * refused values with their messages, and the worker count, which can also come from plain text
 * read by WorkerPolicy::ParseWorkerCount.
 */
#include "CliParser.h"
#include "CliProcess.h"
#include "ProcessorFixture.h"
#include "VantorCore.h"
#include "WorkerPolicy.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

// Rows of the table below fill these fields by position, so the order here is part of the data:
// moving a field would shift values silently wherever the types still convert. A new field also
// needs a line in Apply and an expectation in the test.
struct Parameters
{
    float rotAmount, rotDirection, bend;
    bool flatFix, flipY;
    float lowFreq;
    int steps;
    float cone;
    int box, step;
    float flatness;
    int paletteHeight;
    bool sampleLighting;
    int expansions, format;
};

// Assigns each field of the row, so no composed value rests on what a new core happens to start
// with.
void Apply(const Parameters& p, VantorCore& core)
{
    core.normalRotationAmount = p.rotAmount;
    core.normalRotationDirection = p.rotDirection;
    core.normalBend = p.bend;
    core.autofixFlatNormals = p.flatFix;
    core.flipNormalsY = p.flipY;
    core.lowFrequencyEmphasis = p.lowFreq;
    core.depthRefinementSteps = p.steps;
    core.aoConeGradient = p.cone;
    core.aoBoxSize = p.box;
    core.aoStepSize = p.step;
    core.aoLightFlatness = p.flatness;
    core.paletteHeight = p.paletteHeight;
    core.paletteSampleLighting = p.sampleLighting;
    core.anisotropyExpansionCount = p.expansions;
    core.anisotropyFormat = p.format;
}
} // namespace

// Every value the interface can set survives the trip through the composed strings.
TEST(CliParserTest, ComposedStringsParseBackToTheSameParameters)
{
    // The comparisons are exact, floats included, so values such as 3.33333f and -0.017f also test
    // that the composed text carries enough digits to give the same float back. Rotation amounts
    // lie on both sides of the 0.5 limit used below: 0 in the first row, 0.75 in the fourth. No
    // row holds -1, which the checks use to stand for an absent option.
    const Parameters table[] = {
        {0, 0, 1, true, false, 0.2f, 100, 0.01f, 5, 1, 0, 32, false, 3, 0},
        {45, 90, 1.5f, false, true, 0, 1, -0.1f, 1, 10, 1, 2, true, 0, 1},
        {12.5f, 359, 0.05f, true, true, 1, 1000, 0.001f, 100, 3, 0.3f, 256, false, 20, 2},
        {0.75f, -30, 3.33333f, false, false, 0.35f, 110, -0.017f, 37, 7, 0.9f, 17, true, 11, 0},
        {1, 0.125f, 1, true, false, 0.05f, 990, 0.1f, 2, 2, 0.1f, 100, false, 1, 2},
    };
    for (const Parameters& p : table)
    {
        VantorCore core(TestResourcePath());
        Apply(p, core);
        // The strings are joined with nothing between them, so each has to bring its own leading
        // space; otherwise its first option would run into the file name or value before it.
        const std::string line = "-source a_Diffuse.png" + core.GetNormalCLIParams() +
                                 core.GetDepthCLIParams() + core.GetAOCLIParams() +
                                 core.GetPaletteCLIParams() + core.GetAnisotropyCLIParams() +
                                 " -nSave";
        CliOptions o;
        std::string error;
        ASSERT_TRUE(CliParser::Parse(SplitWords(line), o, error)) << error << "\n" << line;
        // Absent values fall back to the start values, which is what the strings rely on.
        VantorCore start(TestResourcePath());
        // A rotation of 0.5 or less is expected to be left out of the line together with its
        // direction. The fourth row, 0.75 and -30, must bring both options; the first, with 0,
        // must bring neither.
        if (p.rotAmount > 0.5f)
        {
            EXPECT_EQ(o.normalRotationAmount.value_or(-1), p.rotAmount) << line;
            EXPECT_EQ(o.normalRotationDirection.value_or(-1), p.rotDirection) << line;
        }
        else
        {
            // An optional tested this way tells whether it holds a value, so even a stored 0 would
            // fail here.
            EXPECT_FALSE(o.normalRotationAmount || o.normalRotationDirection) << line;
        }
        // Bend, depth steps and step size may be missing from the line, and then the start value
        // must equal the row's. Options read with value_or(-1) have no such way out: left out,
        // they give -1 and fail.
        EXPECT_EQ(o.normalBend.value_or(start.normalBend), p.bend) << line;
        EXPECT_EQ(o.flatFix, p.flatFix);
        EXPECT_EQ(o.flipY, p.flipY);
        EXPECT_EQ(o.lowFrequencyEmphasis.value_or(-1), p.lowFreq) << line;
        EXPECT_EQ(o.depthRefinementSteps.value_or(start.depthRefinementSteps), p.steps);
        EXPECT_EQ(o.aoConeGradient.value_or(-1), p.cone) << line;
        EXPECT_EQ(o.aoBoxSize.value_or(-1), p.box);
        EXPECT_EQ(o.aoStepSize.value_or(start.aoStepSize), p.step);
        EXPECT_EQ(o.aoLightFlatness.value_or(-1), p.flatness) << line;
        EXPECT_EQ(o.paletteHeight.value_or(-1), p.paletteHeight);
        EXPECT_EQ(o.paletteSampleLighting, p.sampleLighting);
        EXPECT_EQ(o.anisotropyExpansionCount.value_or(-1), p.expansions);
        EXPECT_EQ(o.anisotropyFormat.value_or(-1), p.format);
    }
}

// The flags stand before the sources and in mixed order, which must make no difference. The
// sources, in contrast, must keep the order they were given in.
TEST(CliParserTest, SaveFlagsAndOrder)
{
    CliOptions o;
    std::string error;
    ASSERT_TRUE(CliParser::Parse(SplitWords("-aSave -iSave -pSave -aoSave -noSave -ndSave -dSave "
                                            "-nSave -sSave -source x_Left.png -source y_Top.png"),
                                 o, error));
    EXPECT_TRUE(o.saveNormal && o.saveDepth && o.saveNormalDepth && o.saveNormalOpacity &&
                o.saveAO && o.savePalette && o.saveIndex && o.saveAnisotropy && o.saveSpecular);
    EXPECT_EQ(o.sources, (std::vector<std::string>{"x_Left.png", "y_Top.png"}));
}

TEST(CliParserTest, DepfileOutputFolderAndVersion)
{
    CliOptions o;
    std::string error;
    ASSERT_TRUE(CliParser::Parse(
        SplitWords("-source a_Left.png -depfile maps.d -outDir build/maps -nSave --verbose"), o,
        error));
    EXPECT_EQ(o.depfile, "maps.d");
    EXPECT_EQ(o.outputFolder, "build/maps");
    EXPECT_TRUE(o.verbose);
    EXPECT_TRUE(o.saveNormal);
    // Asks for nothing else, so it needs neither a set nor a save flag.
    CliOptions version;
    ASSERT_TRUE(CliParser::Parse(SplitWords("--version"), version, error)) << error;
    EXPECT_TRUE(version.version);
}

TEST(CliParserTest, SpineInfoNeedsNoSetOrSaveFlag)
{
    CliOptions o;
    std::string error;
    ASSERT_TRUE(CliParser::Parse(SplitWords("-spineInfo art/hero.json"), o, error)) << error;
    // Comparing with a filled optional makes an absent value a plain mismatch, with no need to
    // look inside it first.
    EXPECT_EQ(o.spineInfo, std::optional<std::string>("art/hero.json"));
    EXPECT_TRUE(o.sources.empty());
}

TEST(CliParserTest, BadValuesAreRefused)
{
    struct
    {
        // The second string only has to occur somewhere in the message, so some rows give just its
        // telling part. Rows at a limit use the nearest refused value, such as 0 and 1025 for
        // -threads, whose accepted ends 1 and 1024 are in the next test.
        std::string line, error;
    } cases[] = {
        {"-source a_Left.png -aoSave -aoStepSize 0", "-aoStepSize must be from 1 to 1000, not 0"},
        {"-source a_Left.png -aoSave -aoBoxSize -3", "-aoBoxSize must be from 1"},
        {"-source a_Left.png -dSave -dRefSteps 2.5", "invalid whole number '2.5' after -dRefSteps"},
        {"-source a_Left.png -dSave -dRefSteps 99999999999", "invalid whole number"},
        {"-source a_Left.png -pSave -pHeight 0", "-pHeight must be from 1"},
        {"-source a_Left.png -aSave -anisoType radial", "unknown anisotropy type 'radial'"},
        {"-source a_Left.png -aSave -anisoExpandCount -1", "-anisoExpandCount must be from 0"},
        {"-source a_Left.png -aoSave -aoConeGrad inf", "invalid number 'inf'"},
        {"-source a_Left.png -nsave", "unknown option '-nsave'"},
        {"-source", "missing value after -source"},
        {"-source a_Left.png -nSave -depfile", "missing value after -depfile"},
        {"-source a_Left.png -nSave -outDir", "missing value after -outDir"},
        {"-spineInfo", "missing value after -spineInfo"},
        {"-spineInfo rig.json -source a_Left.png", "-spineInfo describes a skeleton only"},
        {"-spineInfo rig.json -nSave", "-spineInfo describes a skeleton only"},
        {"-source a_Left.png -nSave -threads 0", "-threads must be from 1 to 1024, not 0"},
        {"-source a_Left.png -nSave -threads 1025", "-threads must be from 1 to 1024"},
        {"-source a_Left.png -nSave -threads all", "invalid whole number 'all' after -threads"},
        {"-source a_Left.png -nSave -threads", "missing value after -threads"},
        {"-source a_Diffuse.png -nSave -nSource both",
         "unknown normal source 'both' after -nSource (profiles, picture or blend)"},
        {"-source a_Diffuse.png -nSave -picBevelProfile soft",
         "unknown bevel profile 'soft' after -picBevelProfile (linear, round or sharp)"},
        {"-source a_Diffuse.png -nSave -picDetailChannel alpha", "unknown detail channel 'alpha'"},
        {"-source a_Diffuse.png -nSave -picKey magenta", "invalid colour 'magenta' after -picKey"},
        {"-source a_Diffuse.png -nSave -picKey #ff00f", "invalid colour '#ff00f'"},
        {"-source a_Diffuse.png -nSave -picDetailRadius 0",
         "-picDetailRadius must be from 1 to 64"},
        {"-source a_Diffuse.png -nSave -picBevelWidth 0", "-picBevelWidth must be from 1"},
        {"-source a_Diffuse.png -nSave -picKeyTolerance 256", "-picKeyTolerance must be from 0"},
        {"-source a_Diffuse.png -sSave -sBlur 65", "-sBlur must be from 0 to 64"},
        {"-source a_Diffuse.png -sSave -sContrast nan", "invalid number 'nan' after -sContrast"},
    };
    for (const auto& c : cases)
    {
        // New for each case, so a message left by an earlier line cannot satisfy the search below.
        CliOptions o;
        std::string error;
        EXPECT_FALSE(CliParser::Parse(SplitWords(c.line), o, error)) << c.line;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// A worker count is kept as given; left out, the program picks one.
TEST(CliParserTest, ThreadsSetTheWorkerCount)
{
    const struct
    {
        std::string line;
        std::optional<int> threads;
    } cases[] = {
        {"-source a_Left.png -nSave", std::nullopt},
        {"-threads 1 -source a_Left.png -nSave", 1},
        {"-source a_Left.png -nSave -threads 1024", 1024},
        {"-source a_Left.png -threads 7 -nSave -threads 3", 3},
    };
    // The last row gives -threads twice, 7 and then 3, and the later value must win.
    for (const auto& c : cases)
    {
        CliOptions o;
        std::string error;
        ASSERT_TRUE(CliParser::Parse(SplitWords(c.line), o, error)) << c.line << ": " << error;
        EXPECT_EQ(o.threads, c.threads) << c.line;
    }
    EXPECT_NE(CliParser::Usage().find("-threads <n>"), std::string::npos);
}

// The same range as -threads, 1 to 1024, but a bad value gives no message: the result is 0, which
// is never a valid count. The whole text must be a number, so "4 " with its trailing space gives
// 0, as do empty text and a number too long for an integer.
TEST(CliParserTest, WorkerCountFromTheEnvironment)
{
    const std::pair<std::string, int> cases[] = {
        {"1", 1},  {"16", 16}, {"1024", 1024}, {"0", 0}, {"1025", 0},
        {"-2", 0}, {"4 ", 0},  {"four", 0},    {"", 0},  {"99999999999999999999", 0},
    };
    for (const auto& [text, count] : cases)
        EXPECT_EQ(WorkerPolicy::ParseWorkerCount(text), count) << "'" << text << "'";
}
