// -listOutputs names, before anything is read, exactly the files a run of the same line
// writes: build systems declare a step's outputs from it, and a file named but never
// written reruns the step on every build.
#include "CliProcess.h"
#include "ProcessorFixture.h"
#include "SetFolder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sstream>

namespace
{
// A line break at the end of the text adds no empty entry, and empty text gives an empty list. A
// blank line in the middle is kept, so stray output in a listing makes the comparison with the
// expected names fail.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The outputs of a dependency file ("out1 \ out2: in..."), in order.
std::vector<std::string> DependencyOutputs(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // An unreadable file gives an empty list, which cannot equal the expected outputs because each
    // case names at least one file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::string text = file.readAll().toStdString();
    // Outputs end at the first colon. Both this cut and the split at white space below need paths
    // that hold neither colons nor spaces, so keep the names in the cases plain.
    std::istringstream in(text.substr(0, text.find(':')));
    std::vector<std::string> outputs;
    // Outputs are continued over several lines with a lone backslash, which arrives as a word of
    // its own and is not a name.
    for (std::string word; in >> word;)
        if (word != "\\")
            outputs.push_back(word);
    return outputs;
}

// Each fixture set in its own folder: which members it starts with.
enum class Members
{
    ProfilesAndDiffuse,
    DiffuseOnly,
    OwnNormalMap, // no profiles
    OwnDepthMap,  // no profiles, no normals
    ProfilesAndSpecular,
};

// Every kind of set includes Hero_Diffuse.png, because the listing test passes that file as its
// source whichever members it asks for.
void Write(const SetFolder& folder, Members members)
{
    switch (members)
    {
    case Members::ProfilesAndDiffuse:
        folder.WriteFourProfiles("Hero", 16, 16, true);
        break;
    case Members::DiffuseOnly:
        folder.WriteDiffuse("Hero_Diffuse.png", 16, 16);
        break;
    case Members::OwnNormalMap:
        folder.WriteDiffuse("Hero_Diffuse.png", 16, 16);
        // The same colour everywhere, (0.5, 0.5, 1), is the usual encoding of a flat surface
        // facing the viewer.
        MakeImage(16, 16, [](int, int) { return Colour(0.5f, 0.5f, 1, 1); })
            ->SaveToDisk(folder.Path("Hero_Normal.png"));
        break;
    case Members::OwnDepthMap:
        folder.WriteDiffuse("Hero_Diffuse.png", 16, 16);
        folder.WriteGrey("Hero_Depth.png", 16, 16, 0.5f);
        break;
    case Members::ProfilesAndSpecular:
        folder.WriteFourProfiles("Hero", 16, 16, true);
        folder.WriteGrey("Hero_Specular.png", 16, 16, 0.7f);
        break;
    }
}

// The files are compared as a list, so their order matters and must be the order in which the tool
// names them, not the order of the flags by chance. None of them may be a member that Write
// creates, or the check that the listing wrote nothing would fail.
struct LineCase
{
    const char* what;
    Members members;
    std::vector<std::string> flags;
    // The files the line writes, relative to the set's folder.
    std::vector<std::string> files;
};
} // namespace

