// What a preset does to the files it writes, read back pixel by pixel on a 5 x 3 set whose
// every byte is known: green, transparency, bit depth, each kind of packed channel, file
// names and the Godot resource.
#include "MapExport.h"
#include "ImageProcessor.h"
#include "PresetReader.h"
#include "ProcessorFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace
{
// The formulas below stay within 0..255, and depth within 0..65535, for x up to 4 and y up to 2. A
// wider set would break this: the normal's red, 20 + 40 * x, passes 255 at x = 6.
constexpr int W = 5, H = 3;
using Pixel = std::array<int, 4>;

Pixel NormalAt(int x, int y)
{
    return {20 + 40 * x, 30 + 50 * y, 200 + x, 255};
}
int DiffuseAlpha(int x, int y)
{
    // Five pixels are fully transparent: (0, 0), (3, 0), (2, 1), (1, 2) and (4, 2). The others
    // range from 100 to 220, so an export that fills in 255 is noticed.
    return (x + y) % 3 == 0 ? 0 : 100 + 30 * x;
}
Pixel SpecularAt(int x, int y)
{
    return {10 * x, 200 - 20 * y, 90, 40 + 50 * y};
}
// 16-bit depth, finer than its bytes.
int Depth16(int x, int y)
{
    // Neighbouring rows differ by 17, less than the 257 that make one 8-bit step, so a depth that
    // went through a byte loses the difference. The largest value is 1000 + 12004 + 34 = 13038.
    return 1000 + 3001 * x + 17 * y;
}
int AOAt(int x, int y)
{
    return 255 - 30 * x - y;
}

// A colour that is written as exactly these bytes.
Colour Bytes(const Pixel& p)
{
    // The added half puts the value in the middle of the byte's range, where truncation gives the
    // byte back despite float error: 20 becomes 20.5 / 255 and comes out as 20. A 255 becomes
    // slightly more than 1 and counts on being clamped.
    return Colour((p[0] + 0.5f) / 255, (p[1] + 0.5f) / 255, (p[2] + 0.5f) / 255,
                  (p[3] + 0.5f) / 255);
}

std::string Preset(const std::string& lines)
{
    // The format line matters because Export below hands over a .jpg extension, and lossy files
    // could not be compared byte for byte.
    return "name: Test\nformat: png\n" + lines;
}

// Holds a processor filled with the known set and a temporary folder for the files. Each test gets
// a fresh one, so a map replaced in one test does not reach the next, but it stays replaced for
// the rest of its own test.
class MapExportTest : public ::testing::Test
{
protected:
    MapExportTest() : processor(nullptr, TestResourcePath(), nullptr)
    {
        // The blanks go in first so that the known maps replace theirs; a slot not stored below,
        // such as the emissive one, keeps its blank.
        LoadBlanks(processor);
        processor.StoreImage(ImageType::Normal,
                             MakeImage(W, H, [](int x, int y) { return Bytes(NormalAt(x, y)); }));
        processor.StoreImage(ImageType::Diffuse,
                             MakeImage(W, H,
                                       [](int x, int y) {
                                           return Bytes({200, 100, 50, DiffuseAlpha(x, y)});
                                       }));
        processor.StoreImage(ImageType::Specular,
                             MakeImage(W, H, [](int x, int y) { return Bytes(SpecularAt(x, y)); }));
        // Depth is written as fractions of 65535 and not through Bytes, since a colour made from
        // bytes would cut it to 8 bits.
        auto depth = Image::Grey(W, H);
        depth->WriteFineGreyRows(
            [](int y, float* row)
            {
                for (int x = 0; x < W; ++x)
                    row[x] = Depth16(x, y) / 65535.0f;
            });
        processor.StoreImage(ImageType::Depth, std::move(depth));
        processor.StoreImage(ImageType::AO, MakeImage(W, H,
                                                      [](int x, int y)
                                                      {
                                                          const int v = AOAt(x, y);
                                                          return Bytes({v, v, v, 255});
                                                      }));
        processor.ComputeBestDimensions();
    }

    // The specular map as a file without an alpha channel reads.
    void SpecularWithoutAlpha()
    {
        // The colours stay as they were and only the alpha is absent, so a packed gloss channel
        // falls back to the preset's gloss value. Nothing puts the old map back, so rounds that
        // need the alpha have to run first.
        QImage rgb(W, H, QImage::Format_RGB888);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                const Pixel p = SpecularAt(x, y);
                rgb.setPixel(x, y, qRgb(p[0], p[1], p[2]));
            }
        processor.StoreImage(ImageType::Specular, std::make_unique<Image>(rgb, QImage()));
    }

    // Ties a preset text to the fixture's processor and folder; flipped says that the stored
    // normals already have their Y turned round. The preset and target end with this call, so the
    // result needs its own copies of them, while it goes on seeing the processor's current maps. A
    // text that does not parse fails the test but still returns an export with the default preset.
    MapExport Export(const std::string& text, bool flipped = false)
    {
        std::string error;
        const auto preset = PresetReader::Parse(text, error);
        EXPECT_TRUE(preset) << error;
        ExportTarget target;
        target.basePath = dir.path().toStdString() + "/Hero";
        target.extension = ".jpg";
        target.diffusePath = dir.path().toStdString() + "/Hero_Diffuse.png";
        target.normalsFlippedY = flipped;
        return MapExport(processor, preset ? *preset : ExportPreset::Default(), target);
    }

    // The file read back; 16-bit files keep their format.
    static QImage Read(const std::string& path)
    {
        // Other formats, 8-bit grey included, are brought to RGBA8888, so Channel8 can count on
        // four bytes per pixel in the order red, green, blue, alpha.
        QImage image(QString::fromStdString(path));
        if (image.format() == QImage::Format_Grayscale16 || image.format() == QImage::Format_RGBA64)
            return image;
        return image.convertToFormat(QImage::Format_RGBA8888);
    }
    static int Channel8(const QImage& image, int x, int y, int c)
    {
        return image.constScanLine(y)[4 * x + c];
    }
    static int Channel16(const QImage& image, int x, int y, int c, int channels = 4)
    {
        // Valid for the two formats that Read leaves alone: channels is 1 for Grayscale16 and 4
        // for RGBA64. The words are in the machine's own byte order.
        return reinterpret_cast<const std::uint16_t*>(image.constScanLine(y))[channels * x + c];
    }

    QTemporaryDir dir;
    ImageProcessor processor;
};
} // namespace

