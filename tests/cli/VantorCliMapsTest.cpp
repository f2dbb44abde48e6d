// Every save flag through the batch tool, with the parameter strings the core composes,
// against what the interactive commands produce for the same parameters.
#include "CliProcess.h"
#include "ProcessorFixture.h"
#include "SetFolder.h"
#include "VantorCore.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{

// A 32 x 32 dome set with a diffuse of five flat colours and a ring flow map.
void WriteFixtureSet(const SetFolder& folder, const std::string& base)
{
    // The last argument false leaves the diffuse map out of what the helper writes, because the
    // next statement makes a diffuse of its own under that name.
    folder.WriteFourProfiles(base, 32, 32, false);
    // Distance from the centre picks the colour: int(r * 4) is 0 to 3 inside the unit circle, so
    // there are four opaque bands, from (0.9, 0.4, 0.2) in the middle to (0.3, 0.4, 0.8) at the
    // rim. Outside the circle alpha is 0. So few colours fit easily in a palette, which the
    // palette and index maps need.
    MakeImage(32, 32,
              [](int x, int y)
              {
                  const float u = (x - 15.5f) / 16, v = (y - 15.5f) / 16;
                  const float r = std::sqrt(u * u + v * v);
                  const float shade = 0.2f * static_cast<float>(static_cast<int>(r * 4));
                  return Colour(0.9f - shade, 0.4f, 0.2f + shade, r < 1 ? 1.0f : 0.0f);
              })
        ->SaveToDisk(folder.Path(base + "_Diffuse.png"));
    // The sine keeps the value within 0 to 1. The squared distance grows from 0 at pixel (16, 16),
    // where the value is 0.5, to 8 at pixel (0, 0), a little more than one full turn of the sine,
    // which gives the rings.
    MakeProfile(32, 32,
                [](int x, int y)
                {
                    const float u = (x - 16) / 8.0f, v = (y - 16) / 8.0f;
                    return 0.5f + 0.5f * std::sin(u * u + v * v);
                })
        ->SaveToDisk(folder.Path(base + "_Flow.png"));
}

// A named change to the core's parameters. The name goes only into the trace of a failure; the
// function is applied before the parameter strings are composed, so both sides of the comparison
// work from the same values.
struct Setting
{
    const char* name;
    std::function<void(VantorCore&)> set;
};

// The first entry leaves the core as constructed and tests the defaults. The second moves many
// parameters at once, so that a value lost or misread between the composed string and the batch
// tool can show up as different pixels.
const Setting settings[] = {
    {"start values", [](VantorCore&) {}},
    {"everything changed",
     [](VantorCore& c)
     {
         c.normalRotationAmount = 20;
         c.normalRotationDirection = 200;
         c.normalBend = 1.4f;
         c.autofixFlatNormals = false;
         c.flipNormalsY = true;
         c.lowFrequencyEmphasis = 0.5f;
         c.depthRefinementSteps = 60;
         c.aoConeGradient = -0.02f;
         c.aoBoxSize = 3;
         c.aoStepSize = 2;
         c.aoLightFlatness = 0.5f;
         c.paletteHeight = 8;
         c.paletteSampleLighting = true;
         c.anisotropyExpansionCount = 1;
         c.anisotropyFormat = 2;
     }},
};

// Each flag is paired with the map it asks for. The tests walk this table twice: once to choose
// the map to request, and again to look for files that were not requested, so a new save flag
// added here gets both checks.
const std::pair<const char*, ImageType> saveFlags[] = {
    {"-nSave", ImageType::Normal},       {"-dSave", ImageType::Depth},
    {"-ndSave", ImageType::NormalDepth}, {"-noSave", ImageType::NormalOpacity},
    {"-aoSave", ImageType::AO},          {"-pSave", ImageType::Palette},
    {"-iSave", ImageType::Index},        {"-aSave", ImageType::Anisotropy},
};

