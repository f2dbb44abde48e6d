// The batch tool's renders through the real binary; they need a display for GL.
#include "CliProcess.h"
#include "GifDecoderChecks.h"
#include "GifDecoders.h"
#include "HostileFiles.h"
#include "SetFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Gives an empty array when the file cannot be opened, so callers check for that before they
// compare two results.
QByteArray ReadFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Without a display the renders go through Mesa's surfaceless EGL; with one, through the
// display. Either way the same pixels come out, in the same bytes.
TEST(VantorCliRenderContextTest, NoDisplayRendersTheBytesOfARenderOnTheDisplay)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display to compare with";
    SetFolder folder;
    folder.WriteFourProfiles("Hero", 48, 32, true);
    // Renders a still and an orbit of the same set under the given name and returns the bytes of
    // both. The unset list holds the environment variables that are removed for the tool, which is
    // the only difference between the two calls apart from the file names.
    const auto render = [&](const std::string& name, const std::vector<std::string>& unset)
    {
        CliCall call{{"-source", folder.Path("Hero_Diffuse.png"), "-nSave", "-render",
                      folder.Path(name + ".png"), "-renderGif", folder.Path(name + ".gif")},
                     {},
                     false,
                     {},
                     unset};
        // Removed in both runs, so that a Qt platform chosen for the test program itself does not
        // decide how the tool gets its context.
        call.unset.push_back("QT_QPA_PLATFORM");
        const CliResult result = RunCli(call);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // A successful render prints nothing on the standard output.
        EXPECT_EQ(result.out, "");
        return std::make_pair(ReadFile(folder.Path(name + ".png")),
                              ReadFile(folder.Path(name + ".gif")));
    };
    const auto onDisplay = render("x", {});
    const auto headless = render("egl", {"DISPLAY", "WAYLAND_DISPLAY"});
    // Without these two checks, a pair of renders that both failed would compare as equal empty
    // arrays.
    ASSERT_FALSE(onDisplay.first.isEmpty());
    ASSERT_FALSE(onDisplay.second.isEmpty());
    EXPECT_TRUE(headless.first == onDisplay.first) << "the stills differ";
    EXPECT_TRUE(headless.second == onDisplay.second) << "the GIFs differ";
    // pHYs is the PNG chunk for the physical size of a pixel. A density taken from a screen would
    // make the file depend on the machine, so the chunk must not be there.
    EXPECT_FALSE(onDisplay.first.contains("pHYs"));
}

