// Where the core takes a set's normals from, and what it refuses, for maps made from the
// picture.
#include "ProcessorFixture.h"
#include "SetFolder.h"
#include "VantorCore.h"

#include <gtest/gtest.h>

namespace
{
// The core's message hook is turned into a list of titles, so a test can check a refusal without a
// window.
class PictureCoreTest : public ::testing::Test
{
protected:
    PictureCoreTest() : core(TestResourcePath())
    {
        core.messageBox = [this](const std::string&, const std::string& title)
        { titles.push_back(title); };
    }
    // Titles are cleared last, so a test sees just the messages raised after loading. A failed
    // assertion here leaves this helper, not the calling test.
    void Open(const std::vector<std::string>& paths)
    {
        ASSERT_TRUE(core.LoadMultipleImageSets(paths));
        core.SelectImageSet(0);
        titles.clear();
    }

    // Declared before the core, so it is destroyed after it.
    SetFolder folder;
    VantorCore core;
    std::vector<std::string> titles;
};
} // namespace

TEST_F(PictureCoreTest, TheSourceFollowsTheSetAndItsChoice)
{
    // Without profiles, the picture; with them, the set's choice, which a new load resets.
    Open({folder.WriteDiffuse("Egg_Diffuse.png", 12, 12)});
    EXPECT_EQ(core.CurrentNormalSource(), NormalSource::Picture);
    core.ChooseNormalSource(NormalSource::Profiles);
    // The current source is the one in effect: a set with nothing but a diffuse stays on the
    // picture whatever was chosen.
    EXPECT_EQ(core.CurrentNormalSource(), NormalSource::Picture) << "nothing else to use";
    EXPECT_TRUE(core.AttemptNormalGeneration());
    EXPECT_EQ(core.GetCurrentBitmapByType(ImageType::Normal)->Width(), 12);

    // The last argument adds a diffuse map, which the blend below needs beside the profiles.
    folder.WriteFourProfiles("Dome", 12, 12, true);
    Open({folder.Path("Dome_Left.png")});
    EXPECT_EQ(core.CurrentNormalSource(), NormalSource::Profiles);
    core.ChooseNormalSource(NormalSource::Blend);
    EXPECT_EQ(core.CurrentNormalSource(), NormalSource::Blend);
    EXPECT_TRUE(core.AttemptNormalGeneration());
    Open({folder.Path("Dome_Left.png")});
    // This reads the stored choice, not the source in effect: loading the same path again has
    // dropped Blend.
    EXPECT_EQ(core.ChosenNormalSource(), NormalSource::Profiles);
    EXPECT_TRUE(titles.empty());
}

TEST_F(PictureCoreTest, WhatCannotBeMadeFromThePictureIsRefused)
{
    const struct
    {
        const char* name;
        // The number is both width and height. In the first case the two profiles agree at 16, so
        // the mismatch can come from the diffuse at 8 alone.
        std::vector<std::pair<std::string, int>> files; // name, size
        NormalSource source;
        bool specular;     // ask for the specular map instead of normals
        std::string title; // of the refusal
    } cases[] = {
        {"blend with a diffuse of another size",
         {{"A_Left.png", 16}, {"A_Top.png", 16}, {"A_Diffuse.png", 8}},
         NormalSource::Blend,
         false,
         "Resolution mismatch"},
        {"blend without a diffuse",
         {{"B_Left.png", 8}, {"B_Top.png", 8}},
         NormalSource::Blend,
         false,
         "No diffuse map"},
        {"picture without a diffuse",
         {{"C_Left.png", 8}, {"C_Top.png", 8}},
         NormalSource::Picture,
         false,
         "No diffuse map"},
        {"specular without a diffuse",
         {{"D_Left.png", 8}},
         NormalSource::Profiles,
         true,
         "No diffuse map"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> paths;
        for (const auto& [name, size] : c.files)
            paths.push_back(name.find("_Diffuse") != std::string::npos
                                ? folder.WriteDiffuse(name, size, size)
                                : folder.WriteGrey(name, size, size, 0.5f));
        Open(paths);
        // Choosing has to follow Open, since a load resets the choice.
        core.ChooseNormalSource(c.source);
        const bool made =
            c.specular ? core.AttemptSpecularGeneration() : core.AttemptNormalGeneration();
        EXPECT_FALSE(made);
        // Comparing with a list of one title also proves that the refusal was reported once.
        EXPECT_EQ(titles, std::vector<std::string>{c.title});
        EXPECT_FALSE(
            core.HasNonDefaultImageOfType(c.specular ? ImageType::Specular : ImageType::Normal));
    }
}
