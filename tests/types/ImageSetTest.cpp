/*
 * Pins how an image path is taken apart into a base path, a type suffix and an extension, and how
 * the names of the sibling images are put together from these. SuffixSet supplies the text for
 * each ImageType, and ImageSet uses it both to recognise a member and to name the others. The path
 * functions are tested on their own as well. The tables record edge cases: letter case, missing
 * parts, dots in directories and suffixes that contain one another.
 */
#include "ImageSet.h"
#include "ImageType.h"
#include "PathFunctions.h"
#include "SuffixSet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

TEST(SuffixSetTest, TableInTypeOrder)
{
    const std::vector<std::string> expected = {
        "_Top",      "_Bottom",      "_Left",          "_Right", "_Front",   "_Diffuse",
        "_Specular", "_Emissive",    "_Silhouette",    "_Flow",  "_Palette", "_Normal",
        "_Depth",    "_NormalDepth", "_NormalOpacity", "_AO",    "_Aniso",   "_Index"};
    // Must hold before the loop, which indexes expected up to ImageTypeCount.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(ImageTypeCount));
    const SuffixSet suffixes;
    for (int i = 0; i < ImageTypeCount; ++i)
    {
        EXPECT_EQ(ToIndex(ImageTypeFromIndex(i)), i);
        EXPECT_EQ(suffixes.GetSuffix(ImageTypeFromIndex(i)), expected[static_cast<std::size_t>(i)])
            << i;
    }
    // Ties two suffixes to named types, which the loop cannot do as it works by number; "_Aniso"
    // is also shorter than its type's name.
    EXPECT_EQ(suffixes.GetSuffix(ImageType::Anisotropy), "_Aniso");
    EXPECT_EQ(suffixes.GetSuffix(ImageType::Index), "_Index");
}

TEST(ImageSetTest, IdentifiesSetFromAnyMember)
{
    struct Case
    {
        const char* path;
        bool caseSensitive;
        bool valid;
        // Empty for a path that is not a member, whereas the extension is filled in either way. A
        // bare file name gets a leading slash, so "Hero_Left.png" gives "/Hero".
        const char* basePath;
        const char* extension;
    };
    // A set needs text before the suffix, so "_Left.png" is not valid. Just the last suffix is
    // removed: "Hero_Normal_Left" keeps "Hero_Normal". Since a suffix includes its underscore,
    // "Hero_NormalDepth" is matched by "_NormalDepth" and not by "_Depth", which leaves
    // "/art/Hero".
    const std::vector<Case> cases = {
        {"/art/Hero_Left.png", true, true, "/art/Hero", ".png"},
        {"/art/Hero_Left.jpg", true, true, "/art/Hero", ".jpg"},
        {"/art/Hero_Top.png", true, true, "/art/Hero", ".png"},
        {"/art/Hero_Index.png", true, true, "/art/Hero", ".png"},
        {"/art/Hero_Aniso.png", true, true, "/art/Hero", ".png"},
        {"/art/Hero_left.png", true, false, "", ".png"},
        {"/art/Hero_left.png", false, true, "/art/Hero", ".png"},
        {"/art/hero_LEFT.png", false, true, "/art/hero", ".png"},
        {"/art/Hero.png", true, false, "", ".png"},
        {"/art/Hero.png", false, false, "", ".png"},
        {"/art/_Left.png", true, false, "", ".png"},
        {"/art/_left.png", false, false, "", ".png"},
        {"Hero_Left.png", true, true, "/Hero", ".png"},
        {"/art.old/Hero_Left", true, true, "/art.old/Hero", ".old/Hero_Left"},
        {"/art/Hero_Left.tar.png", true, false, "", ".png"},
        {"/art/Hero_Normal_Left.png", true, true, "/art/Hero_Normal", ".png"},
        {"/art/Hero_NormalDepth.png", true, true, "/art/Hero", ".png"},
        {"/art/Hero_Normal_Depth.png", true, true, "/art/Hero_Normal", ".png"},
        {"/art/Hero_NormalOpacity.png", true, true, "/art/Hero", ".png"},
        {"/a/b/c/Hero_Front.bmp", true, true, "/a/b/c/Hero", ".bmp"},
    };
    const SuffixSet suffixes;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + (c.caseSensitive ? " sensitive" : " insensitive"));
        const ImageSet set(c.path, suffixes, c.caseSensitive);
        EXPECT_EQ(set.valid, c.valid);
        EXPECT_EQ(set.basePath, c.basePath);
        EXPECT_EQ(set.extension, c.extension);
    }
}

TEST(ImageSetTest, MemberFileNames)
{
    const SuffixSet suffixes;
    const ImageSet set("/art/Hero_Left.png", suffixes, true);
    ASSERT_TRUE(set.valid);
    EXPECT_EQ(set.GetFilenameOfType(ImageType::Normal, suffixes), "/art/Hero_Normal.png");
    EXPECT_EQ(set.GetFilenameOfType(ImageType::Anisotropy, suffixes), "/art/Hero_Aniso.png");
    EXPECT_EQ(set.GetFilenameOfType(ImageType::Left, suffixes), "/art/Hero_Left.png");
    // The custom extension is passed without its dot, unlike the one the set stores, and replaces
    // it.
    EXPECT_EQ(set.GetCustomSuffix("_Render", "gif"), "/art/Hero_Render.gif");

    // Every member names the same set again.
    std::set<std::string> names;
    for (int i = 0; i < ImageTypeCount; ++i)
    {
        const std::string name = set.GetFilenameOfType(ImageTypeFromIndex(i), suffixes);
        // A std::set drops duplicates, so the count after the loop proves that no two types share
        // a file name.
        names.insert(name);
        const ImageSet again(name, suffixes, true);
        EXPECT_TRUE(again.valid) << name;
        EXPECT_EQ(again.GetFilenameOfType(ImageType::Diffuse, suffixes), "/art/Hero_Diffuse.png")
            << name;
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(ImageTypeCount));
}

