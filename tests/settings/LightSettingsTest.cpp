// The lighting-settings file: exact text, tolerant reading, safe writing.
#include "LightSettings.h"
#include "HostileFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace
{
// Checks how a lighting record turns into text and back. Most tests fill a record, or feed it
// hand-made lines, then compare single fields or the whole text. Settings are matched by their
// position in the file, so the order in this default text is also the order that the value lists
// in the tests below rely on. The file tests work in their own temporary folder and cover failed
// writes, files that are not regular, and links.
const char* const defaultText = "Background colour:\n(25, 25, 25, 255)\n"
                                "Direct light colour:\n(255, 255, 216, 255)\n"
                                "Upper ambient colour:\n(255, 255, 216, 255)\n"
                                "Lower ambient colour:\n(216, 216, 255, 255)\n"
                                "Direct light multiplier:\n0.8\n"
                                "Upper ambient multiplier:\n0.2\n"
                                "Lower ambient multiplier:\n0.1\n"
                                "Upper and lower ambient lock:\n0\n"
                                "Using directional light:\n0\n"
                                "Render light source icon:\n1\n"
                                "Light attenuation factor:\n0\n"
                                "Light wrap amount:\n0\n";

// The value lines of a file, each after an empty label.
std::string ValueLines(const std::vector<std::string>& values)
{
    // The n-th value lands on the n-th setting, so a test reaches a later setting by passing empty
    // strings for those before it, and a short list ends the text early.
    std::string text;
    for (const std::string& v : values)
        text += "\n" + v + "\n";
    return text;
}

void ExpectSame(const LightSettings& a, const LightSettings& b)
{
    // Comparing the text covers all the written settings at once, but only to the precision of the
    // text: numbers keep six significant digits and colours whole steps of 255.
    EXPECT_EQ(a.ToText(), b.ToText());
}
} // namespace

TEST(LightSettingsTest, DefaultRecordWritesTheKnownFile)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/DefaultLightSettings.txt";
    ASSERT_TRUE(LightSettings().WriteToFile(path));
    // Binary mode keeps the stream from translating line ends, so the comparison is byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), defaultText);
}

TEST(LightSettingsTest, NumbersInGeneralNotation)
{
    struct
    {
        float value;
        const char* text;
    } cases[] = {{0.8f, "0.8"},   {0, "0"}, {0.0000001f, "1e-07"}, {1234567, "1.23457e+06"},
                 {0.25f, "0.25"}, {3, "3"}};
    for (const auto& c : cases)
    {
        LightSettings s;
        s.wrap = c.value;
        const std::string text = s.ToText();
        // The wrap amount is the last setting, so the last colon and line break stand just before
        // its value; skipping those two characters leaves, for example, "0.8" and the final line
        // break.
        EXPECT_EQ(text.substr(text.rfind(":\n") + 2), std::string(c.text) + "\n") << c.value;
    }
}

TEST(LightSettingsTest, ReadingSkipsLabelsAndKeepsWhatIsMissing)
{
    LightSettings changed;
    changed.backgroundColour = Colour(1, 0, 0, 1);
    changed.lights.First().intensity = 0.5f;
    changed.ambientLock = true;
    changed.wrap = 0.3f;
    std::string withoutLabels;
    {
        // The text alternates label and value lines. Reading them in pairs and putting an empty
        // line in place of each label shows that position alone decides which setting a value
        // belongs to.
        std::istringstream in(changed.ToText());
        std::string label, value;
        while (std::getline(in, label) && std::getline(in, value))
            withoutLabels += "\n" + value + "\n";
    }
    LightSettings read;
    read.ReadFromText(withoutLabels);
    ExpectSame(read, changed);

    // Ten lines: four colours and the direct intensity; the rest keep their values.
    LightSettings partial;
    partial.ReadFromText(
        ValueLines({"(1, 2, 3, 4)", "(5, 6, 7)", "(8, 9, 10, 11)", "(12, 13, 14, 15)", "2.5"}));
    EXPECT_FLOAT_EQ(partial.backgroundColour.g, 2 / 255.0f);
    // "(5, 6, 7)" names three channels only, and alpha then becomes 1.
    EXPECT_FLOAT_EQ(partial.lights.First().colour.a, 1);
    EXPECT_FLOAT_EQ(partial.lights.First().intensity, 2.5f);
    EXPECT_FLOAT_EQ(partial.upperAmbientIntensity, 0.2f);
    EXPECT_TRUE(partial.showLight);

    LightSettings missing;
    missing.ReadFromFile("/nonexistent/DefaultLightSettings.txt");
    ExpectSame(missing, LightSettings());
}

