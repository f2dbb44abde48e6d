// Several lights in the lighting file: every field of every light survives a save and a
// load, files of one light read as they always did, and bad light entries are refused
// one at a time.
#include "LightSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The 24 lines every file begins with, light 1's and the ambience.
std::string FirstLines()
{
    return LightSettings().ToText();
}

// A light unlike the default in every field, the n-th of a series.
Light Varied(int n)
{
    Light l;
    l.type = n % 2 ? LightType::Directional : LightType::Point;
    l.position = Vector3D(-1.5f + 0.2f * n, 0.25f * n - 2, 0.5f - 0.125f * n);
    // Whole steps of 1/255: the file keeps channels as bytes.
    l.colour = Colour((10 * n) / 255.0f, (255 - 7 * n) / 255.0f, (3 * n) / 255.0f, 1);
    l.intensity = 0.1f * n;
    l.attenuation = 0.01f * n;
    l.radius = n % 3 ? 0.5f * n : 0;
    l.on = n % 4 != 1;
    l.castsShadows = n % 5 != 2;
    return l;
}

void ExpectSameLight(const Light& read, const Light& written, int n)
{
    SCOPED_TRACE("light " + std::to_string(n + 1));
    EXPECT_EQ(read.type, written.type);
    EXPECT_FLOAT_EQ(read.position.x, written.position.x);
    EXPECT_FLOAT_EQ(read.position.y, written.position.y);
    EXPECT_FLOAT_EQ(read.position.z, written.position.z);
    EXPECT_FLOAT_EQ(read.colour.r, written.colour.r);
    EXPECT_FLOAT_EQ(read.colour.g, written.colour.g);
    EXPECT_FLOAT_EQ(read.colour.b, written.colour.b);
    EXPECT_FLOAT_EQ(read.intensity, written.intensity);
    EXPECT_FLOAT_EQ(read.attenuation, written.attenuation);
    EXPECT_FLOAT_EQ(read.radius, written.radius);
    EXPECT_EQ(read.on, written.on);
    EXPECT_EQ(read.castsShadows, written.castsShadows);
}
} // namespace

TEST(LightListFileTest, SixteenLightsSurviveASaveAndALoad)
{
    LightSettings written;
    for (int n = 0; n < LightList::MaxLights; ++n)
    {
        if (n == 0)
            written.lights.First() = Varied(n + 1);
        else
            ASSERT_EQ(written.lights.Add(Varied(n + 1)), n);
    }
    EXPECT_EQ(written.lights.Add(Light()), -1);
    const std::string text = written.ToText();
    LightSettings read;
    EXPECT_TRUE(read.ReadFromText(text).empty());
    ASSERT_EQ(read.lights.Count(), LightList::MaxLights);
    // Light 1's position is not saved: it follows the cursor.
    EXPECT_FLOAT_EQ(read.lights.First().position.x, Light().position.x);
    read.lights.First().position = written.lights.First().position;
    for (int n = 0; n < LightList::MaxLights; ++n)
        ExpectSameLight(read.lights[n], written.lights[n], n);
    EXPECT_EQ(read.ToText(), text);
}

TEST(LightListFileTest, AFileOfOneLightIsStillTheTwentyFourLines)
{
    // Written by a build that knew only one light: read as that light, nothing refused.
    std::string old = FirstLines();
    old.replace(old.find("(255, 255, 216, 255)"), 20, "(10, 20, 30, 255)");
    old.replace(old.find("Using directional light:\n0"), 26, "Using directional light:\n1");
    LightSettings read;
    EXPECT_TRUE(read.ReadFromText(old).empty());
    EXPECT_EQ(read.lights.Count(), 1);
    EXPECT_TRUE(read.lights.First().Directional());
    EXPECT_FLOAT_EQ(read.lights.First().colour.g, 20 / 255.0f);
    EXPECT_EQ(read.ToText(), old);

    // Light 1's own further fields appear only once they differ from a new light's.
    LightSettings first;
    first.lights.First().radius = 2.5f;
    const std::string text = first.ToText();
    EXPECT_EQ(text.substr(FirstLines().size()),
              "Light 1 falloff radius:\n2.5\nLight 1 casts shadows:\n1\nLight 1 on:\n1\n");
    LightSettings back;
    back.ReadFromText(text);
    EXPECT_FLOAT_EQ(back.lights.First().radius, 2.5f);
}

