// Maps from the picture through the batch tool: a line built from the core's parameter
// strings writes what the interactive commands make, and awkward pictures still give maps.
#include "CliProcess.h"
#include "ProcessorFixture.h"
#include "SetFolder.h"
#include "VantorCore.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// A 40 x 36 sprite: an egg with painted bands and a hole, on transparency.
std::unique_ptr<Image> Sprite()
{
    // The egg is an ellipse with half axes of 17 and 15 pixels, and the hole is a smaller one
    // around x = 26. Columns change band every five pixels: x 0 to 4 have red 0.4, 5 to 9 have
    // 0.8, with blue the opposite. So the alpha gives an outline with an inner edge, and the
    // colours give detail that is not in the alpha.
    return MakeImage(40, 36,
                     [](int x, int y)
                     {
                         const float u = (x - 19.5f) / 17, v = (y - 17.5f) / 15;
                         const bool in = u * u + v * v < 1 && std::hypot(u - 0.4f, v) > 0.15f;
                         const float band = (x / 5) % 2 ? 0.8f : 0.4f;
                         return Colour(band, 0.3f + 0.4f * v * v, 1 - band, in ? 1.0f : 0.0f);
                     });
}

struct Setting
{
    const char* name;
    std::function<void(VantorCore&)> set;
};

// The second entry moves the height and specular parameters together, the enumerated choices and
// switches included, so both numbers and words have to survive the way through the command line.
const Setting settings[] = {
    {"start values", [](VantorCore&) {}},
    {"everything changed",
     [](VantorCore& c)
     {
         PictureHeightSettings& p = c.pictureHeight;
         p.shape = 0.6f;
         p.bevel = 1.25f;
         p.bevelWidth = 5;
         p.bevelProfile = BevelProfile::Sharp;
         p.detail = 1.5f;
         p.detailRadius = 2;
         p.detailChannel = DetailChannel::Blue;
         p.detailInvert = true;
         p.strength = 2.5f;
         p.useColourKey = true;
         // The key is a colour that the sprite really has: a band with red 0.8 gives 204, green
         // near the middle row is 0.3 and gives 77, and blue is 0.2 and gives 51. A key matching
         // nothing might leave the picture unchanged and test little.
         p.key[0] = 204;
         p.key[1] = 77;
         p.key[2] = 51;
         p.keyTolerance = 30;
         c.pictureSpecular.threshold = 0.25f;
         c.pictureSpecular.contrast = 4;
         c.pictureSpecular.invert = true;
         c.pictureSpecular.blur = 3;
         c.flipNormalsY = true;
     }},
};

std::string FileName(const std::string& base, ImageType type)
{
    return base + SuffixSet().GetSuffix(type) + ".png";
}
} // namespace

TEST(VantorCliPictureTest, ComposedCommandWritesWhatTheInteractiveCommandsProduce)
{
    // In the first kind the source stays at Profiles although the set has none, and generating the
    // normal map must still succeed from the diffuse. The other two have profiles, so there the
    // choice alone brings the picture in.
    const struct
    {
        const char* name;
        bool profiles;
        NormalSource source;
    } sets[] = {
        {"diffuse only", false, NormalSource::Profiles},
        {"profiles, picture chosen", true, NormalSource::Picture},
        {"profiles, blended", true, NormalSource::Blend},
    };
    for (const auto& kind : sets)
        for (const Setting& setting : settings)
        {
            SCOPED_TRACE(std::string(kind.name) + ", " + setting.name);
            SetFolder folder;
            Sprite()->SaveToDisk(folder.Path("Egg_Diffuse.png"));
            if (kind.profiles)
                folder.WriteFourProfiles("Egg", 40, 36, false);
            VantorCore core(TestResourcePath());
            ASSERT_TRUE(core.LoadMultipleImageSets({folder.Path("Egg_Diffuse.png")}));
            core.SelectImageSet(0);
            // The source is chosen before the strings are composed, so that the line can carry the
            // choice to the tool.
            core.ChooseNormalSource(kind.source);
            setting.set(core);
            // The strings are joined without spaces between them, so each has to bring its own
            // separator; otherwise the last word of one and the first of the next would become a
            // single argument.
            const std::string params = core.GetNormalCLIParams() + core.GetPictureCLIParams() +
                                       core.GetDepthCLIParams() + core.GetAOCLIParams() +
                                       core.GetSpecularCLIParams() + " -nSave -aoSave -sSave";
            std::vector<std::string> args = {"-source", folder.Path("Egg_Diffuse.png")};
            for (const std::string& w : SplitWords(params))
                args.push_back(w);
            CliResult r = RunCli(args);
            ASSERT_EQ(r.exitCode, 0) << r.err << "\n" << params;

            ASSERT_TRUE(core.AttemptNormalGeneration());
            // No depth map is requested on the line, but AO is made from it, so the interactive
            // sequence has to include this step to arrive at the same AO map.
            ASSERT_TRUE(core.AttemptDepthGeneration());
            ASSERT_TRUE(core.AttemptAOGeneration());
            ASSERT_TRUE(core.AttemptSpecularGeneration());
            for (ImageType type : {ImageType::Normal, ImageType::AO, ImageType::Specular})
            {
                Image written(folder.Path(FileName("Egg", type)));
                ASSERT_FALSE(written.IsEmpty()) << static_cast<int>(type);
                EXPECT_TRUE(SamePixels(written, *core.GetCurrentBitmapByType(type)))
                    << static_cast<int>(type) << "\n"
                    << params;
            }
        }
}

