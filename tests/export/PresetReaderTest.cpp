// Preset files: what a good one sets, every kind of bad line refused with its line named,
// and the library of shipped and user presets.
#include "PresetReader.h"
#include "PresetLibrary.h"
#include "ProcessorFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{
// The ASSERT ends only this helper, not the test that called it, and it needs a void function to
// compile. The file is closed when it goes out of scope, so the text is on disk by the time the
// caller goes on.
void WriteText(const QString& path, const std::string& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}
} // namespace

TEST(PresetReaderTest, ReadsEverySetting)
{
    // The text gives values other than the usual ones, so a setting that was parsed but not stored
    // would show up below. Adjacent literals join into one string, and each \n ends a preset line.
    std::string error;
    const auto preset =
        PresetReader::Parse("# a studio's own\n"
                            "name: Studio  # trailing comment\n"
                            "format: png\n"
                            "base-name: diffuse\n"
                            "green: y-\n"
                            "transparent-normals: transparent\n"
                            "depth-bits: 16\n"
                            "gloss: 0.25\n"
                            "godot-resource: yes\n"
                            "normal: _nrm\n"
                            "depth: none\n"
                            "packed: _pack r=normal.g g=depth b=0.5 a=gloss bits=16\n"
                            "packed: _mask r=opacity\n",
                            error);
    // Stops here on a refusal, because the lines below dereference the result.
    ASSERT_TRUE(preset) << error;
    EXPECT_EQ(preset->name, "Studio");
    EXPECT_TRUE(preset->png);
    EXPECT_TRUE(preset->namesFromDiffuse);
    EXPECT_EQ(preset->green, GreenConvention::Down);
    EXPECT_EQ(preset->transparency, NormalTransparency::Transparent);
    EXPECT_EQ(preset->depthBits, 16);
    EXPECT_FLOAT_EQ(preset->gloss, 0.25f);
    EXPECT_TRUE(preset->godotResource);
    EXPECT_EQ(preset->SuffixOf(ImageType::Normal), "_nrm");
    // "none" stores an empty suffix, which is not the same as leaving the map out: AO has no line
    // and keeps its usual suffix.
    EXPECT_EQ(preset->SuffixOf(ImageType::Depth), "");
    EXPECT_EQ(preset->SuffixOf(ImageType::AO), "_AO"); // left out: the usual suffix
    ASSERT_EQ(preset->packed.size(), 2u);
    const PackedMap& pack = preset->packed[0];
    EXPECT_EQ(pack.suffix, "_pack");
    EXPECT_EQ(pack.bits, 16);
    EXPECT_EQ(pack.line, 12);
    EXPECT_EQ(pack.channels[0].kind, ChannelSource::Kind::Channel);
    EXPECT_EQ(pack.channels[0].map, ImageType::Normal);
    // Channels are numbered from 0 in r, g, b, a order, so normal.g is channel 1 of the normal
    // map. A bare map name such as depth gives the Grey kind instead.
    EXPECT_EQ(pack.channels[0].channel, 1);
    EXPECT_EQ(pack.channels[1].kind, ChannelSource::Kind::Grey);
    EXPECT_EQ(pack.channels[1].map, ImageType::Depth);
    EXPECT_EQ(pack.channels[2].kind, ChannelSource::Kind::Constant);
    EXPECT_FLOAT_EQ(pack.channels[2].value, 0.5f);
    EXPECT_EQ(pack.channels[3].kind, ChannelSource::Kind::Gloss);
    // Channels left out: black colour, opaque alpha.
    const PackedMap& mask = preset->packed[1];
    // Only r is given for _mask. The value left out for g, b and a depends on the channel: 0 for a
    // colour, 1 for alpha.
    EXPECT_EQ(mask.channels[0].kind, ChannelSource::Kind::Opacity);
    EXPECT_FLOAT_EQ(mask.channels[1].value, 0);
    EXPECT_FLOAT_EQ(mask.channels[3].value, 1);
    // The maps needed to fill both packed files, in order of first use: normal and depth from
    // _pack, then specular for gloss and diffuse for opacity. The constant 0.5 needs no map, and
    // depth is listed although "depth: none" gives it no file of its own.
    EXPECT_EQ(preset->PackedSources(),
              (std::vector<ImageType>{ImageType::Normal, ImageType::Depth, ImageType::Specular,
                                      ImageType::Diffuse}));
    EXPECT_FALSE(preset->IsDefault());
}

