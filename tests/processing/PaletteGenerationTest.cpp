/*
 * Checks palette and index generation against results worked out by hand on very small images. A
 * test stores a diffuse image, then either generates a palette from it or stores its own, runs the
 * index pass where needed and reads the slots back as bytes. The processor, the recorded log lines
 * and the messages come from the fixture base and live through a whole test, so loops clear or
 * refill what an earlier round left behind. Colours within a small tolerance can count as equal,
 * which is why the helpers offer widely spaced ones.
 */
#include "ImageProcessor.h"
#include "ProcessorFixture.h"
#include "ProcessorTest.h"
#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace
{
struct Rgb
{
    int r, g, b;
};

Colour FromBytes(Rgb c, int alpha = 255)
{
    return Colour(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha / 255.0f);
}

// Rounds to the nearest level, so a byte divided by 255 in FromBytes comes back as itself even
// when the float product lands just below the whole number.
int Byte(float v)
{
    return static_cast<int>(std::lround(v * 255));
}

// k-th of 256 colours at least 17 levels apart from each other.
Rgb Spread(int k)
{
    // k must be 0 to 255; 18 gives (34, 17, 0). Blue stays 0, which leaves pure blue free as a
    // further distinct colour.
    return {(k % 16) * 17, (k / 16) * 17, 0};
}

class PaletteGenerationTest : public ProcessorTest
{
protected:
    void Diffuse(int w, int h, const std::function<Colour(int, int)>& f)
    {
        processor.StoreImage(ImageType::Diffuse, MakeImage(w, h, f));
    }
    // One pixel per colour, left to right.
    void DiffuseRow(const std::vector<Colour>& colours)
    {
        Diffuse(static_cast<int>(colours.size()), 1,
                [&colours](int x, int) { return colours[static_cast<std::size_t>(x)]; });
    }
    // Gives count distinct colours up to 257. From k = 256 on the pixel is pure blue each time, so
    // a count of 300 would still hold 257 colours.
    void SpreadColours(int count)
    {
        std::vector<Colour> colours;
        for (int k = 0; k < count; ++k)
            colours.push_back(k < 256 ? FromBytes(Spread(k)) : FromBytes({0, 0, 255}));
        DiffuseRow(colours);
    }

    // The slot must hold an image, as there is no null check. The reference points into the
    // processor, so fetch it again after a call that stores a new image in that slot.
    const Image& Slot(ImageType t) { return *processor.GetImage(t); }
    Rgb PixelBytes(ImageType t, int x, int y)
    {
        const Colour c = Slot(t).GetPixel(x, y);
        return {Byte(c.r), Byte(c.g), Byte(c.b)};
    }
    // Reading red is enough because index pixels are grey; IndexValuesAreColumnCentres checks all
    // three channels.
    int IndexValue(int x, int y) { return PixelBytes(ImageType::Index, x, y).r; }
};

// Uses EXPECT rather than ASSERT, so one failure reports all three channels, with where naming the
// place.
void ExpectBytes(Rgb actual, Rgb expected, const std::string& where)
{
    EXPECT_EQ(actual.r, expected.r) << where;
    EXPECT_EQ(actual.g, expected.g) << where;
    EXPECT_EQ(actual.b, expected.b) << where;
}
} // namespace

