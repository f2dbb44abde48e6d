// The render flags of the batch tool: what each line asks for, what is refused before
// any set is read, and how {base} names each set's file.
#include "RenderOptionParser.h"
#include "CliParser.h"
#include "CliProcess.h"
#include "SetFolder.h"

#include <gtest/gtest.h>

namespace
{
// A refused line is recorded as a failure here but does not stop the test, so the caller still
// gets whatever the parser had filled in, and its own checks may then fail as a consequence. The
// parser's message is printed with the first failure, which is the one to read.
CliOptions Parsed(const std::vector<std::string>& args)
{
    CliOptions options;
    std::string error;
    EXPECT_TRUE(CliParser::Parse(args, options, error)) << error;
    return options;
}

// Counterpart of Parsed for lines that must be turned down. The options are dropped, since the
// callers only look at the message.
std::string Refusal(const std::vector<std::string>& args)
{
    CliOptions options;
    std::string error;
    EXPECT_FALSE(CliParser::Parse(args, options, error));
    return error;
}
} // namespace

TEST(RenderOptionParserTest, FlagsMixWithTheOthers)
{
    // Render flags are interleaved with the source and bend flags so that neither kind depends on
    // its place in the line. Two values are chosen for their form: "out.PNG" shows that the
    // extension check ignores case, and "-1.25" that a value may start with a dash without being
    // taken for the next flag.
    const CliOptions o =
        Parsed({"-render",   "out.PNG",    "-source",    "a/Hero_Left.png",  "-shadows",
                "-nBend",    "2",          "-renderGif", "{base}_Orbit.gif", "-lightSettings",
                "house.txt", "-lightX",    "0.5",        "-lightY",          "-1.25",
                "-lightZ",   "0.3",        "-shader",    "phongWard",        "-cel",
                "4",         "-lightAnim", "horizontal"});
    EXPECT_EQ(o.sources, std::vector<std::string>{"a/Hero_Left.png"});
    EXPECT_EQ(o.normalBend, 2.0f);
    // Parsed has already shown that the line is accepted although no map is saved. With neither a
    // map nor a render the parser answers "nothing to write", as the last row of
    // BadValuesAreRefused checks.
    EXPECT_FALSE(o.AnySave()) << "a render alone is something to write";
    const RenderOptions& r = o.render;
    EXPECT_EQ(r.stillPath, "out.PNG");
    EXPECT_EQ(r.gifPath, "{base}_Orbit.gif");
    EXPECT_EQ(r.lightSettingsPath, "house.txt");
    EXPECT_EQ(r.lightX, 0.5f);
    EXPECT_EQ(r.lightY, -1.25f);
    // 0.3 has no exact binary form, so this plain equality holds only if the text is converted to
    // the very float that the literal 0.3f gives.
    EXPECT_EQ(r.lightZ, 0.3f);
    EXPECT_EQ(r.shader, PhongWard);
    EXPECT_TRUE(r.shadows);
    EXPECT_EQ(r.celShadingLevels, 4);
    EXPECT_EQ(r.animation, HorizontalOrbit);
}