TEST_F(MapExportTest, NormalMapGreenAndTransparency)
{
    const struct
    {
        const char* lines;
        bool flipped;
        // With a green line in the preset, green is inverted when exactly one of two things holds:
        // the line asks for down, or the normals come flipped.
        bool invert;
        const char* transparency;
    } cases[] = {
        {"", false, false, "computed"},
        {"green: up\n", false, false, "computed"},
        {"green: up\n", true, true, "computed"},
        {"green: down\n", false, true, "computed"},
        {"green: down\n", true, false, "computed"},
        {"transparent-normals: flat\n", false, false, "flat"},
        {"green: down\ntransparent-normals: flat\n", false, true, "flat"},
        {"transparent-normals: transparent\n", false, false, "transparent"},
    };
    for (const auto& c : cases)
    {
        const MapExport output = Export(Preset(c.lines), c.flipped);
        const std::string path = output.FileOf(ImageType::Normal);
        std::string error;
        ASSERT_TRUE(output.Write(ImageType::Normal, path, error)) << error;
        const QImage written = Read(path);
        ASSERT_EQ(written.size(), QSize(W, H));
        const std::string transparency = c.transparency;
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                Pixel expected = NormalAt(x, y);
                if (c.invert)
                    expected[1] = 255 - expected[1];
                // The flat colour goes in after the inversion: with green down it is still 127,
                // not 255 - 127 = 128. The 127 is 0.5 * 255 = 127.5 cut off.
                if (transparency == "flat" && DiffuseAlpha(x, y) == 0)
                    expected = {127, 127, 255, 255};
                if (transparency == "transparent")
                    expected[3] = DiffuseAlpha(x, y);
                for (int k = 0; k < 4; ++k)
                    wrong += Channel8(written, x, y, k) != expected[static_cast<std::size_t>(k)];
            }
        EXPECT_EQ(wrong, 0) << c.lines << " flipped " << c.flipped;
    }
}