TEST_F(PaletteGenerationTest, WidthIsThePowerOfTwoHoldingTheColours)
{
    struct Case
    {
        int colours, width;
    };
    // The counts 1, 2 and 256 are powers of two and fill the palette exactly, while 3 and 5 are
    // rounded up to 4 and 8.
    for (Case c : std::vector<Case>{{1, 1}, {2, 2}, {3, 4}, {5, 8}, {256, 256}})
    {
        SCOPED_TRACE(c.colours);
        SpreadColours(c.colours);
        // Without this, lines from earlier rounds would stay in the recorder and could satisfy the
        // check below.
        recorder.lines.clear();
        ASSERT_TRUE(processor.CreatePaletteFromDiffuseMap(32, false));
        EXPECT_TRUE(
            recorder.Has("Found " + std::to_string(c.colours) + " unique colours in diffuse map."));
        const Image& palette = Slot(ImageType::Palette);
        ASSERT_EQ(palette.Width(), c.width);
        EXPECT_EQ(palette.Height(), 32);
        EXPECT_TRUE(processor.IsLoaded(ImageType::Palette));
        EXPECT_FALSE(palette.GetVerticalWrap());
        // Neighbours may be equally bright, hence LE. Row 0 will do because without lighting a
        // column has its plain colour in every row.
        for (int k = 1; k < c.colours; ++k)
            EXPECT_LE(palette.GetPixel(k - 1, 0).GetBrightness(),
                      palette.GetPixel(k, 0).GetBrightness());
        // Columns past the last colour must be opaque black, such as 5, 6 and 7 for five colours.
        // The first and last rows stand for the column.
        for (int k = c.colours; k < c.width; ++k)
            for (int y : {0, 31})
            {
                ExpectBytes(PixelBytes(ImageType::Palette, k, y), {0, 0, 0}, "padding");
                EXPECT_EQ(palette.GetPixel(k, y).a, 1);
            }
    }
}

TEST_F(PaletteGenerationTest, ThreeColoursSortDarkToBrightWithBlackLastColumn)
{
    // The brightest colour comes first in the image, so leaving the colours in the order they are
    // met would fail. Three colours need a width of 4, and the last column stays unused.
    DiffuseRow({FromBytes({200, 10, 10}), FromBytes({20, 30, 40}), FromBytes({90, 90, 90})});
    ASSERT_TRUE(processor.CreatePaletteFromDiffuseMap(4, false));
    ASSERT_EQ(Slot(ImageType::Palette).Width(), 4);
    ExpectBytes(PixelBytes(ImageType::Palette, 0, 2), {20, 30, 40}, "column 0");
    ExpectBytes(PixelBytes(ImageType::Palette, 1, 2), {90, 90, 90}, "column 1");
    ExpectBytes(PixelBytes(ImageType::Palette, 2, 2), {200, 10, 10}, "column 2");
    ExpectBytes(PixelBytes(ImageType::Palette, 3, 2), {0, 0, 0}, "column 3");
}

TEST_F(PaletteGenerationTest, TooManyColoursAreRefusedAndPaletteKept)
{
    // The round with a message box must come first, since the other one removes the box and
    // nothing in this test puts it back.
    for (bool withBox : {true, false})
    {
        SCOPED_TRACE(withBox);
        if (!withBox)
            processor.SetMessageBox(nullptr);
        // One colour more than the limit of 256, the smallest count that is refused.
        SpreadColours(257);
        messages.clear();
        recorder.lines.clear();
        // The address is kept to show that a refusal leaves the very same image in the slot, not
        // an equal copy.
        const Image* before = processor.GetImage(ImageType::Palette);

        EXPECT_FALSE(processor.CreatePaletteFromDiffuseMap(32, false));

        EXPECT_EQ(processor.GetImage(ImageType::Palette), before);
        EXPECT_FALSE(processor.IsLoaded(ImageType::Palette));
        EXPECT_TRUE(recorder.Has("Found 257 unique colours in diffuse map."));
        // The refusal is reported in one place: in the message box if there is one, otherwise in
        // the log. The line with the colour count is logged in both rounds.
        const bool logged = recorder.Has("No palette generated - max palette colour count is 256.");
        if (withBox)
        {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].first, "Found 257 unique colours in this image. Max is 256.");
            EXPECT_EQ(messages[0].second, "Too many colours");
            EXPECT_FALSE(logged);
        }
        else
        {
            EXPECT_TRUE(messages.empty());
            EXPECT_TRUE(logged);
        }
    }
}