TEST(LightListFileTest, BadLightEntriesAreRefusedOneByOne)
{
    struct
    {
        const char* entries;
        const char* refusal;
        int lights;
    } cases[] = {
        {"Light 2 colour:\n(300, 0, 0)\n", "is not a colour", 2},
        {"Light 2 colour:\n(1, 2)\n", "is not a colour", 2},
        {"Light 2 type:\nspot\n", "neither point nor directional", 2},
        {"Light 2 position:\n1, 2\n", "not three numbers", 2},
        {"Light 2 position:\n1, two, 3\n", "not three numbers", 2},
        {"Light 2 multiplier:\n-1\n", "below 0", 2},
        {"Light 2 multiplier:\n0.5 watts\n", "not a number", 2},
        {"Light 2 falloff radius:\nnan\n", "not a number", 2},
        {"Light 2 attenuation factor:\n\n", "not a number", 2},
        {"Light 2 on:\nyes\n", "not 0 or 1", 2},
        {"Light 3 on:\n1\n", "light 2 has no entries before it", 1},
        {"Light 17 on:\n1\n", "numbered 1 to 16", 1},
        {"Light 0 on:\n1\n", "numbered 1 to 16", 1},
        {"Light 2 brightness:\n1\n", "no light field is called \"brightness\"", 1},
        {"Lamp 2:\n1\n", "not a light entry", 1},
        {"Light 2 on:", "not 0 or 1", 2}, // the file ends before the value
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.entries);
        LightSettings read;
        const std::vector<std::string> problems = read.ReadFromText(FirstLines() + c.entries);
        ASSERT_FALSE(problems.empty());
        EXPECT_NE(problems.front().find("Line 25 of the lighting file"), std::string::npos)
            << problems.front();
        EXPECT_NE(problems.front().find(c.refusal), std::string::npos) << problems.front();
        EXPECT_EQ(read.lights.Count(), c.lights);
        // What was refused kept a new light's value.
        if (read.lights.Count() == 2)
        {
            EXPECT_EQ(read.lights[1], Light());
        }
    }
}

TEST(LightListFileTest, ARefusedFieldLeavesTheLightsOtherFields)
{
    const std::string entries = "Light 2 type:\ndirectional\n"
                                "Light 2 colour:\n(12, 34)\n"
                                "Light 2 multiplier:\n1.5\n"
                                "\n" // stray blank lines are passed over
                                "Light 2 on:\n0\n"
                                "Light 4 on:\n1\n"
                                "Light 3 falloff radius:\n0.75\n";
    LightSettings read;
    const std::vector<std::string> problems = read.ReadFromText(FirstLines() + entries);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("Line 27"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("Line 34"), std::string::npos) << problems[1];
    ASSERT_EQ(read.lights.Count(), 3);
    const Light& second = read.lights[1];
    EXPECT_TRUE(second.Directional());
    EXPECT_FLOAT_EQ(second.colour.g, Light().colour.g);
    EXPECT_FLOAT_EQ(second.intensity, 1.5f);
    EXPECT_FALSE(second.on);
    EXPECT_FLOAT_EQ(read.lights[2].radius, 0.75f);
}

TEST(LightListTest, AddDuplicateAndRemoveKeepTheNumbersTheArtistKnows)
{
    LightList lights;
    EXPECT_FALSE(lights.Remove(0)); // never empty
    Light second;
    second.colour = Colour(1, 0, 0);
    EXPECT_EQ(lights.Add(second), 1);
    EXPECT_EQ(lights.Duplicate(0), 2);
    EXPECT_EQ(lights.Duplicate(7), -1);
    EXPECT_EQ(lights[2], lights[0]);
    EXPECT_TRUE(lights.Remove(0));
    EXPECT_EQ(lights.Count(), 2);
    EXPECT_EQ(lights.First(), second);
    while (!lights.Full())
        lights.Duplicate(0);
    EXPECT_EQ(lights.Count(), LightList::MaxLights);
    EXPECT_EQ(lights.Duplicate(0), -1);
    EXPECT_FALSE(lights.Remove(LightList::MaxLights));
}