TEST(RenderOptionParserTest, NamedValues)
{
    // An empty optional means the flag was not on the line. That differs from a named value:
    // "-lightAnim none" must store NoAnimation, while the last row, without flags, must leave both
    // values unset.
    struct
    {
        std::vector<std::string> flags;
        std::optional<ShaderEnum> shader;
        std::optional<AnimationType> animation;
    } cases[] = {
        {{"-shader", "phong"}, StandardPhong, {}},
        {{"-shader", "celPalette"}, CelPalette, {}},
        {{"-lightAnim", "vertical"}, {}, VerticalOrbit},
        {{"-lightAnim", "none"}, {}, NoAnimation},
        {{}, {}, {}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> args = {"-source", "Hero_Left.png", "-render", "x.bmp"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const CliOptions o = Parsed(args);
        // Optionals are compared whole, and an empty one equals only another empty one. The row
        // for "-shader phong" therefore also proves that naming a shader leaves the animation
        // unset, and the animation rows prove the reverse.
        EXPECT_EQ(o.render.shader, c.shader);
        EXPECT_EQ(o.render.animation, c.animation);
        EXPECT_FALSE(o.render.shadows);
        EXPECT_FALSE(o.render.celShadingLevels);
    }
}

TEST(RenderOptionParserTest, BadValuesAreRefused)
{
    // Every row is appended to a valid source, so a refusal comes from the row's own flags and not
    // from a missing set.
    const std::vector<std::string> set = {"-source", "Hero_Left.png"};
    struct
    {
        std::vector<std::string> flags;
        // How the error must start, not its full text. Rows that repeat a rule already spelled out
        // in full above them give only the first words.
        std::string message;
    } cases[] = {
        {{"-render"}, "missing value after -render"},
        {{"-render", "out.tga"}, "-render needs a .png, .jpg or .bmp file name, not 'out.tga'"},
        {{"-render", "out"}, "-render needs a .png"},
        {{"-render", "dir.png/out"}, "-render needs a .png"},
        {{"-renderGif", "orbit.png"}, "-renderGif needs a .gif file name, not 'orbit.png'"},
        {{"-render", "x.jpg", "-shader", "toon"}, "unknown shader 'toon' after -shader"},
        {{"-render", "x.jpg", "-shader", "depthEditing"}, "unknown shader"},
        {{"-render", "x.jpg", "-lightAnim", "spin"}, "unknown light animation 'spin'"},
        {{"-render", "x.jpg", "-cel", "1"}, "-cel must be a whole number from 2 to 10, not 1"},
        {{"-render", "x.jpg", "-cel", "11"}, "-cel must be a whole number from 2 to 10"},
        {{"-render", "x.jpg", "-cel", "3.5"}, "-cel must be a whole number"},
        {{"-render", "x.jpg", "-lightX", "left"}, "invalid number 'left' after -lightX"},
        {{"-render", "x.jpg", "-lightZ", "inf"}, "invalid number 'inf' after -lightZ"},
        {{"-render", "x.jpg", "-lightY"}, "missing value after -lightY"},
        {{"-nSave", "-shadows"}, "lighting options apply to renders only"},
        {{"-nSave", "-lightSettings", "house.txt"}, "lighting options apply to renders only"},
        {{"-nSave", "-noLightIcons"}, "lighting options apply to renders only"},
        {{"-render", "x.png", "-light", "spot,0,0,1,#ffffff,1"}, "unknown light type 'spot'"},
        {{"-render", "x.png", "-light", "point,0,0,1,#ffffff"}, "-light needs <type>,<x>,"},
        {{"-render", "x.png", "-light", "point,0,0,1,#ffffff,1,2,3"}, "-light needs"},
        {{"-render", "x.png", "-light", "point,0,up,1,#ffffff,1"}, "invalid y 'up' in -light"},
        {{"-render", "x.png", "-light", "point,0,0,nan,#ffffff,1"}, "invalid z 'nan'"},
        {{"-render", "x.png", "-light", "point,0,0,1,white,1"}, "invalid colour 'white'"},
        {{"-render", "x.png", "-light", "point,0,0,1,#fff,1"}, "invalid colour '#fff'"},
        {{"-render", "x.png", "-light", "point,0,0,1,#ffffff,-1"}, "invalid intensity '-1'"},
        {{"-render", "x.png", "-light", "point,0,0,1,#ffffff,1,-2"}, "invalid radius '-2'"},
        {{"-render", "x.png", "-light"}, "missing value after -light"},
        {{}, "nothing to write"},
    };
    // Several rows sit just outside a limit: 1 and 11 for the range 2 to 10 of -cel, and five or
    // eight fields for -light, where six and seven are accepted in LightsOnTheLineInOrder.
    // "dir.png/out" shows that the extension must belong to the file name, not to a folder on the
    // way.
    for (const auto& c : cases)
    {
        std::vector<std::string> args = set;
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const std::string error = Refusal(args);
        // Searching backwards from position 0 can match only at the start, so the result is 0 when
        // the error begins with the message and npos otherwise.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

TEST(RenderOptionParserTest, LightsOnTheLineInOrder)
{
    // The first light leaves out the optional seventh field and the second gives it, and the two
    // colours mix lower and upper case hex digits.
    const CliOptions o =
        Parsed({"-source", "a/Hero_Left.png", "-render", "x.png", "-noLightIcons", "-light",
                "directional,-1,0.5,2,#ff8000,1.5", "-light", "point,1,0,0.25,#0000FF,0.5,3"});
    const std::vector<Light>& lights = o.render.lights;
    // Must stop the test on a wrong count, because the lines below index both lights.
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_TRUE(o.render.noLightIcons);
    EXPECT_TRUE(lights[0].Directional());
    EXPECT_FLOAT_EQ(lights[0].position.x, -1);
    EXPECT_FLOAT_EQ(lights[0].position.z, 2);
    // The green byte of #ff8000 is hex 80, which is 128, so the channel becomes 128 / 255, about
    // 0.502.
    EXPECT_FLOAT_EQ(lights[0].colour.g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(lights[0].intensity, 1.5f);
    // A light given without a radius gets 0.
    EXPECT_FLOAT_EQ(lights[0].radius, 0);
    EXPECT_FALSE(lights[1].Directional());
    EXPECT_FLOAT_EQ(lights[1].colour.b, 1);
    EXPECT_FLOAT_EQ(lights[1].radius, 3);

    // Sixteen at most on a line.
    std::vector<std::string> many = {"-source", "a/Hero_Left.png", "-render", "x.png"};
    // The loop runs one time more than MaxLights, which makes the line exceed the limit by a
    // single light. The message below spells the limit out as 16, so changing the constant means
    // changing that text too.
    for (int i = 0; i <= LightList::MaxLights; ++i)
        many.insert(many.end(), {"-light", "point,0,0,1,#ffffff,1"});
    EXPECT_EQ(Refusal(many).rfind("more than 16 -light on one line", 0), 0u);
}

TEST(RenderOptionParserTest, SeveralSetsNeedBaseInEveryRenderPath)
{
    // Two sets with different base names, Hero and Imp. A fixed render name would make both write
    // the same file, so each render path on the line is checked by itself: a good -render does not
    // excuse a fixed -renderGif.
    const std::vector<std::string> two = {"-source", "a/Hero_Left.png", "-source",
                                          "b/Imp_Left.png"};
    struct
    {
        std::vector<std::string> flags;
        // "{BASE}.png" is among the refused rows because the placeholder is matched with its case.
        // "-nSave" alone passes, since the rule concerns render paths only.
        bool accepted;
    } cases[] = {
        {{"-renderGif", "{base}_Orbit.gif"}, true},
        {{"-render", "{base}.png", "-renderGif", "out/{base}.gif"}, true},
        {{"-renderGif", "Orbit.gif"}, false},
        {{"-render", "{base}.png", "-renderGif", "Orbit.gif"}, false},
        {{"-render", "still.png", "-nSave"}, false},
        {{"-render", "{BASE}.png"}, false},
        {{"-nSave"}, true},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> args = two;
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        CliOptions options;
        std::string error;
        EXPECT_EQ(CliParser::Parse(args, options, error), c.accepted) << c.flags[1];
        if (!c.accepted)
        {
            EXPECT_NE(error.find("must hold {base}"), std::string::npos) << error;
        }
    }
    // One set may render to a fixed name.
    EXPECT_EQ(Parsed({"-source", "a/Hero_Left.png", "-renderGif", "Orbit.gif"}).render.gifPath,
              "Orbit.gif");
}

TEST(RenderOptionParserTest, BaseIsReplacedByEachSetsBasePath)
{
    // The replacement is plain text in a single pass. Every {base} in the pattern is filled in,
    // but a {base} that came in with the set's own path stays as it is, so "/odd/{base}" gives
    // "/odd/{base}.gif". A partial match such as "{bas}" is left alone.
    struct
    {
        const char* pattern;
        const char* base;
        const char* path;
    } cases[] = {
        {"{base}_Orbit.gif", "/art/Hero", "/art/Hero_Orbit.gif"},
        {"renders/{base}.png", "Imp", "renders/Imp.png"},
        {"{base}-{base}.gif", "/a/b", "/a/b-/a/b.gif"},
        {"Fixed.gif", "/art/Hero", "Fixed.gif"},
        {"{base}.gif", "/odd/{base}", "/odd/{base}.gif"},
        {"{bas}{base}", "x", "{bas}x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenderOptionParser::PathFor(c.pattern, c.base), c.path) << c.pattern;
}

// The refusal comes before any set is read: not even the maps of the first set are made.
TEST(RenderOptionParserTest, TheToolRefusesASharedRenderPathBeforeRunning)
{
    SetFolder folder;
    folder.WriteFourProfiles("Hero", 8, 8, false);
    folder.WriteFourProfiles("Imp", 8, 8, false);
    // -nSave is on the line so that there would be a map to find if the first set had been
    // processed before the shared name was noticed.
    const CliResult r =
        RunCli({"-source", folder.Path("Hero_Left.png"), "-source", folder.Path("Imp_Left.png"),
                "-nSave", "-renderGif", folder.Path("Orbit.gif")});
    // 2 is the status for a line refused as a whole, before any work.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("must hold {base}"), std::string::npos) << r.err;
    EXPECT_FALSE(folder.Exists("Hero_Normal.png"));
    EXPECT_FALSE(folder.Exists("Orbit.gif"));
    // The help text must name the flag together with its argument.
    const CliResult help = RunCli({"--help"});
    EXPECT_NE(help.out.find("-renderGif <file>"), std::string::npos);
}