TEST(LightSettingsTest, ValueLines)
{
    struct
    {
        const char* line;
        bool ambientLock;
    } flags[] = {{"1", true}, {"2", true},   {"-1", true}, {"0", false}, {"  1 trailing", true},
                 {"", false}, {"yes", false}};
    for (const auto& f : flags)
    {
        LightSettings s;
        // The lock is the eighth setting, hence seven empty values first. A leading whole number
        // decides, with any nonzero one meaning true; text without a number leaves the default,
        // false.
        s.ReadFromText(ValueLines({"", "", "", "", "", "", "", f.line}));
        EXPECT_EQ(s.ambientLock, f.ambientLock) << '"' << f.line << '"';
    }

    struct
    {
        const char* line;
        float intensity;
    } numbers[] = {{" 1.5xyz", 1.5f}, {"abc", 0.8f},   {"", 0.8f},
                   {"-2", -2},        {"3e-2", 0.03f}, {"nan", 0.8f},
                   {"-inf", 0.8f},    {"1e39", 0.8f},  {"infinity", 0.8f}};
    for (const auto& n : numbers)
    {
        LightSettings s;
        // The fifth value is the direct light's intensity, 0.8 by default. That default stays when
        // the line has no leading number, when the number is not finite, or when it does not fit a
        // float, as with 1e39 against a largest value near 3.4e38.
        s.ReadFromText(ValueLines({"", "", "", "", n.line}));
        EXPECT_FLOAT_EQ(s.lights.First().intensity, n.intensity) << '"' << n.line << '"';
    }
}

TEST(LightSettingsTest, MalformedColoursKeepEarlierChannels)
{
    // One half differs from both 0 and 1, so a channel left alone can be told from one that was
    // set to either end.
    const Colour start(0.5f, 0.5f, 0.5f, 0.5f);
    struct
    {
        const char* line;
        Colour expected;
    } cases[] = {
        {"(255, 0, 0)", Colour(1, 0, 0, 1)},
        {"(0,0,0,0)", Colour(0, 0, 0, 0)},
        {"(51, x, 0, 0)", Colour(0.2f, 0.5f, 0.5f, 0.5f)},
        {"(51, 102, 99999999999, 0)", Colour(0.2f, 0.4f, 0.5f, 0.5f)},
        {"(1,2)", start},
        {"()", start},
        {"(", start},
        {"255,0,0", start},
        {"(1,2,3,4,5)", start},
        {"(300, -5, 0)", Colour(300 / 255.0f, -5 / 255.0f, 0, 1)},
    };
    for (const auto& c : cases)
    {
        Colour colour = start;
        // Channels are stored left to right until one fails: in "(51, x, 0, 0)" red becomes 51 /
        // 255 = 0.2 and the other three stay at 0.5. A wrong number of channels, or a missing
        // bracket, changes nothing. Values beyond 0 to 255 are not clamped, so 300 gives about
        // 1.18.
        LightSettings::ReadColour(c.line, colour);
        EXPECT_NEAR(colour.r, c.expected.r, 1e-6f) << c.line;
        EXPECT_NEAR(colour.g, c.expected.g, 1e-6f) << c.line;
        EXPECT_NEAR(colour.b, c.expected.b, 1e-6f) << c.line;
        EXPECT_NEAR(colour.a, c.expected.a, 1e-6f) << c.line;
    }
    // A bad colour line does not stop the lines after it.
    LightSettings s;
    s.ReadFromText(ValueLines({"(9, oops)", "(1, 2, 3)"}));
    // 0.1 is the default red, which the default file shows as 25; the bad line has two parts only,
    // so not even its 9 is taken.
    EXPECT_FLOAT_EQ(s.backgroundColour.r, 0.1f);
    EXPECT_FLOAT_EQ(s.lights.First().colour.b, 3 / 255.0f);
}

TEST(LightSettingsTest, EveryChannelValueRoundTrips)
{
    // Each step divides by 255 and must come back as the same whole number. Red and blue rise
    // while green falls, so swapped channels would show as well, except where the values meet.
    for (int v = 0; v < 256; ++v)
    {
        const std::string text = "(" + std::to_string(v) + ", " + std::to_string(255 - v) + ", " +
                                 std::to_string(v) + ", 255)";
        LightSettings s;
        LightSettings::ReadColour(text, s.lowerAmbientColour);
        ASSERT_EQ(s.lowerAmbientColour.GetAsString(), text);
    }
}