TEST(PresetReaderTest, RefusesBadLinesNamingTheLine)
{
    const struct
    {
        const char* name;
        std::string text;
        std::string error; // the start of the reason
    } cases[] = {
        {"not a setting line", "name: A\njust words\n", "line 2: expected \"setting: value\""},
        {"unknown setting", "name: A\n\ngrean: up\n", "line 3: \"grean\" is not a setting"},
        {"no value", "name: A\nnormal:\n", "line 2: normal has no value"},
        {"given twice", "name: A\ngreen: up\ngreen: down\n",
         "line 3: green is given twice (first on line 2)"},
        {"bad green", "name: A\ngreen: sideways\n", "line 2: green must be up"},
        {"bad choice", "name: A\ntransparent-normals: clear\n",
         "line 2: transparent-normals must be computed or flat or transparent"},
        {"bad bit depth", "name: A\ndepth-bits: 12\n", "line 2: depth-bits must be 8 or 16"},
        {"gloss out of range", "name: A\ngloss: 2\n", "line 2: gloss must be a number from 0 to 1"},
        {"suffix with a folder", "name: A\nnormal: ../_n\n",
         "line 2: the suffix \"../_n\" may hold"},
        {"suffix over a member", "name: A\nnormal: _Diffuse\n",
         "line 2: the suffix \"_Diffuse\" names one of the set's own members"},
        {"two maps, one file", "name: A\nnormal: _n\nao: _N\n",
         "line 3: the suffix \"_N\" is also the normal map's (line 2)"},
        {"packed over a usual suffix", "name: A\npacked: _AO r=ao\n",
         "line 2: the suffix \"_AO\" is also the ao map's (its usual suffix)"},
        {"packed channel unknown", "name: A\npacked: _m x=ao\n",
         "line 2: \"x=ao\" is not r=, g=, b=, a= or bits="},
        {"packed source unknown", "name: A\npacked: _m r=height\n",
         "line 2: \"height\" is not something a channel can hold"},
        {"packed channel of a map", "name: A\npacked: _m r=specular.q\n",
         "line 2: \"specular.q\" is not something a channel can hold"},
        {"packed constant out of range", "name: A\npacked: _m r=1.5\n",
         "line 2: a constant channel must be from 0 to 1"},
        {"packed without channels", "name: A\npacked: _m bits=16\n",
         "line 2: the packed map _m names no channel"},
        {"packed channel twice", "name: A\npacked: _m r=ao r=depth\n", "line 2: r= is given twice"},
        {"no name", "green: up\n", "the preset has no \"name:\" line"},
    };
    // The rows are checked with EXPECT, so one failing row does not hide the ones after it; the
    // row's name in the message tells which it was.
    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_FALSE(PresetReader::Parse(c.text, error)) << c.name;
        // Compares only as much of the message as the row gives, so the wording after it may
        // change freely. A shorter or empty message is returned whole by substr and then fails the
        // comparison.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name << ": " << error;
    }
}

TEST(PresetLibraryTest, ShippedPresetsReadAndTheDefaultChangesNothing)
{
    const PresetLibrary library({TestResourcePath() + "presets"});
    // The streamed front() is evaluated only if the check fails, which means the list then has an
    // entry to show.
    EXPECT_TRUE(library.Problems().empty()) << library.Problems().front();
    std::vector<std::string> names;
    for (const ExportPreset& preset : library.Presets())
        names.push_back(preset.name);
    // The order is part of the check: the default comes first.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Vantor", "Godot 4", "TexturePacker", "Unity URP 2D"}));
    // The shipped file of the default says exactly what the built-in one does.
    ASSERT_NE(library.Find("vantor"), nullptr);
    // A file name shows that this entry was read from disk. Without it, the next check could pass
    // on the built-in preset alone.
    EXPECT_FALSE(library.Find("vantor")->file.empty());
    EXPECT_TRUE(library.Find("vantor")->IsDefault());
    // By name or by file name, either case.
    ASSERT_NE(library.Find("godot4"), nullptr);
    // Compares pointers: both spellings must lead to the same entry, not just to equal ones.
    EXPECT_EQ(library.Find("GODOT 4"), library.Find("godot4"));
    EXPECT_EQ(library.Find("Unity URP 2D")->SuffixOf(ImageType::Normal), "_NormalMap");
}

TEST(PresetLibraryTest, UserPresetsReplaceShippedOnesAndBadFilesAreNamed)
{
    QTemporaryDir user;
    // Replacement goes by the name inside the file, not by the file name: mine.txt takes the place
    // of the shipped preset called "Godot 4".
    WriteText(user.filePath("mine.txt"), "name: Godot 4\nnormal: _studio\n");
    WriteText(user.filePath("broken.txt"), "name: Broken\ngreen: left\n");
    // Its text would be refused as a setting line, so the single problem expected below also shows
    // that files with this ending are not read as presets.
    WriteText(user.filePath("notes.md"), "not a preset");
    // The user's folder comes after the shipped one, and its preset is the one found under a
    // shared name.
    const PresetLibrary library({TestResourcePath() + "presets", user.path().toStdString()});
    ASSERT_EQ(library.Problems().size(), 1u);
    EXPECT_NE(library.Problems()[0].find("broken.txt: line 2: green must be"), std::string::npos)
        << library.Problems()[0];
    ASSERT_NE(library.Find("Godot 4"), nullptr);
    EXPECT_EQ(library.Find("Godot 4")->SuffixOf(ImageType::Normal), "_studio");
    // A refused file adds no half-read preset, though its name line was good.
    EXPECT_EQ(library.Find("Broken"), nullptr);

    std::string error;
    EXPECT_TRUE(library.Lookup("texturepacker", error));
    // A file named by its path need not be in either folder.
    EXPECT_TRUE(library.Lookup(user.filePath("mine.txt").toStdString(), error)) << error;
    // An unknown name is answered with the presets there are and also with the files that were
    // refused, so someone whose own preset is missing learns which line kept it out.
    EXPECT_FALSE(library.Lookup("Unreal", error));
    EXPECT_NE(error.find("no export preset \"Unreal\"; there are \"Vantor\""), std::string::npos)
        << error;
    EXPECT_NE(error.find("broken.txt: line 2"), std::string::npos) << error;
    // A path that leads nowhere gets the file's own reason instead of the list of names.
    EXPECT_FALSE(library.Lookup(user.filePath("missing.txt").toStdString(), error));
    EXPECT_NE(error.find("missing.txt: File not found"), std::string::npos) << error;
}