TEST_F(MapExportTest, MapsLeftAsTheyAreAreTheBytesOfAnOrdinarySave)
{
    // Neither line asks for a change here: the normals are not flipped, so green up needs no
    // inversion, and the depth stays at 8 bits. The files must then match as a whole, not just in
    // their pixels.
    const MapExport output = Export(Preset("green: up\ndepth-bits: 8\n"));
    const std::string plain = dir.filePath("plain.png").toStdString();
    for (ImageType type : {ImageType::Normal, ImageType::Depth, ImageType::AO})
    {
        std::string error;
        ASSERT_TRUE(output.Write(type, output.FileOf(type), error)) << error;
        ASSERT_TRUE(processor.GetImage(type)->SaveToDisk(plain));
        QFile a(QString::fromStdString(output.FileOf(type))), b(QString::fromStdString(plain));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll()) << ToIndex(type);
    }
}

TEST_F(MapExportTest, SixteenBitDepthAndNormalDepthKeepTheFineGreys)
{
    // The normal/depth map as depth generation composes it: normal colour, depth alpha.
    processor.StoreImage(ImageType::NormalDepth, MakeImage(W, H,
                                                           [](int x, int y)
                                                           {
                                                               Pixel p = NormalAt(x, y);
                                                               // 257 is 65535 / 255, so this is the byte a 16-bit
                                                               // depth shrinks to: 13038 gives 50. The export has
                                                               // to take the fine depth from the depth map, since
                                                               // widening that byte again would give only 50 * 257
                                                               // = 12850.
                                                               p[3] = Depth16(x, y) / 257;
                                                               return Bytes(p);
                                                           }));
    const MapExport output = Export(Preset("depth-bits: 16\ngreen: down\n"));
    std::string error;
    const std::string depthPath = output.FileOf(ImageType::Depth);
    const std::string pairPath = output.FileOf(ImageType::NormalDepth);
    ASSERT_TRUE(output.Write(ImageType::Depth, depthPath, error)) << error;
    ASSERT_TRUE(output.Write(ImageType::NormalDepth, pairPath, error)) << error;
    const QImage depth = Read(depthPath), pair = Read(pairPath);
    ASSERT_EQ(depth.format(), QImage::Format_Grayscale16);
    ASSERT_EQ(pair.format(), QImage::Format_RGBA64);
    int wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            wrong += Channel16(depth, x, y, 0, 1) != Depth16(x, y);
            const Pixel n = NormalAt(x, y);
            wrong += Channel16(pair, x, y, 0) != n[0] * 257;
            // Widening by 257 maps 255 exactly onto 65535, so green may be inverted before or
            // after it: (255 - 30) * 257 and 65535 - 30 * 257 are both 57825.
            wrong += Channel16(pair, x, y, 1) != (255 - n[1]) * 257;
            wrong += Channel16(pair, x, y, 2) != n[2] * 257;
            wrong += Channel16(pair, x, y, 3) != Depth16(x, y);
        }
    EXPECT_EQ(wrong, 0);
}

