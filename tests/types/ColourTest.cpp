/*
 * Pins down how colours convert to normals, text, hashes, hues and QColor, how they compare and
 * scale, and where LogOutput sends its lines. Many tests walk a table of inputs and expected
 * values chosen at the edges: truncation, tolerance limits, missing fields and out-of-range
 * channels. A trace or streamed value names the failing row in many of the loops. Several tests
 * start from an odd colour, so a channel left unwritten shows up as a mismatch.
 */
#include "Colour.h"
#include "ExceptionColourRead.h"
#include "LogOutput.h"
#include "LogSink.h"
#include "QtVN.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr float Eps = 1e-5f;

// Checks the channels separately and without stopping, so one failure still reports the others.
// The default tolerance absorbs float rounding but is far below one byte level, about 0.0039.
void ExpectNear(const Colour& actual, const Colour& expected, float eps = Eps)
{
    EXPECT_NEAR(actual.r, expected.r, eps);
    EXPECT_NEAR(actual.g, expected.g, eps);
    EXPECT_NEAR(actual.b, expected.b, eps);
    EXPECT_NEAR(actual.a, expected.a, eps);
}
} // namespace

TEST(ColourTest, DefaultIsOpaqueBlack)
{
    const Colour c;
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 1);
    EXPECT_EQ(Colour(0.1f, 0.2f, 0.3f).a, 1);
}

TEST(ColourNormalTest, SetFromNormal)
{
    struct Case
    {
        Vector3D n;
        Colour expected;
    };
    // Each component maps to n * 0.5 + 0.5, so 0.1 gives 0.55 and -3 gives -1. A zero normal is
    // treated as (0, 0, 1), which avoids a meaningless direction.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0.5f, 0.5f, 1, 1}},
        // Below the 0.001 squared-length threshold counts as zero.
        {{0.02f, 0.02f, 0}, {0.5f, 0.5f, 1, 1}},
        {{1, 0, 0}, {1, 0.5f, 0.5f, 1}},
        {{0, -1, 0}, {0.5f, 0, 0.5f, 1}},
        {{0, 0, -1}, {0.5f, 0.5f, 0, 1}},
        // Neither normalised nor clamped.
        {{2, 0, 0}, {1.5f, 0.5f, 0.5f, 1}},
        {{0.1f, 0.2f, 0}, {0.55f, 0.6f, 0.5f, 1}},
        {{-3, 0, 0}, {-1, 0.5f, 0.5f, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.n.x << ", " << c.n.y << ", " << c.n.z);
        // The starting alpha of 0.4 proves that SetFromNormal also sets alpha to 1.
        Colour colour(0.1f, 0.2f, 0.3f, 0.4f);
        colour.SetFromNormal(c.n);
        ExpectNear(colour, c.expected);
    }
}

TEST(ColourNormalTest, GetAsNormal)
{
    struct Case
    {
        Colour colour;
        Vector3D expected;
    };
    // The inverse is c * 2 - 1, so 0.75 gives 0.5. The first two rows differ only in alpha, which
    // must not affect the normal.
    const std::vector<Case> cases = {
        {{0.5f, 0.5f, 1, 1}, {0, 0, 1}},
        {{0.5f, 0.5f, 1, 0}, {0, 0, 1}},
        {{1, 0, 0.5f, 0.3f}, {1, -1, 0}},
        {{0.75f, 0.25f, 0, 1}, {0.5f, -0.5f, -1}},
    };
    for (const Case& c : cases)
    {
        const Vector3D n = c.colour.GetAsNormal();
        EXPECT_NEAR(n.x, c.expected.x, Eps);
        EXPECT_NEAR(n.y, c.expected.y, Eps);
        EXPECT_NEAR(n.z, c.expected.z, Eps);
    }
}

TEST(ColourNormalTest, RoundTripsUnitNormals)
{
    for (Vector3D n : {Vector3D(0.6f, 0, 0.8f), Vector3D(-0.48f, 0.6f, 0.64f)})
    {
        Colour c;
        c.SetFromNormal(n);
        const Vector3D back = c.GetAsNormal();
        EXPECT_NEAR(back.x, n.x, Eps);
        EXPECT_NEAR(back.y, n.y, Eps);
        EXPECT_NEAR(back.z, n.z, Eps);
    }
}