// The interactive sequence for one requested map.
void Produce(VantorCore& core, ImageType type)
{
    // Three kinds need a depth map, and a depth map is made from the normal map, so this also
    // switches on the normal step below. For AO the sequence is normal, depth, AO; for an index
    // map it is palette, index; an anisotropy map takes one step alone.
    const bool depth =
        type == ImageType::Depth || type == ImageType::NormalDepth || type == ImageType::AO;
    // ASSERT_TRUE returns from the function it stands in, which here is the lambda. A refused step
    // is recorded as a failure of the test, but Produce itself carries on with the next step.
    auto need = [](bool ok) { ASSERT_TRUE(ok); };
    if (depth || type == ImageType::Normal || type == ImageType::NormalOpacity)
        need(core.AttemptNormalGeneration());
    if (depth)
        need(core.AttemptDepthGeneration());
    if (type == ImageType::AO)
        need(core.AttemptAOGeneration());
    // The palette comes before the index map, which points into it, so a request for the index map
    // runs both steps.
    if (type == ImageType::Palette || type == ImageType::Index)
        need(core.AttemptPaletteGeneration());
    if (type == ImageType::Index)
        need(core.AttemptIndexGeneration());
    if (type == ImageType::Anisotropy)
        need(core.AttemptAnisotropyGeneration());
}

// Uses the suffixes of a default-constructed SuffixSet, so "Hero" and Normal give Hero_Normal.png.
// It fits lines without a preset; a preset may name its maps otherwise.
std::string FileName(const std::string& base, ImageType type)
{
    return base + SuffixSet().GetSuffix(type) + ".png";
}
} // namespace

// Runs two settings with eight flags, sixteen lines in all. For each, the core composes the
// parameters, the batch tool writes the map from them, and the same core then makes the map in
// memory for a comparison of pixels.
TEST(VantorCliMapsTest, ComposedCommandWritesWhatTheInteractiveCommandsProduce)
{
    for (const Setting& setting : settings)
        for (const auto& [flag, type] : saveFlags)
        {
            SCOPED_TRACE(std::string(setting.name) + " " + flag);
            // A new folder for every combination: with a shared one, a map written for an earlier
            // flag would trip the check below that nothing else was written, or would be picked up
            // as a member of the set.
            SetFolder folder;
            WriteFixtureSet(folder, "Hero");
            VantorCore core(TestResourcePath());
            ASSERT_TRUE(core.LoadMultipleImageSets({folder.Path("Hero_Diffuse.png")}));
            core.SelectImageSet(0);
            setting.set(core);
            // The strings of all five groups go on the line whichever map is asked for, so the
            // tool must also accept parameters that the requested map has no use for.
            const std::string params = core.GetNormalCLIParams() + " " + core.GetDepthCLIParams() +
                                       " " + core.GetAOCLIParams() + " " +
                                       core.GetPaletteCLIParams() + " " +
                                       core.GetAnisotropyCLIParams() + " " + flag + " ";
            // The path is added as one argument and does not pass through SplitWords, so a space
            // in the temporary folder's name could not break it in two.
            std::vector<std::string> args = {"-source", folder.Path("Hero_Diffuse.png")};
            for (const std::string& w : SplitWords(params))
                args.push_back(w);
            CliResult r = RunCli(args);
            ASSERT_EQ(r.exitCode, 0) << r.err;

            // The core was loaded before the tool ran and makes the map from the set it already
            // holds, so the file just written cannot be its input.
            Produce(core, type);
            Image written(folder.Path(FileName("Hero", type)));
            ASSERT_FALSE(written.IsEmpty());
            EXPECT_TRUE(SamePixels(written, *core.GetCurrentBitmapByType(type)));
            // Catches intermediate maps as well: -aoSave has to make a normal and a depth map on
            // the way, and neither may be left in the folder.
            for (const auto& other : saveFlags) // nothing but the requested map is written
            {
                if (other.second != type)
                {
                    EXPECT_FALSE(folder.Exists(FileName("Hero", other.second))) << other.first;
                }
            }
        }
}