// When no context can be had the line fails with what was tried, before anything runs.
TEST(VantorCliRenderContextTest, NoContextFailsTheLineBeforeAnythingRuns)
{
    // The environment variables to set and to remove for the tool, with the pieces of text that
    // must all appear in its error output.
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> set;
        std::vector<std::string> unset;
        std::vector<std::string> said;
    };
    // One way to fail for each kind of context. In the first case DISPLAY is set but points to no
    // server; in the second there is no display at all, and the EGL loader is sent to a vendor
    // file that does not exist.
    const std::vector<Case> cases = {
        {"a display that is not there",
         {{"DISPLAY", ":65000"}},
         {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
         {"no OpenGL 2.1 context on the X display \":65000\"", "surfaceless EGL is tried"}},
        // libglvnd with no vendor library: an EGL without Mesa's surfaceless platform.
        {"no display and no surfaceless EGL",
         {{"__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent.json"}},
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
         {"there is no display (DISPLAY and WAYLAND_DISPLAY are unset)", "surfaceless"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetFolder folder;
        folder.WriteFourProfiles("Hero", 8, 8, false);
        // The folder's contents before the run. The line also asks for a normal map, which needs
        // no context, so an unchanged list shows that the context is tried before the maps are
        // made.
        const QStringList before =
            QDir(QString::fromStdString(folder.Path(""))).entryList(QDir::Files);
        const CliCall call{
            {"-source", folder.Path("Hero_Left.png"), "-nSave", "-render", folder.Path("lit.png")},
            {},
            false,
            c.set,
            c.unset};
        const CliResult result = RunCli(call);
        EXPECT_EQ(result.exitCode, 1);
        // rfind with position 0 can match only at the very start, so this checks that the message
        // is the first thing on the error stream.
        EXPECT_EQ(result.err.rfind("VantorCLI: cannot render: ", 0), 0u) << result.err;
        for (const std::string& text : c.said)
            EXPECT_NE(result.err.find(text), std::string::npos) << result.err;
        EXPECT_EQ(QDir(QString::fromStdString(folder.Path(""))).entryList(QDir::Files), before);
    }
}

// Gives each test a set of 48 x 32 pixels with profiles and a diffuse, and two helpers that put
// the source on the line, so that a test states only what it varies.
class VantorCliRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the tests below need no check
        // of their own for a display.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display for an OpenGL context";
        folder.WriteFourProfiles("Hero", 48, 32, true);
    }
    CliResult Run(std::vector<std::string> args) const
    {
        // The arguments are taken by value, so adding the source at the front leaves the caller's
        // list alone.
        args.insert(args.begin(), {"-source", folder.Path("Hero_Diffuse.png")});
        return RunCli(args);
    }
    // The still the line renders, or a null image when it failed.
    QImage Still(const std::vector<std::string>& args, const std::string& name) const
    {
        std::vector<std::string> line = args;
        line.insert(line.end(), {"-render", folder.Path(name)});
        const CliResult result = Run(line);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // QImage does not report a file that it cannot load but stays null with size 0 x 0.
        // Callers therefore check the size before they compare pixels.
        return QImage(QString::fromStdString(folder.Path(name)));
    }

    SetFolder folder;
};

