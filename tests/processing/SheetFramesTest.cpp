// Sprite sheets: frames from a grid or from the alpha's gutters, and every generator run
// frame by frame, each frame's maps equal to those of the frame cut out and generated alone.
#include "SheetFrames.h"
#include "ImageProcessor.h"
#include "PictureMaps.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The frame is wider than high, so swapped axes show up. A 2 x 2 sheet is 64 x 48 pixels.
constexpr int FW = 32, FH = 24; // one frame

// Four different shapes, one per frame of a 2 x 2 sheet, as a height field (0 outside).
float Shape(int frame, int x, int y)
{
    // Takes coordinates within the frame, x from 0 to FW - 1 and y from 0 to FH - 1, and maps
    // pixel centres to -1 to 1.
    const float u = (x + 0.5f) / FW * 2 - 1, v = (y + 0.5f) / FH * 2 - 1;
    switch (frame)
    {
    // Positive up to a radius of about 0.845, which covers columns 2 to 29 and leaves an empty
    // margin on each side.
    case 0: // disc
        return std::max(0.0f, 1 - (u * u + v * v) * 1.4f);
    // Covers columns 11 to 26 of its frame. On the sheet the gap after the disc runs from column
    // 30 to 42, so a cut through its middle is not the grid's cut at 32, and the two layouts give
    // different rectangles.
    case 1: // off-centre square
        return std::fabs(u - 0.2f) < 0.5f && std::fabs(v) < 0.6f ? 0.6f - 0.5f * std::fabs(v) : 0;
    case 2: // ring
    {
        const float r = std::sqrt(u * u + v * v);
        return r > 0.35f && r < 0.85f ? 0.5f - std::fabs(r - 0.6f) : 0;
    }
    // Fills its frame right up to the left and top edges, where the other frames adjoin, so a
    // value leaking over the border would change something. At column 0 u is -0.96875 and the
    // height is still 0.009, above 0.
    default: // ramp cut at a diagonal
        return u + v < 0.5f ? 0.3f + 0.3f * u : 0;
    }
}

// The sheet's pixel (x, y) is frame (x / FW, y / FH)'s; a lone frame is frame `only`.
struct Layout
{
    int columns;
    int rows;
    int only; // -1: the whole 2 x 2 sheet
    // Counts frames row by row in a sheet two frames wide: pixel (40, 30) gives 40 / 32 + 2 * (30
    // / 24) = 1 + 2 = 3.
    int Frame(int x, int y) const { return only >= 0 ? only : x / FW + 2 * (y / FH); }
};

// Paints the inputs for every generator from one height field: four profiles from its slopes, the
// diffuse picture with alpha from its outline, and noise for the flow.
void FillSet(ImageProcessor& p, const Layout& l)
{
    const int w = FW * l.columns, h = FH * l.rows;
    auto height = [&](int x, int y) { return Shape(l.Frame(x, y), x % FW, y % FH); };
    // The difference across a pixel in direction (dx, dy). The neighbours are clamped to the
    // pixel's own frame, so the inputs carry nothing over a frame border; at fx = 0 the difference
    // becomes one-sided.
    auto slope = [&](int x, int y, int dx, int dy)
    {
        const int fx = x % FW, fy = y % FH, f = l.Frame(x, y);
        return Shape(f, std::clamp(fx + dx, 0, FW - 1), std::clamp(fy + dy, 0, FH - 1)) -
               Shape(f, std::clamp(fx - dx, 0, FW - 1), std::clamp(fy - dy, 0, FH - 1));
    };
    // Flat ground gives 0.5, and opposite directions mirror each other: a slope of 0.1 towards the
    // right is 0.7 in the Right profile and 0.3 in the Left one.
    auto lit = [&](int dx, int dy)
    {
        return MakeProfile(w, h,
                           [=](int x, int y)
                           { return std::clamp(0.5f + 2 * slope(x, y, dx, dy), 0.0f, 1.0f); });
    };
    p.StoreImage(ImageType::Right, lit(1, 0));
    p.StoreImage(ImageType::Left, lit(-1, 0));
    p.StoreImage(ImageType::Bottom, lit(0, 1));
    p.StoreImage(ImageType::Top, lit(0, -1));
    p.StoreImage(ImageType::Diffuse, MakeImage(w, h,
                                               [=](int x, int y)
                                               {
                                                   // Alpha is 1 exactly where the height is above 0, so
                                                   // the empty ground around the shapes forms the
                                                   // gutters that the Gutters layout looks for.
                                                   const float v = height(x, y);
                                                   return Colour(0.3f + v, 0.8f - v,
                                                                 PixelNoise(x, y),
                                                                 v > 0 ? 1.0f : 0.0f);
                                               }));
    p.StoreImage(ImageType::Flow,
                 MakeProfile(w, h, [=](int x, int y) { return PixelNoise(x, y, 3); }));
}