// A 16-bit depth file opened and saved again keeps its precision unless the preset asks
// for 8 bits; a depth map not read from a file (the fixture's) stays 8-bit.
TEST_F(MapExportTest, DepthReadFromASixteenBitFileIsSavedAtSixteenBits)
{
    std::string error;
    const MapExport unsaid = Export(Preset(""));
    const std::string path = unsaid.FileOf(ImageType::Depth);
    ASSERT_TRUE(unsaid.Write(ImageType::Depth, path, error)) << error;
    EXPECT_EQ(Read(path).format(), QImage::Format_RGBA8888);

    const std::string file = dir.filePath("read16.png").toStdString();
    ASSERT_TRUE(Export(Preset("depth-bits: 16\n")).Write(ImageType::Depth, file, error)) << error;
    processor.LoadImageByName(ImageType::Depth, file, false);
    ASSERT_TRUE(processor.GetImage(ImageType::Depth)->HasFineGreys());
    for (const char* bits : {"", "depth-bits: 8\n"})
    {
        const MapExport output = Export(Preset(bits));
        ASSERT_TRUE(output.Write(ImageType::Depth, path, error)) << error;
        const QImage depth = Read(path);
        const bool keeps = *bits == '\0';
        ASSERT_EQ(depth.format() == QImage::Format_Grayscale16, keeps) << bits;
        int wrong = 0;
        // The 8-bit round skips the pixels, because Channel16 would take pairs of its bytes for
        // words.
        for (int y = 0; keeps && y < H; ++y)
            for (int x = 0; x < W; ++x)
                wrong += Channel16(depth, x, y, 0, 1) != Depth16(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(MapExportTest, EveryKindOfPackedChannel)
{
    // Has to equal the gloss line in the preset text further down. A constant is scaled straight
    // to the bits of the file: 0.3 gives 77 at 8 bits and 19661 at 16, not 77 * 257 = 19789, and
    // 0.5 gives 128 and 32768.
    const float gloss = 0.3f;
    const struct
    {
        const char* source;
        bool withSpecularAlpha;
        // Depth is cut off here, not rounded: 1000 * 255 / 65535 = 3.89 gives 3.
        std::function<int(int, int)> byte; // the 8-bit map's channel
        std::function<int(int, int)> word; // the 16-bit map's channel
    } cases[] = {
        {"normal.g", true, [](int x, int y) { return 255 - NormalAt(x, y)[1]; },
         [](int x, int y) { return (255 - NormalAt(x, y)[1]) * 257; }},
        {"depth", true, [](int x, int y) { return Depth16(x, y) * 255 / 65535; },
         [](int x, int y) { return Depth16(x, y); }},
        {"ao", true, [](int x, int y) { return AOAt(x, y); },
         [](int x, int y) { return AOAt(x, y) * 257; }},
        {"specular", true,
         [](int x, int y)
         {
             const Pixel s = SpecularAt(x, y);
             // A map named without a channel gives the mean of red, green and blue, rounded to
             // nearest: (0, 0) has (0 + 200 + 90 + 1) / 3 = 97 for a mean of 96.67.
             return (s[0] + s[1] + s[2] + 1) / 3;
         },
         [](int x, int y)
         {
             const Pixel s = SpecularAt(x, y);
             return (s[0] + s[1] + s[2] + 1) / 3 * 257;
         }},
        {"specular.b", true, [](int x, int y) { return SpecularAt(x, y)[2]; },
         [](int x, int y) { return SpecularAt(x, y)[2] * 257; }},
        {"gloss", true, [](int x, int y) { return SpecularAt(x, y)[3]; },
         [](int x, int y) { return SpecularAt(x, y)[3] * 257; }},
        {"gloss", false, [gloss](int, int) { return static_cast<int>(gloss * 255 + 0.5f); },
         [gloss](int, int) { return static_cast<int>(gloss * 65535 + 0.5f); }},
        {"opacity", true, [](int x, int y) { return DiffuseAlpha(x, y); },
         [](int x, int y) { return DiffuseAlpha(x, y) * 257; }},
        {"0.5", true, [](int, int) { return 128; }, [](int, int) { return 32768; }},
    };
    for (const auto& c : cases)
    {
        // The alpha stays gone for the cases that follow, so a case that reads it has to come
        // before this one. Opacity and the constant do not use the specular map.
        if (!c.withSpecularAlpha)
            SpecularWithoutAlpha();
        for (const int bits : {8, 16})
        {
            // Flipped normals with green up call for inversion, which is why the normal.g case
            // expects 255 minus the green. The packed map is passed in separately and needs no
            // line in this preset.
            const MapExport output = Export(Preset("green: up\ngloss: 0.3\n"), true);
            std::string error;
            // The lambda returns the map by value, as the parsed preset it comes from is gone once
            // the lambda ends.
            const PackedMap map = [&]
            {
                std::string e;
                // Blue reads the AO map, so a constant alone still makes a file.
                return PresetReader::Parse(Preset("packed: _p g=" + std::string(c.source) +
                                                  " b=ao bits=" + std::to_string(bits) + "\n"),
                                           e)
                    ->packed[0];
            }();
            const std::string path = output.FileOf(map);
            ASSERT_TRUE(output.CanPack(map));
            ASSERT_TRUE(output.WritePacked(map, path, error)) << error;
            const QImage packed = Read(path);
            ASSERT_EQ(packed.size(), QSize(W, H)) << c.source;
            int wrong = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                {
                    const int r =
                        bits == 8 ? Channel8(packed, x, y, 0) : Channel16(packed, x, y, 0);
                    const int g =
                        bits == 8 ? Channel8(packed, x, y, 1) : Channel16(packed, x, y, 1);
                    const int a =
                        bits == 8 ? Channel8(packed, x, y, 3) : Channel16(packed, x, y, 3);
                    // Channels that the packed line does not name get fixed values: red 0 and
                    // alpha full, 255 or 65535.
                    wrong += r != 0 || a != (bits == 8 ? 255 : 65535);
                    wrong += g != (bits == 8 ? c.byte(x, y) : c.word(x, y));
                }
            EXPECT_EQ(wrong, 0) << c.source << " at " << bits << " bits";
        }
    }
}

TEST_F(MapExportTest, PackingNeedsOneOfItsMaps)
{
    const MapExport output = Export(Preset("packed: _p r=emissive g=0.5 a=1\n"));
    std::string error;
    const auto preset = PresetReader::Parse(Preset("packed: _p r=emissive g=0.5 a=1\n"), error);
    // The emissive slot holds its blank: constants and blanks alone make no file.
    EXPECT_FALSE(output.CanPack(preset->packed[0]));
    // The same export object has to answer differently once a real emissive map is stored, so
    // CanPack goes by the processor's maps at the time of the call.
    processor.StoreImage(ImageType::Emissive,
                         MakeImage(W, H, [](int, int) { return Colour(1, 0, 0, 1); }));
    EXPECT_TRUE(output.CanPack(preset->packed[0]));
}

TEST_F(MapExportTest, FileNames)
{
    const std::string folder = dir.path().toStdString() + "/";
    const struct
    {
        const char* lines;
        ImageType map;
        std::string expected;
    } cases[] = {
        {"normal: _n\n", ImageType::Normal, "Hero_n.png"},
        {"normal: none\n", ImageType::Normal, ""},
        {"base-name: diffuse\nnormal: _n\n", ImageType::Normal, "Hero_Diffuse_n.png"},
        {"depth-bits: 16\n", ImageType::Depth, "Hero_Depth.png"},
        {"", ImageType::Anisotropy, "Hero_Aniso.png"},
    };
    for (const auto& c : cases)
    {
        // With base-name: diffuse the suffix goes behind the diffuse file's name less its
        // extension: Hero_Diffuse.png and _n make Hero_Diffuse_n.png.
        const std::string name = Export(Preset(c.lines)).FileOf(c.map);
        // A map switched off with none has an empty name, which must not get the folder put before
        // it.
        EXPECT_EQ(name, c.expected.empty() ? "" : folder + c.expected) << c.lines;
    }
    // Without "format: png" the set's own extension, except for 16-bit maps.
    std::string error;
    auto own = PresetReader::Parse("name: Own\ndepth-bits: 16\n", error);
    ExportTarget target{folder + "Hero", ".jpg", "", false};
    EXPECT_EQ(MapExport(processor, *own, target).FileOf(ImageType::AO), folder + "Hero_AO.jpg");
    EXPECT_EQ(MapExport(processor, *own, target).FileOf(ImageType::Depth),
              folder + "Hero_Depth.png");
}

TEST_F(MapExportTest, GodotResourceNamesTheFilesThatExist)
{
    // One export object serves the whole test: its resource text follows the files on disk at each
    // call, so the order of writes and calls decides what is listed.
    const MapExport output =
        Export(Preset("godot-resource: yes\nnormal: _n\npacked: _s r=specular.r a=gloss\n"));
    std::string error;
    // No diffuse file on disk and no specular map written yet: only the normal map.
    ASSERT_TRUE(output.Write(ImageType::Normal, output.FileOf(ImageType::Normal), error));
    EXPECT_EQ(output.GodotResourceText(),
              "[gd_resource type=\"CanvasTexture\" load_steps=2 format=3]\n\n"
              "[ext_resource type=\"Texture2D\" path=\"Hero_n.png\" id=\"1\"]\n\n"
              "[resource]\n"
              "normal_texture = ExtResource(\"1\")\n");
    ASSERT_TRUE(processor.GetImage(ImageType::Diffuse)
                    ->SaveToDisk(dir.filePath("Hero_Diffuse.png").toStdString()));
    const auto preset = PresetReader::Parse(Preset("packed: _s r=specular.r a=gloss\n"), error);
    ASSERT_TRUE(output.WritePacked(preset->packed[0], output.FileOf(preset->packed[0]), error));
    const std::string text = output.GodotResourceText();
    // load_steps is the number of files plus one: one file made 2 above, three make 4 here. The
    // ids follow the order diffuse, normal, specular.
    EXPECT_NE(text.find("load_steps=4"), std::string::npos) << text;
    EXPECT_NE(text.find("diffuse_texture = ExtResource(\"1\")"), std::string::npos) << text;
    EXPECT_NE(text.find("path=\"Hero_s.png\" id=\"3\""), std::string::npos) << text;
    EXPECT_NE(text.find("specular_texture = ExtResource(\"3\")"), std::string::npos) << text;
    ASSERT_TRUE(output.WriteGodotResource(output.GodotResourceFile(), error));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Hero.tres")));
}

// A map's own red, green and blue in place, with its alpha or a constant one: Godot's
// specular map, from a specular member with gloss in its alpha and from one without.
TEST_F(MapExportTest, PackedCopyOfOneMapsChannels)
{
    for (const bool ownAlpha : {true, false})
    {
        if (!ownAlpha)
            SpecularWithoutAlpha();
        const std::string text =
            Preset("gloss: 0.3\npacked: _s r=specular.r g=specular.g b=specular.b a=gloss\n");
        const MapExport output = Export(text);
        std::string error;
        const PackedMap map = PresetReader::Parse(text, error)->packed[0];
        ASSERT_TRUE(output.WritePacked(map, output.FileOf(map), error)) << error;
        const QImage packed = Read(output.FileOf(map));
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                Pixel expected = SpecularAt(x, y);
                if (!ownAlpha)
                    expected[3] = 77; // round(0.3 * 255)
                for (int k = 0; k < 4; ++k)
                    wrong += Channel8(packed, x, y, k) != expected[static_cast<std::size_t>(k)];
            }
        EXPECT_EQ(wrong, 0) << "own alpha " << ownAlpha;
    }
}

// Maps written to another folder (the batch tool's -outDir): names from the diffuse member
// land there too, and the Godot resource reaches the diffuse member where it is.
TEST_F(MapExportTest, OtherOutputFolder)
{
    QTemporaryDir out;
    std::string error;
    const auto preset =
        PresetReader::Parse(Preset("base-name: diffuse\ngodot-resource: yes\nnormal: _n\n"), error);
    const std::string diffuse = dir.filePath("Hero_Diffuse.png").toStdString();
    // The file has to exist, since the resource leaves out a diffuse map that is not on disk.
    ASSERT_TRUE(processor.GetImage(ImageType::Diffuse)->SaveToDisk(diffuse));
    // Built directly because Export points the target at the fixture's own folder. Here the base
    // path lies in one folder and the diffuse file in another.
    const MapExport output(
        processor, *preset,
        ExportTarget{out.path().toStdString() + "/Hero", ".png", diffuse, false});
    EXPECT_EQ(output.FileOf(ImageType::Normal), out.path().toStdString() + "/Hero_Diffuse_n.png");
    ASSERT_TRUE(output.Write(ImageType::Normal, output.FileOf(ImageType::Normal), error)) << error;
    const std::string text = output.GodotResourceText();
    // Worked out at run time because the temporary folders get their names then. The path starts
    // from the folder of the resource; the normal map lies in that same folder and so appears by
    // its bare name.
    const std::string relative =
        QDir(out.path()).relativeFilePath(QString::fromStdString(diffuse)).toStdString();
    EXPECT_NE(text.find("path=\"" + relative + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("path=\"Hero_Diffuse_n.png\""), std::string::npos) << text;
}