TEST_F(PaletteGenerationTest, SampleLightingBands)
{
    const Rgb colour{102, 51, 153};
    struct Case
    {
        int height;
        bool sampleLighting;
        std::vector<int> whiteRows, plainRows, blackRows;
    };
    // Each entry lists the rows that must be white, plain and black. With lighting, height 32 has
    // all three kinds, height 3 has no white row and height 2 has neither white nor black. Rows
    // not listed, such as 1 to 14 of 32, lie on the ramps that the next test checks.
    const std::vector<Case> cases = {
        {32, true, {0}, {15, 16}, {31}}, {32, false, {}, {0, 15, 16, 31}, {}},
        {2, true, {}, {0, 1}, {}},       {3, true, {}, {0, 1}, {2}},
        {4, true, {0}, {1, 2}, {3}},
    };
    DiffuseRow({FromBytes(colour)});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.height);
        SCOPED_TRACE(c.sampleLighting);
        ASSERT_TRUE(processor.CreatePaletteFromDiffuseMap(c.height, c.sampleLighting));
        ASSERT_EQ(Slot(ImageType::Palette).Height(), c.height);
        for (int y : c.whiteRows)
            ExpectBytes(PixelBytes(ImageType::Palette, 0, y), {255, 255, 255}, "white row");
        for (int y : c.plainRows)
            ExpectBytes(PixelBytes(ImageType::Palette, 0, y), colour, "plain row");
        for (int y : c.blackRows)
            ExpectBytes(PixelBytes(ImageType::Palette, 0, y), {0, 0, 0}, "black row");
        // Lighting changes the colour but not the alpha, so even black rows stay opaque.
        for (int y = 0; y < c.height; ++y)
            EXPECT_EQ(Slot(ImageType::Palette).GetPixel(0, y).a, 1);
    }
}

TEST_F(PaletteGenerationTest, SampleLightingRampsAreLinearInTheRow)
{
    const Rgb colour{102, 51, 153};
    DiffuseRow({FromBytes(colour)});
    ASSERT_TRUE(processor.CreatePaletteFromDiffuseMap(32, true));
    for (int y = 0; y < 32; ++y)
    {
        // u is the share of white, falling from 1 at row 0 to 0 at row 15. w is the darkening
        // factor, 1 down to row 16 and then falling to 0 at row 31. Rows 15 and 16 therefore keep
        // the plain colour.
        const double u = y < 15 ? 1 - y / 15.0 : 0;
        const double w = y > 16 ? 1 - (y - 16) / 15.0 : 1;
        // For channel 102, row 3 has u = 0.8 and gives 20.4 + 204 = 224.4. Row 19 has w = 0.8 and
        // gives 81.6.
        auto expected = [&](int c) { return ((c / 255.0) * (1 - u) + u) * w * 255; };
        const Rgb got = PixelBytes(ImageType::Palette, 0, y);
        // Written values are truncated, and a float product that is a whole number in exact
        // arithmetic may fall just below it: up to one level lower, never higher.
        for (auto [byte, channel] :
             {std::pair{got.r, colour.r}, {got.g, colour.g}, {got.b, colour.b}})
        {
            // An expected 224.4 accepts 224 or 223. The 1e-6 absorbs rounding in expected itself
            // when the exact value is whole, such as 255 in row 0.
            EXPECT_LE(byte, expected(channel) + 1e-6) << "row " << y;
            EXPECT_GE(byte, std::floor(expected(channel)) - 1) << "row " << y;
        }
    }
}