// Each line names a set that its flag cannot be made for, and after it a good set. The tool must
// report the first, go on to the second and still return a failing exit code.
TEST(VantorCliMapsTest, GeneratorRefusalsFailOnlyTheirSet)
{
    SetFolder folder;
    WriteFixtureSet(folder, "Good");
    folder.WriteFourProfiles("Plain", 16, 16, false); // no flow map, no diffuse map
    // Red follows x and green follows y in steps of 1/19, about 13 levels of 255, so no two of the
    // 20 x 20 pixels share a colour: 400 colours against the limit of 256.
    MakeImage(20, 20,
              [](int x, int y) { return Colour(x / 19.0f, y / 19.0f, (x * y % 7) / 6.0f, 1); })
        ->SaveToDisk(folder.Path("Busy_Diffuse.png"));
    struct
    {
        std::string source, flag, message;
    } cases[] = {
        {"Plain_Top.png", "-aSave", "To generate an anisotropy map, you need to load a flow map."},
        {"Plain_Top.png", "-pSave",
         "You need to load a diffuse map in order to generate a palette map."},
        {"Busy_Diffuse.png", "-iSave", "unique colours in this image. Max is 256."},
    };
    // The cases share one folder, so the maps of the good set pile up. The three flags ask for
    // three different maps, so finding the one for the current flag still shows that the current
    // line wrote it.
    for (const auto& c : cases)
    {
        CliResult r = RunCli(
            {"-source", folder.Path(c.source), "-source", folder.Path("Good_Left.png"), c.flag});
        // A set that fails gives 1. The lines refused before any work, such as the colliding
        // output names further down, give 2.
        EXPECT_EQ(r.exitCode, 1) << c.flag;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Looks for every kind of map and not just the requested one, so a refused set may leave
        // no intermediate map behind either.
        for (const char* base : {"Plain", "Busy"})
            for (const auto& f : saveFlags)
                EXPECT_FALSE(folder.Exists(FileName(base, f.second))) << base << f.first;
        for (const auto& f : saveFlags)
        {
            // The flag in the case is a std::string, so this compares the text and not two
            // pointers.
            if (f.first == c.flag)
            {
                EXPECT_TRUE(folder.Exists(FileName("Good", f.second))) << c.flag;
            }
        }
    }
}

// Within a single set, a refusal must not stop unrelated maps. The normal, depth and AO maps do
// not depend on the number of colours in the diffuse and are written; the palette is refused, and
// the index map falls with it.
TEST(VantorCliMapsTest, RefusedMapCostsOnlyItselfAndWhatNeedsIt)
{
    SetFolder folder;
    folder.WriteFourProfiles("Busy", 16, 16, false);
    // 400 colours: more than a palette can hold.
    MakeImage(20, 20, [](int x, int y) { return Colour(x / 19.0f, y / 19.0f, 0.5f, 1); })
        ->SaveToDisk(folder.Path("Busy_Diffuse.png"));
    // The line names a profile, yet the palette is refused because of the diffuse: naming one
    // member brings in the rest of its set.
    CliResult r = RunCli({"-source", folder.Path("Busy_Left.png"), "-nSave", "-dSave", "-aoSave",
                          "-pSave", "-iSave"});
    EXPECT_EQ(r.exitCode, 1);
    for (const char* written : {"Busy_Normal.png", "Busy_Depth.png", "Busy_AO.png"})
        EXPECT_TRUE(folder.Exists(written)) << written << "\n" << r.err;
    const struct
    {
        const char* file;
        const char* reason;
    } refused[] = {
        {"Busy_Palette.png", "its palette could not be generated"},
        {"Busy_Index.png", "an index map needs the palette, which could not be generated"},
    };
    // Each lost map gets its own line with the full path and a reason. The palette's reason is its
    // own failure, the index map's is the palette it depends on, so the reader can tell cause from
    // consequence.
    for (const auto& m : refused)
    {
        EXPECT_FALSE(folder.Exists(m.file)) << m.file;
        EXPECT_NE(r.err.find(folder.Path(m.file) + " not written: " + m.reason), std::string::npos)
            << r.err;
    }
}

