// VantorCLI -spine: a rig's renders, the size the rig has at scale 1 and lit by its page's
// maps, in its setup pose, a skin's or an animation's first pose.
#include "CliProcess.h"
#include "ProcessorFixture.h"
#include "SetFolder.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace
{
class VantorCliRigTest : public ::testing::Test
{
protected:
    // A 64 x 64 page (Card.png, its set's diffuse and profiles beside it) and a rig whose
    // region is 300 x 200 units, 500 wide in the skin "wide"; "move" starts 100 units to
    // the right of the setup pose.
    void SetUp() override
    {
        folder.WriteFourProfiles("Card", 64, 64, false);
        for (const char* page : {"Card.png", "Card_Diffuse.png"})
            MakeImage(64, 64, [](int, int) { return Colour(0.9f, 0.8f, 0.6f, 1); })
                ->SaveToDisk(folder.Path(page));
        Write("Card.atlas", "Card.png\nsize: 64, 64\nr\nbounds: 0, 0, 64, 64\n");
        Write("Card.json", R"({"skeleton": {"spine": "4.1.24"}, "bones": [{"name": "root"}],
          "slots": [{"name": "card", "bone": "root", "attachment": "r"}],
          "skins": [{"name": "default", "attachments": {"card": {"r":
                      {"width": 300, "height": 200}}}},
                    {"name": "wide", "attachments": {"card": {"r":
                      {"width": 500, "height": 200}}}}],
          "animations": {"move": {"bones": {"root": {"translate": [{"x": 100}]}}}}})");
    }

    void Write(const std::string& name, const char* text) const
    {
        QFile file(QString::fromStdString(folder.Path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    CliResult Render(std::vector<std::string> flags) const
    {
        std::vector<std::string> args = {"-spine", folder.Path("Card.json")};
        args.insert(args.end(), flags.begin(), flags.end());
        return RunCli(args);
    }

    SetFolder folder;
};
} // namespace

TEST_F(VantorCliRigTest, RendersTheRigAtScaleOneEdgeToEdge)
{
    const struct
    {
        std::vector<std::string> flags;
        QSize size;
    } cases[] = {
        // The first pose of "move" beside the setup pose it moved from: the setup pose's
        // left part is background.
        {{"-spineAnimation", "move"}, {400, 200}},
        {{}, {300, 200}},
        {{"-spineSkin", "wide"}, {500, 200}},
    };
    QRgb background = 0;
    for (const auto& c : cases)
    {
        std::vector<std::string> flags = c.flags;
        flags.insert(flags.end(), {"-render", folder.Path("Card_Lit.png"), "-noLightIcons"});
        const CliResult r = Render(flags);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const QImage lit(QString::fromStdString(folder.Path("Card_Lit.png")));
        ASSERT_EQ(lit.size(), c.size) << r.err;
        if (&c == &cases[0])
            background = lit.pixel(1, lit.height() / 2);
        // The card's right end at any rate, and its left end unless it moved away.
        const int right = lit.width() - 2, bottom = lit.height() - 2;
        for (const QPoint& p : {QPoint(right, 1), QPoint(right, bottom)})
            EXPECT_NE(lit.pixel(p), background) << p.x() << ", " << p.y();
        if (&c != &cases[0])
        {
            for (const QPoint& p : {QPoint(1, 1), QPoint(1, bottom)})
                EXPECT_NE(lit.pixel(p), background) << p.x() << ", " << p.y();
        }
    }
    EXPECT_FALSE(folder.Exists("Card_Normal.png")) << "made for the render, not saved";
}

TEST_F(VantorCliRigTest, RefusesWhatItCannotRender)
{
    const struct
    {
        std::vector<std::string> flags;
        const char* message;
    } cases[] = {
        {{"-spineSkin", "narrow", "-render", "lit.png"},
         "no skin \"narrow\" (skins: default, wide)"},
        {{"-spineAnimation", "jump", "-render", "lit.png"},
         "no animation \"jump\" (animations: move)"},
        {{"-nSave", "-render", "lit.png"}, "-spine renders a rig only"},
        {{}, "-spine needs -render or -renderGif"},
        // The atlas page is the rig's own picture.
        {{"-render", "{base}.png"}, "which this line reads"},
    };
    const QByteArray page = [&]
    {
        QFile file(QString::fromStdString(folder.Path("Card.png")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (const auto& c : cases)
    {
        std::vector<std::string> flags = c.flags;
        for (std::string& flag : flags)
            if (flag == "lit.png")
                flag = folder.Path(flag);
        const CliResult r = Render(flags);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(folder.Exists("lit.png"));
    }
    QFile file(QString::fromStdString(folder.Path("Card.png")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), page) << "the page was replaced";
}