// The order matters: depth is made from the normals and AO from the depth, so a leak between
// frames in an early step also reaches the later maps.
void GenerateEverything(ImageProcessor& p)
{
    p.GenerateNormals(1.0f, 30, 10, true, false);
    p.GenerateDepthMapFromNormals(40, false, 0.3f);
    p.GenerateAOFromDepth(0.01f, 5, 1, 0.2f);
    p.GenerateAnisotropyMap(2, 0);
    p.GenerateSpecularFromPicture(PictureHeightSettings{}, PictureSpecularSettings{});
}

// The frame's rectangle of the sheet's map against the lone frame's map, byte for byte.
bool SameAsAlone(const Image* sheet, const Image* alone, const FrameRect& f)
{
    // A map that was not generated makes this false, so the test fails instead of dereferencing
    // null.
    return sheet && alone && SamePixels(sheet->Cropped(f.x, f.y, f.width, f.height), *alone);
}
} // namespace

TEST(SheetFramesTest, GridAndGutterFrames)
{
    std::string problem;
    // Frames come row by row: 8 / 2 = 4 wide, 9 / 3 = 3 high.
    EXPECT_EQ(
        SheetFrames::Resolve(FrameLayout{FrameLayout::Kind::Grid, 2, 3}, 8, 9, nullptr, problem),
        (std::vector<FrameRect>{
            {0, 0, 4, 3}, {4, 0, 4, 3}, {0, 3, 4, 3}, {4, 3, 4, 3}, {0, 6, 4, 3}, {4, 6, 4, 3}}));
    EXPECT_TRUE(
        SheetFrames::Resolve(FrameLayout{FrameLayout::Kind::Grid, 3, 1}, 8, 9, nullptr, problem)
            .empty());
    EXPECT_EQ(problem, "The sheet is 8 x 9 pixels, which does not divide into 3 x 1 frames of "
                       "whole pixels.");
    // Gutters need alpha to search; with a null pointer the result is no frames at all.
    EXPECT_TRUE(
        SheetFrames::Resolve(FrameLayout{FrameLayout::Kind::Gutters, 1, 1}, 8, 9, nullptr, problem)
            .empty());

    // Two rows of sprites; the second has three of them. Cuts go through the gutters'
    // middles, margins go to the frames beside them, and an empty cell is still a frame
    // but not an occupied one.
    const char* rows[] = {
        "..........", ".##...##..", ".##...##..", "..........",
        "..........", "#...#....#", "#...#....#",
    };
    const int w = 10, h = 7;
    std::vector<std::uint8_t> alpha;
    for (const char* row : rows)
        for (int x = 0; x < w; ++x)
            alpha.push_back(row[x] == '#' ? 255 : 0);
    // The empty rows 3 and 4 put the cut at row 4. Each band is then cut on its own: the upper has
    // a gap at columns 3 to 4 and a cut at 4, the lower has gaps at 1 to 3 and 5 to 8 and cuts at
    // 2 and 7, hence widths of 2, 5 and 3.
    const std::vector<FrameRect> frames = SheetFrames::FromGutters(alpha.data(), w, h);
    EXPECT_EQ(frames, (std::vector<FrameRect>{
                          {0, 0, 4, 4}, {4, 0, 6, 4}, {0, 4, 2, 3}, {2, 4, 5, 3}, {7, 4, 3, 3}}));
    EXPECT_EQ(SheetFrames::Occupied(frames, alpha.data(), w).size(), 5u);
    // A sheet with no opaque pixel is one frame of full size, not an empty list, and that frame is
    // not occupied.
    std::vector<std::uint8_t> none(alpha.size(), 0);
    EXPECT_EQ(SheetFrames::FromGutters(none.data(), w, h), (std::vector<FrameRect>{{0, 0, w, h}}));
    EXPECT_TRUE(SheetFrames::Occupied({{0, 0, w, h}}, none.data(), w).empty());
}