// Covers two maps that a set may bring along and that later steps must use as they are: a palette
// feeding the index map, and a normal map feeding depth.
TEST(VantorCliMapsTest, SetsOwnMapsFeedWhatFollowsThem)
{
    SetFolder folder;
    WriteFixtureSet(folder, "Hero");
    // A hand-made palette: the index map points into it, and the file stays as it is.
    auto palette = MakeImage(
        8, 4, [](int x, int) { return x == 2 ? Colour(0.9f, 0.4f, 0.2f, 1) : Colour(0, 0, 0, 1); });
    // Column 2 holds the colour of the diffuse's innermost band and the other seven columns are
    // black, so the right match for the centre pixel is known in advance.
    palette->SaveToDisk(folder.Path("Hero_Palette.png"));
    CliResult r = RunCli({"-source", folder.Path("Hero_Diffuse.png"), "-iSave"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Generating a palette would replace the hand-made one, so the tool's message about that step
    // must not appear.
    EXPECT_EQ(r.err.find("generating palette"), std::string::npos) << r.err;
    Image index(folder.Path("Hero_Index.png"));
    // The index map stores the middle of the matching column as a fraction of the palette's width:
    // column 2 of 8 gives 2.5 / 8 = 0.3125, times 255 is 79.69, cut to 79. The stored value is
    // therefore 79 / 255, and rounding up to 80 would fail here.
    EXPECT_FLOAT_EQ(index.GetPixel(16, 16).r, static_cast<int>(2.5 / 8 * 255) / 255.0f);
    EXPECT_TRUE(SamePixels(Image(folder.Path("Hero_Palette.png")), *palette));

    // Only a normal map: depth comes from it.
    SetFolder normalOnly;
    VantorCore core(TestResourcePath());
    core.LoadMultipleImageSets({folder.Path("Hero_Diffuse.png")});
    core.SelectImageSet(0);
    ASSERT_TRUE(core.AttemptNormalGeneration());
    // The normal map is saved alone into an empty folder under a new base name, so there are no
    // profiles or diffuse for the tool to fall back on.
    core.GetCurrentBitmapByType(ImageType::Normal)->SaveToDisk(normalOnly.Path("N_Normal.png"));
    r = RunCli({"-source", normalOnly.Path("N_Normal.png"), "-dSave"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Image depth(normalOnly.Path("N_Depth.png"));
    ASSERT_EQ(depth.Width(), 32);
    EXPECT_GT(depth.GetPixel(16, 16).r, depth.GetPixel(3, 16).r); // the dome's top is nearest
}

// A member is read only when an asked-for map is made from it; the others are only
// checked: a broken specular or emissive member is told of, as the window tells of it,
// and costs a normal map nothing; a broken flow member fails the anisotropy map, and a
// broken member the line names fails the line.
TEST(VantorCliMapsTest, MembersNoMapNeedsAreOnlyChecked)
{
    SetFolder folder;
    WriteFixtureSet(folder, "Hero");
    const char* const broken[] = {"Hero_Specular.png", "Hero_Emissive.png", "Hero_Flow.png"};
    for (const char* member : broken)
    {
        // Opening for writing empties the file, so the good flow map from the fixture is replaced,
        // while the specular and emissive files are created here. Each file is closed at the end
        // of its turn of the loop, before the tool reads it.
        QFile file(QString::fromStdString(folder.Path(member)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an image");
    }
    // The same three broken files give different exit codes depending on the line: 0 when the map
    // needs none of them, 1 when the flow map is needed, 1 when the line itself names a broken
    // file.
    const struct
    {
        const char* source;
        const char* flag;
        int exitCode;
    } cases[] = {
        {"Hero_Left.png", "-nSave", 0},
        {"Hero_Left.png", "-aSave", 1},
        {"Hero_Emissive.png", "-nSave", 1},
    };
    for (const auto& c : cases)
    {
        // The generators' notes name every member read.
        const CliResult r = RunCli({"-source", folder.Path(c.source), c.flag, "--verbose"});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.source << c.flag << "\n" << r.err;
        // Both streams are joined, so the test does not depend on which of them carries a note.
        const std::string said = r.out + r.err;
        // All three broken members must be reported in every case, also those that the requested
        // map does not use.
        for (const char* member : broken)
            EXPECT_NE(said.find("Couldn't read " + folder.Path(member)), std::string::npos)
                << c.source << " " << c.flag << " " << member << "\n"
                << said;
    }
    EXPECT_TRUE(folder.Exists("Hero_Normal.png"));
}

// Maps of an earlier run are not read by a line that makes them again: stale ones, even
// of another size, change nothing it writes. Profiles that are there but cannot be read
// still let depth come from the set's own normal map.
TEST(VantorCliMapsTest, EarlierMapsChangeNothingWritten)
{
    const std::vector<std::string> line = {"-nSave", "-dSave", "-aoSave", "-noSave", "-ndSave"};
    // Same order as the flags above. The normal map has to stay first, because first[0] is written
    // out further down as the only normal map of another set.
    const char* const maps[] = {"Hero_Normal.png", "Hero_Depth.png", "Hero_AO.png",
                                "Hero_NormalOpacity.png", "Hero_NormalDepth.png"};
    // Gives an empty array for a file that cannot be opened. Two absent files would therefore
    // compare equal, which is why the results are also checked for being non-empty.
    auto bytes = [](const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    auto run = [&](const SetFolder& folder)
    {
        std::vector<std::string> args = {"-source", folder.Path("Hero_Left.png")};
        args.insert(args.end(), line.begin(), line.end());
        const CliResult r = RunCli(args);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return the maps.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<QByteArray> written;
        for (const char* map : maps)
            written.push_back(bytes(folder.Path(map)));
        return written;
    };
    SetFolder fresh;
    WriteFixtureSet(fresh, "Hero");
    const std::vector<QByteArray> first = run(fresh);
    for (const QByteArray& map : first)
        ASSERT_FALSE(map.isEmpty());

    SetFolder stale;
    WriteFixtureSet(stale, "Hero");
    // The old maps are 48 x 40 while the profiles are 32 x 32. If one of them were used as input,
    // for instance the old normal map for depth, the bytes would differ from those of the first
    // run.
    for (const char* map : maps)
        MakeImage(48, 40, [](int x, int y) { return Colour(x / 47.0f, y / 39.0f, 0.5f, 1); })
            ->SaveToDisk(stale.Path(map));
    EXPECT_EQ(run(stale), first);

    // The profiles there but broken: the normal map the first run wrote feeds depth.
    SetFolder brokenProfiles;
    for (const char* side : {"Left", "Right", "Top", "Bottom"})
    {
        QFile file(
            QString::fromStdString(brokenProfiles.Path(std::string("Hero_") + side + ".png")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an image");
    }
    QFile normal(QString::fromStdString(brokenProfiles.Path("Hero_Normal.png")));
    ASSERT_TRUE(normal.open(QIODevice::WriteOnly));
    normal.write(first[0]);
    // Closed by hand because the object lives on to the end of the test: until then the bytes may
    // sit in its buffer, and the copy below and the tool would read an incomplete file.
    normal.close();
    SetFolder normalOnly;
    QFile::copy(QString::fromStdString(brokenProfiles.Path("Hero_Normal.png")),
                QString::fromStdString(normalOnly.Path("Hero_Normal.png")));
    // The same normal map is used once beside four unreadable profiles and once alone. Equal depth
    // maps show that the broken profiles had no influence on the result.
    for (const SetFolder* folder : {&brokenProfiles, &normalOnly})
    {
        const CliResult r = RunCli({"-source", folder->Path("Hero_Normal.png"), "-dSave"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    const QByteArray depth = bytes(normalOnly.Path("Hero_Depth.png"));
    EXPECT_FALSE(depth.isEmpty());
    EXPECT_EQ(bytes(brokenProfiles.Path("Hero_Depth.png")), depth);
}

// -outDir keeps the source folder clean: the same maps under the same names, in a folder
// made for them; two sets of one base name, or a render named as a map, would collide
// there and are refused first.
TEST(VantorCliMapsTest, AnOutputFolderTakesTheMapsBesideTheInputs)
{
    SetFolder folder;
    WriteFixtureSet(folder, "Hero");
    ASSERT_EQ(RunCli({"-source", folder.Path("Hero_Diffuse.png"), "-nSave", "-aoSave"}).exitCode,
              0);
    // The maps of the plain run are moved aside as the reference. Left under their own names, they
    // would hide a second run that wrote beside the inputs again, since the list of files would
    // not change.
    QDir().rename(QString::fromStdString(folder.Path("Hero_Normal.png")),
                  QString::fromStdString(folder.Path("beside_Normal.png")));
    QDir().rename(QString::fromStdString(folder.Path("Hero_AO.png")),
                  QString::fromStdString(folder.Path("beside_AO.png")));
    const QStringList members =
        QDir(QString::fromStdString(folder.Path(""))).entryList(QDir::Files);

    const CliResult r =
        RunCli({"-source", folder.Path("Hero_Diffuse.png"), "-nSave", "-aoSave", "-outDir",
                folder.Path("build/maps"), "-depfile", folder.Path("maps.d")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The depfile was asked for in this folder, so it is the one new file allowed. The list is
    // sorted by name and maps.d comes after the beside_ and Hero_ names, so it can simply be
    // appended. The new build folder does not appear, as only files are listed.
    EXPECT_EQ(QDir(QString::fromStdString(folder.Path(""))).entryList(QDir::Files),
              members + QStringList{"maps.d"});
    for (const char* map : {"Normal", "AO"})
    {
        SCOPED_TRACE(map);
        QFile made(
            QString::fromStdString(folder.Path(std::string("build/maps/Hero_") + map + ".png")));
        QFile beside(QString::fromStdString(folder.Path(std::string("beside_") + map + ".png")));
        ASSERT_TRUE(made.open(QIODevice::ReadOnly));
        ASSERT_TRUE(beside.open(QIODevice::ReadOnly));
        // Compares with == inside EXPECT_TRUE so that a failure does not print the bytes of two
        // PNG files.
        EXPECT_TRUE(made.readAll() == beside.readAll());
    }
    QFile depfile(QString::fromStdString(folder.Path("maps.d")));
    ASSERT_TRUE(depfile.open(QIODevice::ReadOnly));
    // The depfile must name the map where it was really written, in the output folder, as its
    // first target.
    EXPECT_TRUE(depfile.readAll().startsWith(
        QByteArray::fromStdString(folder.Path("build/maps/Hero_Normal.png"))));

    // Another folder with the same base name. Beside their inputs the two sets would not meet, but
    // in one output folder both would write Hero_Normal.png.
    SetFolder other;
    WriteFixtureSet(other, "Hero");
    const CliResult clash =
        RunCli({"-source", folder.Path("Hero_Diffuse.png"), "-source",
                other.Path("Hero_Diffuse.png"), "-nSave", "-outDir", folder.Path("clash")});
    EXPECT_EQ(clash.exitCode, 2);
    EXPECT_NE(clash.err.find("would write the same maps into"), std::string::npos) << clash.err;
    // The refusal comes before the output folder is even made.
    EXPECT_FALSE(folder.Exists("clash"));

    // A render named as a map the line writes into the folder would destroy it.
    const CliResult render =
        RunCli({"-source", folder.Path("Hero_Diffuse.png"), "-nSave", "-outDir", folder.Path("out"),
                "-render", folder.Path("out/Hero_Normal.png")});
    EXPECT_EQ(render.exitCode, 2);
    EXPECT_NE(render.err.find("Hero_Normal.png, which this line writes"), std::string::npos)
        << render.err;
}