// The table's spelling wins over the file's own, so the Left member of a set opened through
// "Hero_left.png" is named "Hero_Left.png".
TEST(ImageSetTest, CaseInsensitiveMembersUseTableSuffixes)
{
    const SuffixSet suffixes;
    const ImageSet set("/art/Hero_left.png", suffixes, false);
    ASSERT_TRUE(set.valid);
    EXPECT_EQ(set.GetFilenameOfType(ImageType::Top, suffixes), "/art/Hero_Top.png");
    EXPECT_EQ(set.GetFilenameOfType(ImageType::Left, suffixes), "/art/Hero_Left.png");
}

TEST(ImageSetTest, JpegSetHasJpegMembers)
{
    const SuffixSet suffixes;
    const ImageSet set("/art/Hero_Left.jpg", suffixes, true);
    EXPECT_EQ(set.GetFilenameOfType(ImageType::Diffuse, suffixes), "/art/Hero_Diffuse.jpg");
    EXPECT_EQ(set.GetCustomSuffix("_Render", "png"), "/art/Hero_Render.png");
}

TEST(ImageSetTest, ExplicitConstruction)
{
    const SuffixSet suffixes;
    // A base path and a dotted extension are taken as given, with no suffix to match, and the set
    // is valid at once.
    const ImageSet set("/out/Robot", ".bmp");
    EXPECT_TRUE(set.valid);
    EXPECT_EQ(set.GetFilenameOfType(ImageType::Depth, suffixes), "/out/Robot_Depth.bmp");
    EXPECT_FALSE(ImageSet().valid);
}

TEST(PathFunctionsTest, SplitsPaths)
{
    struct Case
    {
        const char* path;
        const char* name;
        const char* extension;
        const char* directory;
    };
    // The extension starts at the last dot of the whole path, directories included, which is why
    // "/art.old/Hero_Left" yields ".old/Hero_Left" while its name is still whole. "/Hero.png" and
    // "Hero_Left.png" both give an empty directory.
    const std::vector<Case> cases = {
        {"/art/Hero_Left.png", "Hero_Left", ".png", "/art"},
        {"Hero_Left.png", "Hero_Left", ".png", ""},
        {"/art/Hero.tar.gz", "Hero.tar", ".gz", "/art"},
        {"/art.old/Hero_Left", "Hero_Left", ".old/Hero_Left", "/art.old"},
        {"/art/noext", "noext", "", "/art"},
        {"/art/", "", "", "/art"},
        {"/Hero.png", "Hero", ".png", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFilenameWithoutExtension(c.path), c.name);
        EXPECT_EQ(GetFileExtension(c.path), c.extension);
        EXPECT_EQ(GetDirectoryWithoutFilename(c.path), c.directory);
    }
}

TEST(PathFunctionsTest, EndsWith)
{
    struct Case
    {
        const char* text;
        const char* ending;
        bool caseSensitive;
        bool expected;
    };
    // Repeats such as "aaa" with "aa" need a comparison at the end of the text: the first
    // occurrence is at 0, but the ending starts at 1. An empty ending matches, and a text shorter
    // than its ending does not.
    const std::vector<Case> cases = {
        {"Hero_NormalDepth", "_Depth", true, false},
        {"Hero_NormalDepth", "Depth", true, true},
        {"Hero_Normal_Depth", "_Depth", true, true},
        {"Hero_NormalDepth", "_NormalDepth", true, true},
        {"Hero_NormalDepth", "_Normal", true, false},
        {"Hero_left", "_Left", true, false},
        {"Hero_left", "_Left", false, true},
        {"HERO_LEFT", "_left", false, true},
        {"_Left", "_Left", true, true},
        {"Left", "_Left", true, false},
        {"_Left_Left", "_Left", true, true},
        {"_Left_Leftx", "_Left", true, false},
        {"aaa", "aa", true, true},
        {"", "_Left", true, false},
        {"Hero", "", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndsWith(c.text, c.ending, c.caseSensitive), c.expected)
            << c.text << " / " << c.ending << (c.caseSensitive ? " sensitive" : " insensitive");
}

TEST(PathFunctionsTest, TokeniseByChar)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> expected;
    };
    // An empty token is kept before or between separators but not after a trailing one: "a," gives
    // one token, "," gives one empty token and "" gives none. Spaces are left in place.
    const std::vector<Case> cases = {
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a"}},
        {",a", {"", "a"}},
        {"", {}},
        {"abc", {"abc"}},
        {"1, 2, 3", {"1", " 2", " 3"}},
        {",", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TokeniseByChar(c.text, ','), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(TokeniseByChar("a/b/c", '/'), (std::vector<std::string>{"a", "b", "c"}));
}