TEST(LightSettingsTest, FailedWriteLeavesTheSavedFile)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/DefaultLightSettings.txt";
    LightSettings saved;
    saved.wrap = 0.7f;
    ASSERT_TRUE(saved.WriteToFile(path));
    // A directory where the file should be cannot be replaced.
    EXPECT_FALSE(LightSettings().WriteToFile(dir.path().toStdString()));
    // Writing does not create the parent folder, so this fails too.
    EXPECT_FALSE(LightSettings().WriteToFile(dir.path().toStdString() + "/missing/x.txt"));
    LightSettings read;
    read.ReadFromFile(path);
    EXPECT_FLOAT_EQ(read.wrap, 0.7f);
}

TEST(LightSettingsTest, HugeChannelsWriteSaturatedText)
{
    LightSettings s;
    // Dividing by 255 gives about 8.42 million either way. As a float, 2147483647 rounds up to
    // 2147483648, one more than an int holds, so writing it back has to saturate rather than
    // convert directly.
    LightSettings::ReadColour("(2147483647, -2147483648, 0, 255)", s.backgroundColour);
    const std::string text = s.ToText();
    Colour back(0, 0, 0, 0);
    // The first label and its line break take 19 characters, so this cuts out the second line, the
    // background colour.
    LightSettings::ReadColour(text.substr(19, text.find('\n', 19) - 19), back);
    EXPECT_GT(back.r, 8e6f);
    EXPECT_LT(back.g, -8e6f);
    EXPECT_FLOAT_EQ(back.a, 1);
}

// A non-finite value, however it got into the record, is never written back.
TEST(LightSettingsTest, NonFiniteValuesAreNeverWritten)
{
    LightSettings s;
    s.lights.First().attenuation = std::nanf("");
    s.wrap = INFINITY;
    s.upperAmbientIntensity = -INFINITY;
    const std::string text = s.ToText();
    // None of the labels contains either word, so a match could only come from a value.
    for (const char* word : {"nan", "inf"})
        EXPECT_EQ(text.find(word), std::string::npos) << text;
    LightSettings read;
    read.ReadFromText(text);
    EXPECT_TRUE(std::isfinite(read.lights.First().attenuation) && std::isfinite(read.wrap) &&
                std::isfinite(read.upperAmbientIntensity));
}

// The lighting file is read at start-up and for every render: one that is not a regular
// file is refused at once (a FIFO would freeze the start), and saving over a link
// replaces the link, never the file it points to.
TEST(LightSettingsTest, OnlyARegularFileIsReadAndALinkIsReplacedNotWrittenThrough)
{
    QTemporaryDir dir;
    const std::string fifo = dir.filePath("fifo.txt").toStdString();
    ASSERT_TRUE(MakeFifo(fifo));
    ASSERT_TRUE(LinkTo("/dev/zero", dir.filePath("zero.txt").toStdString()));
    const struct
    {
        std::string path;
        std::string error;
    } cases[] = {
        {fifo, "is a FIFO (named pipe), not a regular file"},
        {dir.filePath("zero.txt").toStdString(), "is a device, not a regular file"},
        {dir.filePath("absent.txt").toStdString(), "File not found"},
    };
    // Opening a FIFO for reading normally blocks until a writer appears, so the watchdog has to be
    // in place before the first read.
    const FifoWatchdog watchdog(fifo);
    for (const auto& c : cases)
    {
        LightSettings s;
        // 0.25 is exact in binary and differs from the default 0, so a plain equality check shows
        // whether a refused read touched or reset the record.
        s.wrap = 0.25f;
        std::string error;
        EXPECT_FALSE(s.ReadFromFile(c.path, error)) << c.path;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(s.wrap, 0.25f); // left as it was
    }
    EXPECT_FALSE(watchdog.Fired());

    const std::string kept = dir.filePath("kept.txt").toStdString();
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the link is made and saved over.
    std::ofstream(kept) << "mine";
    const std::string link = dir.filePath("DefaultLightSettings.txt").toStdString();
    ASSERT_TRUE(LinkTo(kept, link));
    ASSERT_TRUE(LightSettings().WriteToFile(link));
    std::ifstream keptFile(kept);
    std::string text((std::istreambuf_iterator<char>(keptFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "mine");
    EXPECT_FALSE(QFileInfo(QString::fromStdString(link)).isSymLink());
    LightSettings back;
    std::string error;
    EXPECT_TRUE(back.ReadFromFile(link, error)) << error;
}
