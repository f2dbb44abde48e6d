// What a batch line reads of each member: only what its maps are made from.
#include "LineReadings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace
{
using R = MemberReading;
using T = ImageType;

// Has no NormalOpacity, NormalDepth or Anisotropy, yet rows below expect Skip for them: a map the
// line makes is skipped whether or not the set holds it.
const std::set<T> fullSet = {T::Left,    T::Right,    T::Top,   T::Bottom,  T::Front,
                             T::Diffuse, T::Specular, T::Flow,  T::Normal,  T::Depth,
                             T::AO,      T::Palette,  T::Index, T::Emissive};
const std::set<T> ownMapsOnly = {T::Diffuse, T::Normal, T::Depth, T::AO};
// Lacks a normal map, but the -aoSave row still expects Normal to be read whole, so a reading can
// be set for a member that is absent.
const std::set<T> ownDepthOnly = {T::Diffuse, T::Depth};
const std::set<T> pictureOnly = {T::Diffuse};
} // namespace

TEST(LineReadingsTest, ReadsOnlyWhatTheMapsAreMadeFrom)
{
    // The five profiles are expected as Red wherever normals, depth or occlusion are made, even
    // for sets that have no profiles.
    const std::map<T, R> profilesRed = {{T::Left, R::Red},
                                        {T::Right, R::Red},
                                        {T::Top, R::Red},
                                        {T::Bottom, R::Red},
                                        {T::Front, R::Red}};
    // Returns a copy of the profile readings with the given ones added or put in their place, so
    // the rows do not affect each other. Rows that make only palette, index, anisotropy or
    // specular maps do without it, because their profiles are just checked.
    auto with = [&](std::map<T, R> more)
    {
        std::map<T, R> all = profilesRed;
        for (const auto& [type, reading] : more)
            all[type] = reading;
        return all;
    };
    const struct
    {
        const char* line;
        std::set<T> present;
        std::map<T, R> expected; // every other member is only checked
    } cases[] = {
        {"-nSave", fullSet,
         with({{T::Diffuse, R::Alpha}, {T::Normal, R::Skip}, {T::NormalOpacity, R::Skip}})},
        {"-nSave -dSave -aoSave", fullSet,
         with({{T::Diffuse, R::Alpha},
               {T::Normal, R::Skip},
               {T::NormalOpacity, R::Skip},
               {T::Depth, R::Skip},
               {T::NormalDepth, R::Skip},
               {T::AO, R::Skip}})},
        // Depth alone: the profiles make the normals, so the set's own normal map is
        // only checked.
        {"-dSave", fullSet,
         with({{T::Diffuse, R::Alpha}, {T::Depth, R::Skip}, {T::NormalDepth, R::Skip}})},
        // Without profiles, depth comes from the set's normal map, occlusion from its
        // depth map when it has no normal map either.
        {"-dSave", ownMapsOnly,
         with({{T::Diffuse, R::Alpha},
               {T::Normal, R::Whole},
               {T::Depth, R::Skip},
               {T::NormalDepth, R::Skip}})},
        {"-aoSave", ownMapsOnly,
         with({{T::Diffuse, R::Alpha},
               {T::Normal, R::Whole},
               {T::NormalDepth, R::Skip},
               {T::AO, R::Skip}})},
        {"-aoSave", ownDepthOnly,
         with({{T::Diffuse, R::Alpha},
               {T::Normal, R::Whole},
               {T::Depth, R::Whole},
               {T::NormalDepth, R::Skip},
               {T::AO, R::Skip}})},
        // Colours only where colours are used; the index map uses the set's palette
        // unless the line makes one.
        {"-pSave", fullSet, {{T::Diffuse, R::Whole}, {T::Palette, R::Skip}}},
        {"-iSave", fullSet, {{T::Diffuse, R::Whole}, {T::Palette, R::Whole}, {T::Index, R::Skip}}},
        {"-pSave -iSave",
         fullSet,
         {{T::Diffuse, R::Whole}, {T::Palette, R::Skip}, {T::Index, R::Skip}}},
        {"-aSave", fullSet, {{T::Flow, R::Whole}, {T::Anisotropy, R::Skip}}},
        // Normals from the picture read all of it; so does its specular map.
        {"-nSave -dSave -aoSave -sSave", pictureOnly,
         with({{T::Diffuse, R::Whole},
               {T::Specular, R::Skip},
               {T::Normal, R::Skip},
               {T::NormalOpacity, R::Skip},
               {T::Depth, R::Skip},
               {T::NormalDepth, R::Skip},
               {T::AO, R::Skip}})},
        {"-nSave -nSource blend", fullSet,
         with({{T::Diffuse, R::Whole}, {T::Normal, R::Skip}, {T::NormalOpacity, R::Skip}})},
        {"-sSave", fullSet, {{T::Diffuse, R::Whole}, {T::Specular, R::Skip}}},
        {"-noSave -aoSave", fullSet,
         with({{T::Diffuse, R::Alpha},
               {T::Normal, R::Skip},
               {T::NormalOpacity, R::Skip},
               {T::NormalDepth, R::Skip},
               {T::AO, R::Skip}})},
    };
    for (const auto& c : cases)
    {
        // Flags are found by plain text search, not by the parser. The leading dash keeps them
        // apart: "-noSave" does not contain "-nSave", nor "-aoSave" contain "-aSave". An option
        // not searched for here would have no effect, so a row using a new one needs its own line.
        const std::string line = c.line;
        CliOptions options;
        options.saveNormal = line.find("-nSave") != std::string::npos;
        options.saveDepth = line.find("-dSave") != std::string::npos;
        options.saveAO = line.find("-aoSave") != std::string::npos;
        options.saveNormalOpacity = line.find("-noSave") != std::string::npos;
        options.savePalette = line.find("-pSave") != std::string::npos;
        options.saveIndex = line.find("-iSave") != std::string::npos;
        options.saveAnisotropy = line.find("-aSave") != std::string::npos;
        options.saveSpecular = line.find("-sSave") != std::string::npos;
        if (line.find("-nSource blend") != std::string::npos)
            options.normalSource = static_cast<int>(NormalSource::Blend);
        // Left is the named member. No row expects Skip for it, so the special treatment of the
        // named member, tested further down, cannot change a result here.
        const auto readings = LineReadings(
            options, [&](T type) { return c.present.count(type) > 0; }, T::Left);
        // Goes through each image type, not just the listed ones, so a member that is read without
        // need fails as well. In the -aSave row, for example, Flow is Whole, Anisotropy is Skip,
        // and the profiles must come out as Check although the set has them.
        for (int i = 0; i < ImageTypeCount; ++i)
        {
            const auto expected = c.expected.find(ImageTypeFromIndex(i));
            EXPECT_EQ(readings[static_cast<std::size_t>(i)],
                      expected == c.expected.end() ? R::Check : expected->second)
                << c.line << ", member " << i;
        }
    }
}

// Naming a member lifts it from Skip to Check: with -nSave the normal map would be skipped as a
// map about to be made, but not when the line names that very file.
TEST(LineReadingsTest, RendersReadEverythingAndTheNamedMemberIsAlwaysLookedAt)
{
    CliOptions options;
    options.saveNormal = true;
    const auto present = [](T) { return true; };
    EXPECT_EQ(LineReadings(options, present, T::Normal)[ToIndex(T::Normal)], R::Check);
    // With no member named, the same options give Skip again, which shows that the name alone made
    // the difference.
    EXPECT_EQ(LineReadings(options, present, std::nullopt)[ToIndex(T::Normal)], R::Skip);
    // Set only after the checks above, since a still render turns each reading into Whole,
    // including those of maps the line makes itself.
    options.render.stillPath = "still.png";
    for (R reading : LineReadings(options, present, T::Left))
        EXPECT_EQ(reading, R::Whole);
}