// {base} is replaced for each set, and the relative name ends up in that set's folder. The two
// sets have different sizes, so a render of the wrong set under a name would show in its size.
TEST_F(VantorCliRenderTest, BaseNamesEachSetsStillAndOrbitBesideIt)
{
    folder.WriteFourProfiles("Other", 32, 32, true);
    const CliResult result = RunCli({"-source", folder.Path("Hero_Diffuse.png"), "-source",
                                     folder.Path("Other_Left.png"), "-render", "{base}_Lit.png",
                                     "-renderGif", "{base}_Orbit.gif"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const auto& [base, size] : {std::pair{"Hero", QSize(48, 32)}, {"Other", QSize(32, 32)}})
    {
        const std::string still = folder.Path(std::string(base) + "_Lit.png");
        EXPECT_EQ(QImage(QString::fromStdString(still)).size(), size) << base;
        const std::string gif = folder.Path(std::string(base) + "_Orbit.gif");
        const DecodedGif qt = DecodeGif(GifDecoder::Qt, gif);
        EXPECT_EQ(qt.error, "") << base;
        EXPECT_EQ(qt.frameCount, 30) << base;
        EXPECT_EQ(QSize(qt.width, qt.height), size) << base;
        EXPECT_EQ(qt.loopCount, 0) << base;
        // Qt's reader alone might accept a file that others refuse, so the remaining decoders have
        // to read it too.
        ExpectEveryDecoderReads(gif);
    }
}

// Every lighting option reaches the render: each changes the pixels of a line that
// differs from its baseline only by that option.
TEST_F(VantorCliRenderTest, EachLightingOptionChangesTheRender)
{
    {
        // The extra block closes the file when it ends, so its text is on the disk before the tool
        // is started with it.
        QFile file(QString::fromStdString(folder.Path("red.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Background colour:\n(255, 0, 0, 255)\nDirect light colour:\n"
                   "(255, 0, 0, 255)\n");
    }
    struct Case
    {
        const char* what;
        std::vector<std::string> baseline;
        std::vector<std::string> changed;
    };
    // Four of the entries compare with the plain line. The shadow entry has a low light from the
    // side in its baseline as well, so that -shadows is the only difference and the light is one
    // that can cast shadows across the dome.
    const Case cases[] = {
        {"light position", {}, {"-lightX", "0.8", "-lightY", "-0.6"}},
        {"light height", {}, {"-lightZ", "0.2"}},
        {"shader", {}, {"-shader", "phongWard"}},
        {"cel shading", {}, {"-cel", "2"}},
        {"shadows",
         {"-lightX", "-1.5", "-lightY", "0", "-lightZ", "0.1"},
         {"-lightX", "-1.5", "-lightY", "0", "-lightZ", "0.1", "-shadows"}},
        {"lighting file", {}, {"-lightSettings", folder.Path("red.txt")}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        // The number gives each case its own pair of files, so an image left by an earlier case
        // cannot stand in for a render that failed.
        const QImage baseline = Still(c.baseline, "base" + std::to_string(n) + ".png");
        const QImage changed = Still(c.changed, "changed" + std::to_string(n) + ".png");
        ++n;
        // The known size also rules out a null image, which would differ from any render and let
        // the comparison below pass.
        ASSERT_EQ(baseline.size(), QSize(48, 32)) << c.what;
        ASSERT_EQ(changed.size(), baseline.size()) << c.what;
        EXPECT_NE(changed, baseline) << c.what;
    }
    // The orbit's plane: a horizontal orbit is another animation.
    const std::string vertical = folder.Path("v.gif"), horizontal = folder.Path("h.gif");
    for (const auto& [file, animation] :
         {std::pair{vertical, "vertical"}, std::pair{horizontal, "horizontal"}})
    {
        const CliResult result = Run({"-renderGif", file, "-lightAnim", animation});
        ASSERT_EQ(result.exitCode, 0) << animation << "\n" << result.err;
    }
    // Compares the decoded frames and not the files, so the difference has to be in the picture.
    EXPECT_NE(DecodeGif(GifDecoder::Qt, vertical).shown,
              DecodeGif(GifDecoder::Qt, horizontal).shown);
}

// A line without -lightSettings lights as the window's "Save lighting" left it: the
// user's file first, the installed default otherwise.
TEST_F(VantorCliRenderTest, WithoutALightingFileTheUsersSavedLightingIsUsed)
{
    // Sends the tool to a settings folder inside the test's own folder. Without this, the saved
    // lighting of whoever runs the test would change the result.
    const auto still = [&](const std::string& config, const std::string& name)
    {
        CliCall call{{"-source", folder.Path("Hero_Diffuse.png"), "-render", folder.Path(name)},
                     {},
                     false,
                     {{"XDG_CONFIG_HOME", folder.Path(config)}}};
        const CliResult result = RunCli(call);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return QImage(QString::fromStdString(folder.Path(name)));
    };
    // There is no folder called "nobody", so no user file is found and the installed default is
    // used.
    const QImage installed = still("nobody", "installed.png");
    QDir().mkpath(QString::fromStdString(folder.Path("user/Vantor")));
    QFile file(QString::fromStdString(folder.Path("user/Vantor/DefaultLightSettings.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Background colour:\n(255, 0, 0, 255)\n");
    file.close();
    const QImage saved = still("user", "saved.png");
    ASSERT_FALSE(installed.isNull());
    // The corner pixel shows the background, as the dome does not reach it. It must be exactly the
    // red of the saved file, and the next check shows that the installed lighting is not red
    // already, so the colour can only come from that file.
    EXPECT_EQ(QColor(saved.pixel(0, 0)), QColor(255, 0, 0));
    EXPECT_NE(QColor(installed.pixel(0, 0)), QColor(255, 0, 0));
}

// The line fails with the system's reason, and an old render of that name stays.
TEST_F(VantorCliRenderTest, ARenderThatCannotBeWrittenFailsTheLineWithTheReason)
{
    // Large enough that the render and the orbit go over the 8192 bytes allowed below; those of
    // the small set might fit.
    folder.WriteFourProfiles("Big", 256, 256, true);
    QFile old(QString::fromStdString(folder.Path("lit.png")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    struct Case
    {
        std::string render;
        long fileSizeLimit; // -1 for none
        std::string said;
    };
    // The first case fails because the folder is not there, the other two because the file grows
    // over the limit in the middle of writing. The expected texts are the system's own words for
    // these errors.
    const Case cases[] = {
        {folder.Path("no-such-folder/lit.png"), -1,
         "no-such-folder/lit.png not written: No such file or directory"},
        // Room for the threading runtime's small file at start, not for the render.
        {folder.Path("lit.png"), 8192, "lit.png not written: File too large"},
        {folder.Path("lit.gif"), 8192, "lit.gif not written: File too large"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.render);
        const bool gif = c.render.size() > 4 && c.render.substr(c.render.size() - 4) == ".gif";
        CliResult result;
        {
            // The limit lasts for this block only, so it is in force while the tool runs and gone
            // before the test goes on.
            const FileSizeLimit limit(c.fileSizeLimit);
            result = RunCli({"-source", folder.Path("Big_Diffuse.png"),
                             gif ? "-renderGif" : "-render", c.render});
        }
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        // This is what a lost error number turns into, so it must not stand where the reason
        // belongs.
        EXPECT_EQ(result.err.find("Unknown error"), std::string::npos) << result.err;
        QFile kept(QString::fromStdString(folder.Path("lit.png")));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // Checked after each case, also the one that tried to write lit.png itself: a failed write
        // may not empty or shorten the file that was there.
        EXPECT_EQ(kept.readAll(), "old");
    }
    // The orbit that broke off leaves no partial file behind.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder.Path("lit.gif"))));
}

// Names that are links are replaced by what the line writes; the files they point to,
// here the set's own diffuse, are never written through them.
TEST_F(VantorCliRenderTest, RenderAndDepfileNamesThatAreLinksAreReplaced)
{
    QFile diffuse(QString::fromStdString(folder.Path("Hero_Diffuse.png")));
    ASSERT_TRUE(diffuse.open(QIODevice::ReadOnly));
    const QByteArray original = diffuse.readAll();
    diffuse.close();
    const char* names[] = {"lit.png", "orbit.gif", "maps.d"};
    // All three output names point to the diffuse in the same folder. A tool that opened them for
    // writing in the ordinary way would follow the link and overwrite its own input.
    for (const char* name : names)
        ASSERT_TRUE(LinkTo("Hero_Diffuse.png", folder.Path(name)));
    const CliResult result = Run({"-nSave", "-render", folder.Path("lit.png"), "-renderGif",
                                  folder.Path("orbit.gif"), "-depfile", folder.Path("maps.d")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* name : names)
    {
        const QFileInfo written(QString::fromStdString(folder.Path(name)));
        // isFile follows links and would be true for a link to the diffuse as well, so the link
        // has to be ruled out separately.
        EXPECT_FALSE(written.isSymLink()) << name;
        EXPECT_TRUE(written.isFile()) << name;
    }
    ASSERT_TRUE(diffuse.open(QIODevice::ReadOnly));
    EXPECT_EQ(diffuse.readAll(), original);
}

TEST_F(VantorCliRenderTest, AMissingLightingFileFailsBeforeAnythingIsWritten)
{
    // The normal map does not need the lighting, but it must not be written either: the list of
    // files has to be the same after the run.
    const QStringList before = QDir(QString::fromStdString(folder.Path(""))).entryList(QDir::Files);
    const CliResult result = Run({"-nSave", "-render", folder.Path("lit.png"), "-lightSettings",
                                  folder.Path("no-such-lighting.txt")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no-such-lighting.txt"), std::string::npos) << result.err;
    EXPECT_EQ(QDir(QString::fromStdString(folder.Path(""))).entryList(QDir::Files), before);
}
} // namespace

namespace
{
// Mean of one channel over a band of columns, as fractions of the width.
double Mean(const QImage& image, int channel, double from, double to)
{
    double sum = 0;
    int count = 0;
    // The band begins at the column rounded down and ends before to * width. For a width of 48, 0
    // to 0.3 covers columns 0 to 14, and 0.7 to 1 covers 33 to 47, 15 columns each.
    for (int y = 0; y < image.height(); ++y)
        for (int x = static_cast<int>(from * image.width()); x < to * image.width(); ++x, ++count)
        {
            const QRgb p = image.pixel(x, y);
            sum += channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p);
        }
    // A band without columns gives 0 and avoids a division by zero.
    return count ? sum / count : 0;
}

// Counts the pixels that are not exactly equal. Both images must have the same size, since the
// loops run over the size of the first; the caller asserts that beforehand.
int Differing(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}
} // namespace

TEST_F(VantorCliRenderTest, LightsOnTheLineReplaceTheDefaultLight)
{
    // Two point lights on opposite sides, at x = -2 and x = 2. The warm one has full red and
    // little blue, the cold one the reverse, so the red and blue means tell which light reaches
    // which side.
    const std::string warm = "point,-2,0,0.5,#ff8040,1", cold = "point,2,0,0.5,#4080ff,1";
    // The icons are left out because their coloured outlines would count in the means.
    const QImage warmOnly = Still({"-noLightIcons", "-light", warm}, "warm.png");
    const QImage both = Still({"-noLightIcons", "-light", warm, "-light", cold}, "both.png");
    // The warm light alone lights the left; the cold one adds blue on the right.
    EXPECT_GT(Mean(warmOnly, 0, 0, 0.3), Mean(warmOnly, 0, 0.7, 1) + 20);
    // Blue on the right must rise by more than 20 when the cold light is added, while the next
    // check allows red on the left to move by 10 at most, as the cold light has little red and
    // stands far away.
    EXPECT_GT(Mean(both, 2, 0.7, 1), Mean(warmOnly, 2, 0.7, 1) + 20);
    EXPECT_NEAR(Mean(both, 0, 0, 0.3), Mean(warmOnly, 0, 0, 0.3), 10);
    // The first -light is light 1: -lightX moves it.
    const QImage moved =
        Still({"-noLightIcons", "-light", warm, "-light", cold, "-lightX", "2"}, "moved.png");
    // With x changed from -2 to 2 the warm light is on the right, so the left must lose red. If
    // the option had moved the second light or the default one, this would not happen.
    EXPECT_LT(Mean(moved, 0, 0, 0.3), Mean(both, 0, 0, 0.3) - 10);
}

TEST_F(VantorCliRenderTest, TheLightingFilesLightsAllRenderAndLightFollowsThem)
{
    // The file is closed when the lambda returns, so its text is complete before a render reads
    // it.
    const auto write = [&](const std::string& name, const std::string& text)
    {
        QFile file(QString::fromStdString(folder.Path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    };
    // Light 1 at the start of the file, as it always was; a blue light 2 on the right.
    std::string one = "Background colour:\n(0, 0, 0, 255)\nDirect light colour:\n"
                      "(255, 255, 255, 255)\nUpper ambient colour:\n(0, 0, 0, 255)\n"
                      "Lower ambient colour:\n(0, 0, 0, 255)\nDirect light multiplier:\n1\n"
                      "Upper ambient multiplier:\n0\nLower ambient multiplier:\n0\n"
                      "Upper and lower ambient lock:\n0\nUsing directional light:\n0\n"
                      "Render light source icon:\n0\nLight attenuation factor:\n0\n"
                      "Light wrap amount:\n0\n";
    const std::string blue = "Light 2 type:\npoint\nLight 2 position:\n2, 0, 0.5\n"
                             "Light 2 colour:\n(0, 0, 255, 255)\nLight 2 multiplier:\n1\n";
    // Light 1 is white, with both ambient colours and multipliers at zero, so what is added in the
    // other renders comes from the further lights.
    write("one.txt", one);
    write("two.txt", one + blue + "Light 2 on:\nmaybe\n");
    const QImage single = Still({"-lightSettings", folder.Path("one.txt")}, "single.png");
    const CliResult result =
        Run({"-lightSettings", folder.Path("two.txt"), "-render", folder.Path("both.png")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The entry that could not be taken is said, once, and the rest of light 2 is used.
    EXPECT_NE(result.err.find("two.txt: Line 33 of the lighting file, \"Light 2 on:\", refused"),
              std::string::npos)
        << result.err;
    const QImage both(QString::fromStdString(folder.Path("both.png")));
    EXPECT_GT(Mean(both, 2, 0.7, 1), Mean(single, 2, 0.7, 1) + 20);
    // The second light is pure blue, so it may not change the red on its side by more than a
    // rounding step.
    EXPECT_NEAR(Mean(both, 0, 0.7, 1), Mean(single, 0, 0.7, 1), 1);

    // -light adds to the file's lights: a red one from the left.
    const QImage three =
        Still({"-lightSettings", folder.Path("two.txt"), "-light", "point,-2,0,0.5,#ff0000,1"},
              "three.png");
    EXPECT_GT(Mean(three, 0, 0, 0.3), Mean(both, 0, 0, 0.3) + 10);
    // The red light adds no blue, so the file's blue light must still be there at the same
    // strength. If -light replaced the lights of the file, this mean would drop.
    EXPECT_NEAR(Mean(three, 2, 0.7, 1), Mean(both, 2, 0.7, 1), 2);

    // More than a scene holds is refused before anything is written.
    std::vector<std::string> many = {"-lightSettings", folder.Path("two.txt"), "-render",
                                     folder.Path("many.png")};
    // Fifteen lights on the line and two in the file make 17. Neither source is over the limit
    // that the message speaks of by its own count alone being reported; the text must give both
    // numbers, so the user can see where the lights come from.
    for (int i = 0; i < 15; ++i)
        many.insert(many.end(), {"-light", "point,0,0,1,#ffffff,0.1"});
    const CliResult refused = Run(many);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("2 lights of " + folder.Path("two.txt") + " and 15 -light make"),
              std::string::npos)
        << refused.err;
    // The refusal comes before the render, so there is no image with some of the lights left out.
    EXPECT_FALSE(folder.Exists("many.png"));
}

TEST_F(VantorCliRenderTest, NoLightIconsDropsOnlyTheIcons)
{
    // Both lines have the same two lights, green on the left and magenta on the right, and differ
    // only in -noLightIcons.
    const QImage withIcons =
        Still({"-light", "point,-0.5,0.3,1,#00ff00,0.8", "-light", "point,0.5,-0.3,1,#ff00ff,0.8"},
              "icons.png");
    const QImage without = Still({"-noLightIcons", "-light", "point,-0.5,0.3,1,#00ff00,0.8",
                                  "-light", "point,0.5,-0.3,1,#ff00ff,0.8"},
                                 "plain.png");
    ASSERT_EQ(withIcons.size(), without.size());
    // Two diamonds' outlines, nothing else.
    const int differing = Differing(withIcons, without);
    // The lower bound shows that icons were drawn at all. The upper one is a fifth of the picture,
    // 48 * 32 / 5 = 307 pixels, so a change in the lighting of the whole surface would go over it.
    EXPECT_GT(differing, 10);
    EXPECT_LT(differing, withIcons.width() * withIcons.height() / 5);
    // Light 2's icon is in its colour; light 1, the selected one, in the icon colour.
    bool magenta = false;
    // Looks for a pixel of exactly the second light's colour, #ff00ff. One is enough, as the edges
    // of the thin outline may be mixed with what lies behind.
    for (int y = 0; y < withIcons.height(); ++y)
        for (int x = 0; x < withIcons.width(); ++x)
            magenta = magenta || withIcons.pixel(x, y) == qRgb(255, 0, 255);
    EXPECT_TRUE(magenta);
}