TEST(ColourStringTest, GetAsStringTruncates)
{
    struct Case
    {
        Colour colour;
        const char* expected;
    };
    // Channels are multiplied by 255 and cut towards zero without clamping: 0.5 gives 127 from
    // 127.5, -0.1 gives -25 from -25.5, and 1.2 gives 306.
    const std::vector<Case> cases = {
        {{1, 0.5f, 0, 1}, "(255, 127, 0, 255)"},
        {{0, 0, 0, 0}, "(0, 0, 0, 0)"},
        {{0.999f, 0.004f, 0.2f, 0.5f}, "(254, 1, 51, 127)"},
        {{-0.1f, 1.2f, 0, 1}, "(-25, 306, 0, 255)"},
        // Found by fuzzing: channels beyond int made the conversion undefined.
        {{1e10f, -1e10f, std::nanf(""), INFINITY}, "(2147483647, -2147483648, 0, 2147483647)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.colour.GetAsString(), c.expected);
}

TEST(ColourStringTest, GetFromStringParses)
{
    struct Case
    {
        const char* text;
        Colour expected;
    };
    // Fields are divided by 255, and values outside 0..255 are kept. With three fields alpha
    // becomes 1, replacing the 0.3 the colour starts with.
    const std::vector<Case> cases = {
        {"(255, 0, 0)", {1, 0, 0, 1}},
        {"(0,0,0,0)", {0, 0, 0, 0}},
        {"(255, 127, 0, 255)", {1, 127 / 255.0f, 0, 1}},
        {"( 51 , 102 , 204 , 128 )", {0.2f, 0.4f, 0.8f, 128 / 255.0f}},
        {"(300, -5, 0)", {300 / 255.0f, -5 / 255.0f, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Colour colour(0.3f, 0.3f, 0.3f, 0.3f);
        colour.GetFromString(c.text);
        ExpectNear(colour, c.expected);
    }
}

TEST(ColourStringTest, MalformedTextThrowsColourRead)
{
    // These texts lack a bracket or have fewer than three fields. "(,)" belongs here because its
    // field count is already wrong, before the question of whether its fields are numbers.
    for (const char* text :
         {"(1,2)", "()", "(", ")", "", "255,0,0", "(255,0,0", "255,0,0)", "(1)", "(,)"})
    {
        SCOPED_TRACE(text);
        Colour colour(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_THROW(colour.GetFromString(text), Exception_ColourRead);
        // A rejected text must leave the old colour whole, not half overwritten.
        ExpectNear(colour, Colour(0.1f, 0.2f, 0.3f, 0.4f));
    }
}

TEST(ColourStringTest, ExceptionMessage)
{
    try
    {
        Colour().GetFromString("(1,2)");
        // Without this the test would pass when nothing is thrown.
        FAIL() << "no exception";
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ(e.what(), "Reading colour from string exception.");
    }
}

TEST(ColourStringTest, TooManyFieldsLeavesColourUnchanged)
{
    Colour colour(0.1f, 0.2f, 0.3f, 0.4f);
    // Unlike too few fields, a fifth field is ignored along with the rest of the text: no
    // exception and no change.
    EXPECT_NO_THROW(colour.GetFromString("(1,2,3,4,5)"));
    ExpectNear(colour, Colour(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST(ColourStringTest, NonNumericFieldThrowsInvalidArgument)
{
    // The field count is acceptable here, but one field isn't a number, so the error is
    // std::invalid_argument. An empty fourth field counts as a bad number, not as a missing alpha.
    for (const char* text : {"(red, 0, 0)", "(0, 0, x)", "(0, 0, 0, )", "(0,,0)"})
    {
        SCOPED_TRACE(text);
        Colour colour;
        EXPECT_THROW(colour.GetFromString(text), std::invalid_argument);
    }
}

TEST(ColourStringTest, RoundTripLosesLessThanOneStep)
{
    const std::vector<Colour> colours = {
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        {0.5f, 0.25f, 0.75f, 0.1f},
        {0.2f, 0.4f, 0.6f, 0.8f},
        {0.999f, 0.001f, 0.333f, 0.667f},
        {0.123f, 0.456f, 0.789f, 1},
    };
    for (const Colour& c : colours)
    {
        SCOPED_TRACE(c.GetAsString());
        // Starting at 9 makes any channel that GetFromString fails to set break the upper bound
        // below.
        Colour back(9, 9, 9, 9);
        back.GetFromString(c.GetAsString());
        const float in[4] = {c.r, c.g, c.b, c.a};
        const float out[4] = {back.r, back.g, back.b, back.a};
        for (int i = 0; i < 4; ++i)
        {
            // Truncation can only lower a channel: 0.5 becomes 127 and returns as about 0.498, a
            // loss of 0.002 against a step of 0.0039. Eps allows for float error in the division.
            EXPECT_LE(out[i], in[i] + Eps) << i;
            EXPECT_GT(out[i], in[i] - 1 / 255.0f) << i;
        }
    }
}

TEST(ColourCompareTest, TolerantEquality)
{
    struct Case
    {
        Colour a, b;
        bool equal;
    };
    // The rows fit a limit of 0.01 on the summed differences of all four channels, not on each
    // one. Three differences of 0.003 total 0.009 and are equal; three of 0.004 total 0.012 and
    // are not.
    const std::vector<Case> cases = {
        {{0.5f, 0.5f, 0.5f, 1}, {0.503f, 0.503f, 0.503f, 1}, true},
        {{0.5f, 0.5f, 0.5f, 1}, {0.497f, 0.503f, 0.5f, 1}, true},
        {{0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, true},
        {{0, 0, 0, 1}, {0.01f, 0, 0, 1}, false},
        {{0, 0, 0, 1}, {0, 0, 0.0099f, 1}, true},
        {{0, 0, 0, 0}, {0, 0, 0, 0.01f}, false},
        {{0.5f, 0.5f, 0.5f, 1}, {0.504f, 0.504f, 0.504f, 1}, false},
        {{0.5f, 0.5f, 0.5f, 1}, {0.503f, 0.503f, 0.503f, 0.996f}, false},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.a.GetAsString() + " vs " + c.b.GetAsString());
        EXPECT_EQ(c.a == c.b, c.equal);
        // Equality must not depend on operand order, and != must be its exact opposite.
        EXPECT_EQ(c.b == c.a, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(ColourCompareTest, OrdersByBrightestChannelOnly)
{
    EXPECT_TRUE(Colour(0, 0, 0.2f) < Colour(0.9f, 0, 0));
    EXPECT_FALSE(Colour(0.9f, 0, 0) < Colour(0, 0, 0.2f));

    // Equal brightness is equivalent, whatever the hue or alpha.
    const Colour red(0.5f, 0, 0), green(0, 0.5f, 0), faint(0.5f, 0.5f, 0.5f, 0);
    // Brightness is the largest channel, not the sum: red and faint both have 0.5, though their
    // sums are 0.5 and 1.5. An ordered container using this operator would therefore treat these
    // three colours as one key.
    EXPECT_FALSE(red < green);
    EXPECT_FALSE(green < red);
    EXPECT_FALSE(red < faint);
    EXPECT_FALSE(faint < red);

    EXPECT_EQ(Colour(0.1f, 0.7f, 0.3f).GetBrightness(), 0.7f);
}

TEST(ColourArithmeticTest, ScalingLeavesAlpha)
{
    const Colour c(0.2f, 0.4f, 0.6f, 0.5f);
    // Blue reaches 1.2 because scaling doesn't clamp.
    ExpectNear(c * 2, Colour(0.4f, 0.8f, 1.2f, 0.5f));
    ExpectNear(c * 0, Colour(0, 0, 0, 0.5f));

    Colour d = c;
    d *= 0.5f;
    ExpectNear(d, Colour(0.1f, 0.2f, 0.3f, 0.5f));

    Colour e = c;
    // Multiplies red, green and blue by the colour's own alpha, here 0.5, and leaves alpha as it
    // was.
    e.AlphaMult();
    ExpectNear(e, Colour(0.1f, 0.2f, 0.3f, 0.5f));
}

TEST(ColourHashTest, SumTimes200Truncated)
{
    struct Case
    {
        Colour colour;
        std::uint64_t expected;
    };
    // The four channels are added before scaling and truncating. For 0.0049 and 0.003 the sum
    // times 200 is 1.58, giving 1; truncating each channel separately would give 0.
    const std::vector<Case> cases = {
        {{0, 0, 0, 0}, 0},       {{0.5f, 0.5f, 0.5f, 1}, 500}, {{1, 1, 1, 1}, 800},
        {{0.001f, 0, 0, 0}, 0},  {{0.0049f, 0, 0, 0.003f}, 1}, {{0.25f, 0.25f, 0.25f, 0.25f}, 200},
        {{0.126f, 0, 0, 0}, 25},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Hash(c.colour), c.expected) << c.colour.GetAsString();
        EXPECT_EQ(ColourHash()(c.colour), static_cast<std::size_t>(c.expected));
    }
}

TEST(ColourHsvTest, Saturation)
{
    struct Case
    {
        Colour colour;
        float expected;
    };
    // Saturation is (max - min) / max, so (0.2, 0.8, 0.4) gives 0.6 / 0.8 = 0.75. Black gives 0
    // instead of dividing by zero.
    const std::vector<Case> cases = {
        {{0, 0, 0}, 0},          {{0.4f, 0.4f, 0.4f}, 0},     {{1, 0, 0}, 1},
        {{1, 0.5f, 0.5f}, 0.5f}, {{0.2f, 0.8f, 0.4f}, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.colour.GetSaturation(), c.expected, Eps) << c.colour.GetAsString();
}

TEST(ColourHsvTest, HueInSixths)
{
    struct Case
    {
        Colour colour;
        float expected;
    };
    // The largest channel picks the base 0, 2 or 4, and the difference of the other two over max -
    // min is added. Greys have no range and give 0. Hues between red and magenta stay negative,
    // -0.5 rather than 5.5, yet magenta itself is 5, so blue wins its tie with red.
    const std::vector<Case> cases = {
        {{0, 0, 0}, 0},
        {{0.5f, 0.5f, 0.5f}, 0},
        {{1, 0, 0}, 0},
        {{1, 1, 0}, 1},
        {{0, 1, 0}, 2},
        {{0, 1, 1}, 3},
        {{0, 0, 1}, 4},
        {{1, 0, 1}, 5},
        {{1, 0.5f, 0}, 0.5f},
        {{1, 0, 0.5f}, -0.5f},
        {{0.8f, 0.2f, 0.6f}, (0.2f - 0.6f) / 0.6f},
        {{0.2f, 0.8f, 0.6f}, (0.6f - 0.2f) / 0.6f + 2},
        {{0.3f, 0.2f, 0.8f}, (0.3f - 0.2f) / 0.6f + 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.colour.GetHue(), c.expected, Eps) << c.colour.GetAsString();
}

TEST(QtVNTest, ToQtTruncates)
{
    struct Case
    {
        Colour colour;
        int r, g, b, a;
    };
    // Conversion cuts towards zero as GetAsString does: 0.999 * 255 is 254.7 and becomes 254.
    const std::vector<Case> cases = {
        {{1, 0.5f, 0, 1}, 255, 127, 0, 255},
        {{0.999f, 0.2f, 0.004f, 0.5f}, 254, 51, 1, 127},
        {{0, 0, 0, 0}, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const QColor q = QtVN::VNToQt(c.colour);
        EXPECT_EQ(q.red(), c.r);
        EXPECT_EQ(q.green(), c.g);
        EXPECT_EQ(q.blue(), c.b);
        EXPECT_EQ(q.alpha(), c.a);
    }
}

TEST(QtVNTest, FromQtUsesFloatChannels)
{
    const QColor q(255, 128, 0, 51);
    const Colour c = QtVN::QtToVN(q);
    // The cast compares at float precision, whichever floating type QColor returns.
    EXPECT_FLOAT_EQ(c.r, static_cast<float>(q.redF()));
    EXPECT_FLOAT_EQ(c.g, static_cast<float>(q.greenF()));
    EXPECT_FLOAT_EQ(c.b, static_cast<float>(q.blueF()));
    EXPECT_FLOAT_EQ(c.a, static_cast<float>(q.alphaF()));
    ExpectNear(c, Colour(1, 128 / 255.0f, 0, 0.2f));
}

TEST(QtVNTest, ByteColoursRoundTrip)
{
    // VNToQt truncates, so a channel coming back slightly under its byte level would drop by one.
    // Comparing rgba() covers all four channels at once.
    for (int v : {0, 1, 51, 127, 128, 200, 254, 255})
    {
        const QColor q(v, 255 - v, v / 2, v);
        const QColor back = QtVN::VNToQt(QtVN::QtToVN(q));
        EXPECT_EQ(back.rgba(), q.rgba()) << v;
    }
}

namespace
{
class RecordingSink : public LogSink
{
public:
    std::vector<std::string> lines;
    void AppendText(const std::string& text) override { lines.push_back(text); }
};
} // namespace

TEST(LogOutputTest, WritesToStandardOutputWithoutWindow)
{
    LogOutput log;
    testing::internal::CaptureStdout();
    log.AppendText("loaded Hero");
    log.AppendText("");
    // An empty line still prints its newline.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "loaded Hero\n\n");
}

TEST(LogOutputTest, WindowReceivesLinesInsteadOfStandardOutput)
{
    RecordingSink sink;
    LogOutput log;
    // LogOutput only borrows the sink, which lives on the stack and is declared first so that it
    // outlives the log.
    log.window = &sink;
    testing::internal::CaptureStdout();
    log.AppendText("first");
    log.AppendText("second");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"first", "second"}));

    // Clearing the pointer sends later lines to standard output again, and the sink keeps just its
    // two.
    log.window = nullptr;
    testing::internal::CaptureStdout();
    log.AppendText("third");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "third\n");
    EXPECT_EQ(sink.lines.size(), 2u);
}