TEST(SheetFramesTest, SpecTextReadsBack)
{
    const struct
    {
        const char* text;
        bool ok;
        // Compared only when ok is true; the rejected rows leave it at its default.
        FrameLayout layout;
    } cases[] = {
        {"4x2", true, {FrameLayout::Kind::Grid, 4, 2}},
        {"16X16", true, {FrameLayout::Kind::Grid, 16, 16}},
        {"1x1", true, {}},
        {"auto", true, {FrameLayout::Kind::Gutters, 1, 1}},
        {"single", true, {}},
        {"0x2", false, {}},
        {"4x", false, {}},
        {"4*2", false, {}},
        {"300x1", false, {}},
        {"-1x2", false, {}},
    };
    for (const auto& c : cases)
    {
        FrameLayout layout;
        std::string error;
        EXPECT_EQ(FrameLayout::Parse(c.text, layout, error), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(layout, c.layout) << c.text;
            // The round trip is checked on the layout, not on the text, so "16X16" may be written
            // back in another spelling as long as it parses to the same frames.
            FrameLayout again;
            EXPECT_TRUE(FrameLayout::Parse(layout.Text(), again, error));
            EXPECT_EQ(again, layout) << c.text;
        }
        else
        {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

// The heart of it: no value of a frame depends on a pixel of another frame.
TEST(SheetFramesTest, EachFrameEqualsTheFrameGeneratedAlone)
{
    for (const FrameLayout layout : {FrameLayout{FrameLayout::Kind::Grid, 2, 2},
                                     FrameLayout{FrameLayout::Kind::Gutters, 1, 1}})
    {
        ImageProcessor sheet(nullptr, TestResourcePath(), nullptr);
        LoadBlanks(sheet);
        FillSet(sheet, {2, 2, -1});
        // Set before generating, because the generators work by the layout in force when they run.
        sheet.SetFrames(layout);
        // The sheet runs on four threads and the lone frames on one, so equality also shows that
        // the split among workers does not change a value.
        WithThreads(4, [&] { GenerateEverything(sheet); });
        const std::vector<FrameRect> frames = sheet.FrameRects();
        // Stops the test here if the count is wrong, since the loop below indexes four frames.
        ASSERT_EQ(frames.size(), 4u) << layout.Text();
        for (int f = 0; f < 4; ++f)
        {
            const FrameRect& r = frames[static_cast<std::size_t>(f)];
            // No layout is set, so the cut-out picture is treated as a whole. Its inputs are
            // cropped from the sheet instead of painted again, because the noise follows sheet
            // coordinates.
            ImageProcessor alone(nullptr, TestResourcePath(), nullptr);
            LoadBlanks(alone);
            // Gutter frames are tight to the shapes' gutters; cut the same rectangle.
            for (ImageType type : {ImageType::Left, ImageType::Right, ImageType::Top,
                                   ImageType::Bottom, ImageType::Diffuse, ImageType::Flow})
                alone.StoreImage(type, std::make_unique<Image>(sheet.GetImage(type)->Cropped(
                                           r.x, r.y, r.width, r.height)));
            WithThreads(1, [&] { GenerateEverything(alone); });
            for (ImageType type : {ImageType::Normal, ImageType::NormalOpacity, ImageType::Depth,
                                   ImageType::NormalDepth, ImageType::AO, ImageType::Anisotropy,
                                   ImageType::Specular})
                EXPECT_TRUE(SameAsAlone(sheet.GetImage(type), alone.GetImage(type), r))
                    << layout.Text() << " frame " << f << " map " << ToIndex(type);
            // The depth array is compared as well as the Depth map, since rounding to pixels could
            // hide a difference. The sheet's rows are 2 * FW = 64 long and the lone frame's
            // r.width: in the grid's frame 3, pixel (3, 1) is 35 + 25 * 64 = 1635 in one and 3 + 1
            // * 32 = 35 in the other.
            int depthDiffers = 0;
            for (int y = 0; y < r.height; ++y)
                for (int x = 0; x < r.width; ++x)
                    depthDiffers +=
                        sheet.DepthLevel(
                            0)[static_cast<std::size_t>(r.x + x + (r.y + y) * 2 * FW)] !=
                        alone.DepthLevel(0)[static_cast<std::size_t>(x + y * r.width)];
            EXPECT_EQ(depthDiffers, 0) << layout.Text() << " frame " << f;
        }
    }
}

TEST(SheetFramesTest, PictureNormalsAndEditsStayInTheirFrames)
{
    ImageProcessor sheet(nullptr, TestResourcePath(), nullptr);
    LoadBlanks(sheet);
    FillSet(sheet, {2, 2, -1});
    sheet.SetFrames(FrameLayout{FrameLayout::Kind::Grid, 2, 2});
    sheet.GenerateNormalsFromPicture(PictureHeightSettings{}, false);
    sheet.GenerateDepthMapFromNormals(30, false, 0.2f);
    const std::vector<FrameRect> frames = sheet.FrameRects();
    ImageProcessor alone(nullptr, TestResourcePath(), nullptr);
    LoadBlanks(alone);
    // The ring, at the lower left of the grid: its hole gives the inflation an inner outline too.
    const FrameRect& r = frames[2];
    // The diffuse picture is enough here, as the normals come from it and the depth from those
    // normals.
    alone.StoreImage(ImageType::Diffuse,
                     std::make_unique<Image>(
                         sheet.GetImage(ImageType::Diffuse)->Cropped(r.x, r.y, r.width, r.height)));
    alone.GenerateNormalsFromPicture(PictureHeightSettings{}, false);
    alone.GenerateDepthMapFromNormals(30, false, 0.2f);
    EXPECT_TRUE(
        SameAsAlone(sheet.GetImage(ImageType::Normal), alone.GetImage(ImageType::Normal), r));
    EXPECT_TRUE(SameAsAlone(sheet.GetImage(ImageType::Depth), alone.GetImage(ImageType::Depth), r));

    // A hand edit deep in frame 0 renormalises frame 0 only.
    const Image before = *sheet.GetImage(ImageType::Depth);
    // Pixel (10, 10) of the sheet, index 10 + 10 * 64 = 650, well inside the 32 x 24 frame 0.
    sheet.DepthLevel(0)[static_cast<std::size_t>(10 + 10 * 2 * FW)] += 50;
    sheet.PopulateDepthMapFromArray();
    // Fetched after the map is rebuilt, while before is a copy, so the two do not refer to the
    // same image.
    const Image* after = sheet.GetImage(ImageType::Depth);
    for (std::size_t f = 0; f < frames.size(); ++f)
    {
        const FrameRect& g = frames[f];
        // Expects equality for frames 1 to 3 and a difference for frame 0, so an edit that had no
        // effect fails the test too.
        EXPECT_EQ(SamePixels(before.Cropped(g.x, g.y, g.width, g.height),
                             after->Cropped(g.x, g.y, g.width, g.height)),
                  f != 0)
            << f;
    }
}

TEST(SheetFramesTest, FramesThatDoNotFitAreRefusedAndChangeNothing)
{
    // Collects each message with its title. Declared ahead of the processor, whose callback refers
    // to it, so it outlives the processor.
    std::vector<std::pair<std::string, std::string>> told;
    ImageProcessor p(
        [&](const std::string& m, const std::string& t) {
            told.push_back({m, t});
        },
        TestResourcePath(), nullptr);
    LoadBlanks(p);
    FillSet(p, {2, 2, -1});
    // The sheet is 64 x 48: two rows of 24 fit, but 64 / 5 is not whole, so the columns alone
    // cause the refusal.
    p.SetFrames(FrameLayout{FrameLayout::Kind::Grid, 5, 2});
    p.GenerateNormals(1.0f, 0, 0, true, false);
    // Exactly one message from setting the layout and generating together; the assertion also
    // guards told[0] below.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].second, "Frames do not fit");
    EXPECT_NE(told[0].first.find("does not divide into 5 x 2 frames"), std::string::npos);
    EXPECT_FALSE(p.IsLoaded(ImageType::Normal));
}