// Five pictures with little or unusual content go through the full chain of normal, depth, AO and
// specular. Only success and size are checked, since there is no reference for the pixels.
TEST(VantorCliPictureTest, AwkwardPicturesStillGiveEveryMap)
{
    SetFolder folder;
    const struct
    {
        const char* base;
        QImage picture;
    } cases[] = {
        {"Clear",
         []
         {
             // Nothing is opaque, so there is no shape to raise.
             QImage i(20, 16, QImage::Format_ARGB32);
             i.fill(Qt::transparent);
             return i;
         }()},
        {"Solid",
         []
         {
             // The format has no alpha and there is one colour, so there is neither an outline nor
             // any detail.
             QImage i(24, 24, QImage::Format_RGB888);
             i.fill(QColor(90, 140, 200));
             return i;
         }()},
        {"Strip",
         []
         {
             // One pixel wide, so no pixel has a neighbour to the left or right. Red rises by 4 a
             // row and ends at 252, within the 8-bit range.
             QImage i(1, 64, QImage::Format_ARGB32);
             for (int y = 0; y < 64; ++y)
                 i.setPixel(0, y, qRgba(y * 4, 100, 50, 255));
             return i;
         }()},
        {"Deep",
         []
         {
             // 16 bits a channel.
             QImage i(32, 32, QImage::Format_RGBA64);
             i.fill(Qt::transparent);
             // An opaque square of 16 x 16 pixels in the middle, with a transparent margin of 8 on
             // each side.
             for (int y = 8; y < 24; ++y)
                 for (int x = 8; x < 24; ++x)
                     i.setPixelColor(x, y, QColor::fromRgba64(40000, 30000, 20000, 65535));
             return i;
         }()},
        {"Indexed",
         []
         {
             // A palette with a transparent entry.
             QImage i(30, 30, QImage::Format_Indexed8);
             i.setColorTable(
                 {qRgba(0, 0, 0, 0), qRgba(200, 60, 60, 255), qRgba(250, 250, 90, 255)});
             // Inside a disc of radius 12 the columns alternate between entries 1 and 2 every four
             // pixels; outside it, entry 0 is the transparent one. The transparency is thus in the
             // colour table and not in the pixels.
             for (int y = 0; y < 30; ++y)
                 for (int x = 0; x < 30; ++x)
                     i.setPixel(x, y, std::hypot(x - 15, y - 15) < 12 ? (x / 4) % 2 + 1 : 0);
             return i;
         }()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.base);
        const std::string source = folder.Path(std::string(c.base) + "_Diffuse.png");
        ASSERT_TRUE(c.picture.save(QString::fromStdString(source)));
        CliResult r = RunCli({"-source", source, "-nSave", "-dSave", "-aoSave", "-sSave"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        for (ImageType type :
             {ImageType::Normal, ImageType::Depth, ImageType::AO, ImageType::Specular})
        {
            Image written(folder.Path(FileName(c.base, type)));
            // A map has to keep the picture's size, even for the strip that is one pixel wide.
            EXPECT_EQ(written.Width(), c.picture.width()) << static_cast<int>(type);
            EXPECT_EQ(written.Height(), c.picture.height()) << static_cast<int>(type);
        }
        // The diffuse map is only read.
        EXPECT_EQ(QImage(QString::fromStdString(source)).size(), c.picture.size());
    }
}