TEST_F(PaletteGenerationTest, NearColoursMergeOnlyWithEqualHash)
{
    struct Case
    {
        const char* name;
        Rgb a, b;
        int colours;
    };
    // Two colours merge when they are close and their hashes agree, and the pairs test each
    // condition alone. (0, 0, 1) and (0, 0, 2) are close but differ in hash; (100, 50, 50) and
    // (98, 52, 50) have equal sums but are four levels apart in total.
    const std::vector<Case> cases = {
        {"one level, same hash", {0, 0, 4}, {0, 0, 5}, 1},
        {"one level, hash boundary", {0, 0, 1}, {0, 0, 2}, 2},
        {"two levels across channels, same sum", {100, 50, 50}, {99, 51, 50}, 1},
        {"two levels, different sums", {100, 50, 50}, {101, 51, 50}, 2},
        {"four levels apart", {100, 50, 50}, {98, 52, 50}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first colour comes back as the third pixel, which must find its existing entry and
        // not add to the count.
        DiffuseRow({FromBytes(c.a), FromBytes(c.b), FromBytes(c.a)});
        ASSERT_TRUE(processor.CreatePaletteFromDiffuseMap(2, false));
        EXPECT_TRUE(
            recorder.Has("Found " + std::to_string(c.colours) + " unique colours in diffuse map."));
        // Both possible counts, 1 and 2, are powers of two, so the width equals the count with no
        // padding.
        EXPECT_EQ(Slot(ImageType::Palette).Width(), c.colours);
    }
}

TEST_F(PaletteGenerationTest, ColoursAreMetColumnByColumn)
{
    // Column by column the order is (0,0), (0,1), (1,0), (1,1); row by row it would differ.
    const Rgb first{99, 51, 50}, merged{100, 50, 50}; // equal under the tolerance and hash
    const Rgb red{128, 0, 0}, green{0, 128, 0};       // equal brightness
    // Walked by column the colours are green, first, merged, red, so first is kept and merged
    // joins it. Walked by row, merged would be met before first and column 0 would hold (100, 50,
    // 50).
    const Colour grid[2][2] = {{FromBytes(green), FromBytes(merged)},
                               {FromBytes(first), FromBytes(red)}}; // [y][x]
    Diffuse(2, 2, [&grid](int x, int y) { return grid[y][x]; });
    ASSERT_TRUE(processor.CreatePaletteFromDiffuseMap(2, false));
    ASSERT_EQ(Slot(ImageType::Palette).Width(), 4);
    // The first colour met stands for its near twin; equal brightness keeps meeting order.
    ExpectBytes(PixelBytes(ImageType::Palette, 0, 0), first, "column 0");
    ExpectBytes(PixelBytes(ImageType::Palette, 1, 0), green, "column 1");
    ExpectBytes(PixelBytes(ImageType::Palette, 2, 0), red, "column 2");
    ExpectBytes(PixelBytes(ImageType::Palette, 3, 0), {0, 0, 0}, "column 3");
}

TEST_F(PaletteGenerationTest, TransparentPixelsContributeTheirColour)
{
    const Rgb hidden{10, 200, 30};
    // If pixels with alpha 0 were skipped, the palette would be one column wide. The hidden colour
    // is the brighter of the two, so it belongs in column 1, where it is written opaque.
    DiffuseRow({FromBytes({1, 2, 3}), FromBytes(hidden, 0)});
    ASSERT_TRUE(processor.CreatePaletteFromDiffuseMap(2, false));
    ASSERT_EQ(Slot(ImageType::Palette).Width(), 2);
    ExpectBytes(PixelBytes(ImageType::Palette, 1, 0), hidden, "hidden colour");
    EXPECT_EQ(Slot(ImageType::Palette).GetPixel(1, 0).a, 1);
}

TEST_F(PaletteGenerationTest, IndexValuesAreColumnCentres)
{
    DiffuseRow({FromBytes({30, 0, 0}), FromBytes({90, 0, 0}), FromBytes({150, 0, 0}),
                FromBytes({210, 0, 0}), FromBytes({210, 0, 0}, 0), FromBytes({5, 250, 5})});
    // Palette of the first four only; the last colour is missing from it.
    std::vector<Colour> columns;
    // The entries are read back from the stored diffuse image, so they went through the same
    // storage as the pixels that must match them.
    for (int k = 0; k < 4; ++k)
        columns.push_back(Slot(ImageType::Diffuse).GetPixel(k, 0));
    processor.StoreImage(ImageType::Palette,
                         MakeImage(4, 32, [&columns](int x, int) { return columns[x]; }));
    processor.GeneratePaletteIndex();
    ASSERT_TRUE(processor.IsLoaded(ImageType::Index));
    const Image& index = Slot(ImageType::Index);
    ASSERT_EQ(index.Width(), 6);
    ASSERT_EQ(index.Height(), 1);
    // Column k of 4 gives (k + 0.5) / 4 * 255, truncated: 31.875 becomes 31 and 95.625 becomes 95.
    // The fifth pixel has the colour of column 3 but alpha 0, and the sixth has no entry, so both
    // get 0.
    const int expected[6] = {31, 95, 159, 223, 0, 0};
    for (int x = 0; x < 6; ++x)
    {
        ExpectBytes(PixelBytes(ImageType::Index, x, 0), {expected[x], expected[x], expected[x]},
                    "pixel " + std::to_string(x));
        EXPECT_EQ(index.GetPixel(x, 0).a, 1);
    }
}

TEST_F(PaletteGenerationTest, GeneratedPaletteRoundTripsThroughIndex)
{
    for (bool sampleLighting : {false, true})
    {
        SCOPED_TRACE(sampleLighting);
        SpreadColours(256);
        ASSERT_TRUE(processor.CreatePaletteFromDiffuseMap(32, sampleLighting));
        processor.GeneratePaletteIndex();
        // Spread(0) is black, the darkest: column 0, value 0, like a pixel without a match.
        EXPECT_EQ(IndexValue(0, 0), 0);
        // Every colour finds the column the palette gave it.
        const Image& palette = Slot(ImageType::Palette);
        for (int x = 0; x < 256; ++x)
        {
            const Colour pixel = Slot(ImageType::Diffuse).GetPixel(x, 0);
            int column = 0;
            // Row 15 holds the plain colour with and without lighting, so the same search serves
            // both rounds. If nothing matches, column ends at 256 and the ASSERT below stops the
            // test.
            while (column < 256 && !(palette.GetPixel(column, 15) == pixel))
                ++column;
            ASSERT_LT(column, 256);
            // Column 128 gives 127.998, truncated to 127, and column 255 gives 254.5, truncated to
            // 254.
            EXPECT_EQ(IndexValue(x, 0), static_cast<int>((column + 0.5) / 256 * 255));
        }
    }
}

TEST_F(PaletteGenerationTest, IndexReadsTheUserPalettesMiddleRow)
{
    const Rgb a{200, 40, 40}, b{40, 200, 40}, other{40, 40, 200};
    struct Case
    {
        int paletteHeight, entryRow;
    };
    DiffuseRow({FromBytes(a), FromBytes(b), FromBytes(other)});
    // The rows fit height / 2 - 1 in whole numbers, held at 0 or above: height 5 gives 2 - 1 = 1,
    // and height 1 would give -1 and uses row 0.
    for (Case c : std::vector<Case>{{4, 1}, {5, 1}, {2, 0}, {1, 0}})
    {
        SCOPED_TRACE(c.paletteHeight);
        // Only the entry row holds a and b; every other row holds the third colour.
        processor.StoreImage(ImageType::Palette, MakeImage(2, c.paletteHeight,
                                                           [&](int x, int y)
                                                           {
                                                               if (y != c.entryRow)
                                                                   return FromBytes(other);
                                                               return FromBytes(x == 0 ? a : b);
                                                           }));
        processor.GeneratePaletteIndex();
        EXPECT_EQ(IndexValue(0, 0), 63);
        EXPECT_EQ(IndexValue(1, 0), 191);
        // The third colour fills the other rows, so reading one of those would give 63 here
        // instead of 0. The two values above are 63.75 and 191.25 truncated.
        EXPECT_EQ(IndexValue(2, 0), 0);
    }
}

TEST_F(PaletteGenerationTest, FirstEqualEntryWins)
{
    const Rgb a{120, 60, 30}, nearA{121, 60, 30};
    // Column 1 is one level away from the pixel and column 2 equals it exactly. The search stops
    // at the first entry within tolerance, so column 1 wins with 1.5 / 4 * 255 = 95.625, written
    // as 95; column 2 would give 159.
    const Colour columns[4] = {FromBytes({0, 0, 0}), FromBytes(nearA), FromBytes(a),
                               FromBytes(nearA)};
    processor.StoreImage(ImageType::Palette,
                         MakeImage(4, 2, [&columns](int x, int) { return columns[x]; }));
    DiffuseRow({FromBytes(a)});
    processor.GeneratePaletteIndex();
    EXPECT_EQ(IndexValue(0, 0), 95);
}

TEST_F(PaletteGenerationTest, AlphaTakesPartInIndexMatching)
{
    struct Case
    {
        int alpha;
        bool matches;
    };
    const Rgb colour{10, 20, 30};
    processor.StoreImage(ImageType::Palette,
                         MakeImage(1, 2, [&](int, int) { return FromBytes(colour); }));
    // The palette entry is opaque: two levels less alpha still match and three do not. A match in
    // the single column gives 127.5, written as 127, and a miss gives 0.
    for (Case c : std::vector<Case>{{255, true}, {253, true}, {252, false}, {0, false}})
    {
        SCOPED_TRACE(c.alpha);
        DiffuseRow({FromBytes(colour, c.alpha)});
        processor.GeneratePaletteIndex();
        EXPECT_EQ(IndexValue(0, 0), c.matches ? 127 : 0);
    }
}

TEST_F(PaletteGenerationTest, MissingInputsAreRefusedWithoutChanges)
{
    const std::pair<std::string, std::string> noDiffuse{
        "You need to load a diffuse map in order to generate a palette map.", "No diffuse map"};
    const std::pair<std::string, std::string> noPair{
        "To generate an index map, you have to have both a palette and a diffuse map loaded.",
        "Missing palette or diffuse map"};
    // message is the expected text and title, compared only when withBox is set; the cases without
    // a box leave it empty.
    struct Case
    {
        const char* name;
        bool diffuse, palette, makeIndex, withBox;
        std::pair<std::string, std::string> message;
    };
    const std::vector<Case> cases = {
        {"palette without diffuse", false, true, false, true, noDiffuse},
        {"palette without diffuse, no box", false, false, false, false, {}},
        {"index without diffuse", false, true, true, true, noPair},
        {"index without palette", true, false, true, true, noPair},
        {"index without either, no box", false, false, true, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts each case from blank slots, so images loaded for the previous case cannot stand
        // in for the missing input.
        LoadBlanks(processor);
        // Set anew for each case, since an earlier one may have left the processor without a box.
        // The text goes first and the title second, as in the expected pairs.
        processor.SetMessageBox(
            c.withBox ? MessageBoxFunction([this](const std::string& m, const std::string& t)
                                           { messages.emplace_back(m, t); })
                      : MessageBoxFunction());
        if (c.diffuse)
            SpreadColours(3);
        if (c.palette)
            processor.StoreImage(ImageType::Palette,
                                 MakeImage(2, 2, [](int, int) { return Colour(1, 0, 0); }));
        // Cleared after the setup, so the count below covers the refused call alone.
        messages.clear();
        // Taken after the setup and just before the call: a refusal must leave these same image
        // objects in their slots.
        const Image* palette = processor.GetImage(ImageType::Palette);
        const Image* index = processor.GetImage(ImageType::Index);

        if (c.makeIndex)
            processor.GeneratePaletteIndex();
        else
            EXPECT_FALSE(processor.CreatePaletteFromDiffuseMap(32, false));

        EXPECT_EQ(processor.GetImage(ImageType::Palette), palette);
        // A palette stored by the case must still count as loaded, and a blank one must not have
        // become loaded.
        EXPECT_EQ(processor.IsLoaded(ImageType::Palette), c.palette);
        EXPECT_EQ(processor.GetImage(ImageType::Index), index);
        EXPECT_FALSE(processor.IsLoaded(ImageType::Index));
        if (c.withBox)
        {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.message);
        }
        else
        {
            EXPECT_TRUE(messages.empty());
        }
    }
}