TEST(VantorCliListOutputsTest, NamesWhatARunWritesAndWritesNothing)
{
    // The Godot rows show that the list depends on the members as well as on the flags: Hero_s.png
    // is expected only when the set has a specular map or -sSave makes one from the picture. With
    // an output folder, every name moves into it.
    const LineCase cases[] = {
        {"usual names",
         Members::ProfilesAndDiffuse,
         {"-nSave", "-dSave", "-aoSave"},
         {"Hero_Normal.png", "Hero_Depth.png", "Hero_AO.png"}},
        {"combined maps",
         Members::ProfilesAndDiffuse,
         {"-ndSave", "-noSave"},
         {"Hero_NormalDepth.png", "Hero_NormalOpacity.png"}},
        {"palette and index",
         Members::ProfilesAndDiffuse,
         {"-pSave", "-iSave"},
         {"Hero_Palette.png", "Hero_Index.png"}},
        {"normals from the picture",
         Members::DiffuseOnly,
         {"-nSave", "-aoSave", "-sSave"},
         {"Hero_Normal.png", "Hero_AO.png", "Hero_Specular.png"}},
        {"the set's own normal map",
         Members::OwnNormalMap,
         {"-ndSave", "-aoSave"},
         {"Hero_NormalDepth.png", "Hero_AO.png"}},
        {"the set's own depth map", Members::OwnDepthMap, {"-aoSave"}, {"Hero_AO.png"}},
        {"Godot without a specular map",
         Members::ProfilesAndDiffuse,
         {"-preset", "Godot 4", "-nSave", "-dSave", "-packSave"},
         {"Hero_n.png", "Hero_Depth.png", "Hero.tres"}},
        {"Godot with the set's specular map",
         Members::ProfilesAndSpecular,
         {"-preset", "Godot 4", "-nSave", "-packSave"},
         {"Hero_n.png", "Hero_s.png", "Hero.tres"}},
        {"Godot with a specular map from the picture",
         Members::ProfilesAndDiffuse,
         {"-preset", "Godot 4", "-sSave", "-packSave"},
         {"Hero_Specular.png", "Hero_s.png", "Hero.tres"}},
        {"Unity's mask alone",
         Members::ProfilesAndDiffuse,
         {"-preset", "Unity URP 2D", "-packSave"},
         {"Hero_MaskTex.png"}},
        {"TexturePacker names after the diffuse map",
         Members::ProfilesAndDiffuse,
         {"-preset", "TexturePacker", "-nSave", "-noSave"},
         {"Hero_Diffuse_n.png", "Hero_Diffuse_NormalOpacity.png"}},
        {"an output folder",
         Members::ProfilesAndDiffuse,
         {"-preset", "Godot 4", "-nSave", "-packSave", "-outDir", "maps"},
         {"maps/Hero_n.png", "maps/Hero.tres"}},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetFolder folder;
        Write(folder, c.members);
        std::vector<std::string> args = {"-source", folder.Path("Hero_Diffuse.png")};
        // The word "maps" in a row stands for a folder inside the temporary set folder, whose path
        // is not known when the table is built. Passed on unchanged, it would be a path relative
        // to the working directory.
        for (const std::string& flag : c.flags)
            args.push_back(flag == "maps" ? folder.Path("maps") : flag);
        std::vector<std::string> expected;
        for (const std::string& file : c.files)
            expected.push_back(folder.Path(file));

        // The listing has to come before the real run. Afterwards the files would exist and
        // nothing could be said about whether the listing had written them.
        std::vector<std::string> listing = args;
        listing.push_back("-listOutputs");
        const CliResult listed = RunCli(listing);
        ASSERT_EQ(listed.exitCode, 0) << listed.err;
        // An exact match in both directions: a name too many fails just as a missing one does.
        EXPECT_EQ(Lines(listed.out), expected);
        for (const std::string& file : c.files)
            EXPECT_FALSE(folder.Exists(file)) << file << " written by the listing";

        // Added only after the listing was copied from these arguments, so the listing is made
        // without a dependency file and maps.d is not among the expected names.
        args.insert(args.end(), {"-depfile", folder.Path("maps.d")});
        const CliResult run = RunCli(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The dependency file of the real run must name the same outputs in the same order as the
        // listing did, which ties the two together through one expected list.
        EXPECT_EQ(DependencyOutputs(folder.Path("maps.d")), expected) << run.err;
    }
}

TEST(VantorCliListOutputsTest, RefusesWhatARunRefuses)
{
    // One set serves all the cases, as each of them has to be refused before it writes.
    SetFolder folder;
    folder.WriteFourProfiles("Hero", 16, 16, true);
    const std::string hero = folder.Path("Hero_Diffuse.png");
    // The first two rows fail on the preset: one names a preset that does not exist, the other
    // asks for packed maps without choosing a preset. In the third the clash shows only once the
    // preset's naming is applied, since Godot 4 calls the normal map Hero_n.png.
    const struct
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"-preset", "Nowhere", "-nSave"}, "-preset"},
        {{"-packSave"}, "has no packed maps"},
        // Under the preset's own names: the render would replace the normal map.
        {{"-preset", "Godot 4", "-nSave", "-render", folder.Path("Hero_n.png")},
         "which this line writes"},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> args = {"-source", hero, "-listOutputs"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        // A build system reads the names from the standard output, so a refused line must print
        // nothing there, not even part of a list. The reason goes to the error output.
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}
