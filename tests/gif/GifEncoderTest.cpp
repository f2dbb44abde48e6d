// The encoder's edges, read back by a strict parser that keeps every LZW code's width
// and every data sub-block's length.
#include "GifEncoder.h"
#include "GifDecoderChecks.h"
#include "GifFixtures.h"
#include "LitSphereOrbit.h"
#include "ParsedGif.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>

namespace
{
// Each test gets a fresh fixture and so an empty folder of its own, which lets tests compare the
// folder's whole file list.
class GifEncoderTest : public testing::Test
{
protected:
    std::string PathOf(const char* name) const { return dir.filePath(name).toStdString(); }

    // Writes the frames, has every installed decoder check the file, and returns the strict
    // reading for closer checks. Each frame must hold width * height * 4 bytes. The delay of 30
    // given to GifBegin only has to be nonzero to turn looping on; the frames themselves carry 5.
    ParsedGif Encode(const std::vector<RgbaFrame>& frames, unsigned width, unsigned height,
                     int bitDepth = 8)
    {
        const std::string path = PathOf("frames.gif");
        GifWriter writer;
        EXPECT_TRUE(GifBegin(&writer, path.c_str(), width, height, 30, bitDepth));
        for (const RgbaFrame& frame : frames)
            EXPECT_TRUE(GifWriteFrame(&writer, frame.data(), width, height, 5, bitDepth));
        EXPECT_TRUE(GifEnd(&writer));
        ExpectEveryDecoderReads(path);
        return ParseGif(ReadFileBytes(path));
    }

    QTemporaryDir dir;
};

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// caller goes on.
void Put(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Widths of the data codes (neither clear nor end codes) between the first two clears.
std::vector<std::uint32_t> FirstSegmentWidths(const ParsedFrame& frame)
{
    // With a minimum code size of 8 the clear code is 256 and the end code 257. Counting starts at
    // 1 to pass over the opening clear; a frame without a second clear would also have its end
    // code counted.
    const std::uint32_t clear = 1u << frame.minCodeSize;
    std::vector<std::uint32_t> widths;
    for (std::size_t i = 1; i < frame.codes.size() && frame.codes[i].code != clear; ++i)
        widths.push_back(frame.codes[i].width);
    return widths;
}
} // namespace

TEST_F(GifEncoderTest, HeaderLoopExtensionAndTrailer)
{
    // Any nonzero delay turns looping on, and 1 is the smallest; 0 leaves the extension out.
    struct
    {
        unsigned beginDelay;
        bool loops;
    } cases[] = {{30, true}, {1, true}, {0, false}};
    for (const auto& c : cases)
    {
        const std::string path = PathOf("header.gif");
        GifWriter writer;
        ASSERT_TRUE(GifBegin(&writer, path.c_str(), 300, 2, c.beginDelay));
        const RgbaFrame frame = NoiseFrame(300, 2, 9);
        ASSERT_TRUE(GifWriteFrame(&writer, frame.data(), 300, 2, 5));
        ASSERT_TRUE(GifEnd(&writer));
        const std::string bytes = Contents(path);
        // The length is explicit because the bytes contain zeros, which would end a plain C
        // string. 300 is 0x012C, stored low byte first as 2C 01, so a swapped byte order would
        // show. The 19 bytes are 13 of header and screen plus a global palette of two black
        // entries.
        const std::string screen("GIF89a\x2C\x01\x02\x00\xF0\x00\x00\0\0\0\0\0\0", 19);
        const std::string loop("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
        EXPECT_EQ(bytes.substr(0, 19), screen);
        // Compares two booleans, so an extension that is present when it shouldn't be fails just
        // as a missing one does.
        EXPECT_EQ(bytes.substr(19, 19) == loop, c.loops) << c.beginDelay;
        ExpectEveryDecoderReads(path);
        const ParsedGif gif = ParseGif(ReadFileBytes(path));
        EXPECT_EQ(gif.loops, c.loops);
        // The trailer is the last byte, right after the frame's terminator.
        EXPECT_EQ(gif.trailerOffset, bytes.size() - 1);
        EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\0\x3B", 2));
    }
}

TEST_F(GifEncoderTest, FrameHeadersAndPaletteSize)
{
    for (int bitDepth : {1, 2, 5, 8})
    {
        const ParsedGif gif = Encode({NoiseFrame(7, 3, 1)}, 7, 3, bitDepth);
        ASSERT_EQ(gif.frames.size(), 1u);
        const ParsedFrame& f = gif.frames[0];
        EXPECT_EQ(f.delay, 5u);
        // Disposal 1 leaves the frame in place, which later frames rely on when their transparent
        // pixels let it show through.
        EXPECT_EQ(f.disposal, 1);
        EXPECT_EQ(f.transparentIndex, 0);
        EXPECT_EQ(f.paletteEntries, 1 << bitDepth);
        // GIF allows no minimum code size below 2, so a 1-bit palette has 2 entries but still
        // codes with 2 bits.
        EXPECT_EQ(f.minCodeSize, std::max(2, bitDepth));
        EXPECT_EQ(f.palette[0] | f.palette[1] | f.palette[2], 0) << "entry 0 is black";
        // Index 0 is kept for transparency, and under a first frame there is nothing to show
        // through.
        EXPECT_GE(*std::min_element(f.indices.begin(), f.indices.end()), 1)
            << "a first frame has no transparent pixel";
    }
}

TEST_F(GifEncoderTest, FrameEqualToTheOneShownIsAllTransparent)
{
    const RgbaFrame first = LitSphereOrbit(33, 21, 1)[0];
    const std::string path = PathOf("same.gif");
    GifWriter writer;
    ASSERT_TRUE(GifBegin(&writer, path.c_str(), 33, 21, 30));
    ASSERT_TRUE(GifWriteFrame(&writer, first.data(), 33, 21, 5));
    // What the writer holds is the frame after its colours were reduced to the palette, so only
    // this, and not the original input, is sure to match in every pixel. It is copied so that the
    // writer isn't handed its own buffer as input.
    const RgbaFrame shown = writer.previousFrame;
    ASSERT_TRUE(GifWriteFrame(&writer, shown.data(), 33, 21, 5));
    ASSERT_TRUE(GifEnd(&writer));
    ExpectEveryDecoderReads(path);
    const ParsedGif gif = ParseGif(ReadFileBytes(path));
    const ParsedFrame& second = gif.frames[1];
    EXPECT_TRUE(std::all_of(second.indices.begin(), second.indices.end(),
                            [](std::uint8_t i) { return i == 0; }));
    // With no changed pixel there are no colours to choose, so the palette stays all zero.
    EXPECT_TRUE(std::all_of(second.palette.begin(), second.palette.end(),
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(ShownFrames(gif)[1], ShownFrames(gif)[0]);
}

// Transparent exactly where the new frame equals the one shown before it: a pixel that
// kept its colour but was shown approximated is coded again.
TEST_F(GifEncoderTest, UnchangedPixelsAreTransparent)
{
    std::vector<RgbaFrame> frames = LitSphereOrbit(40, 30, 6);
    // Repeats the last input. Its pixels equal the previous input everywhere, yet those shown
    // approximated must still be coded again.
    frames.push_back(frames.back());
    const ParsedGif gif = Encode(frames, 40, 30);
    ASSERT_EQ(gif.frames.size(), frames.size());
    const auto shown = ShownFrames(gif);
    for (std::size_t f = 1; f < frames.size(); ++f)
    {
        int transparent = 0;
        for (std::size_t p = 0; p < 40 * 30; ++p)
        {
            // Compares the input with what was shown one frame earlier, not with the earlier
            // input. The range covers three bytes, which leaves alpha out.
            const bool same =
                std::equal(&frames[f][p * 4], &frames[f][p * 4 + 3], &shown[f - 1][p * 4]);
            EXPECT_EQ(gif.frames[f].indices[p] == 0, same) << "frame " << f << " pixel " << p;
            transparent += same;
        }
        EXPECT_GT(transparent, 0) << "the background stays";
    }
}

TEST_F(GifEncoderTest, SingleColourFirstFrameIndexesTheLastEntry)
{
    for (unsigned side : {16u, 100u})
    {
        RgbaFrame frame(side * side * 4);
        // The fourth byte is alpha; the palette checked below holds only the first three.
        for (std::size_t i = 0; i < frame.size(); i += 4)
            std::copy_n("\x5A\x8C\xC8\x11", 4, &frame[i]);
        const ParsedGif gif = Encode({frame}, side, side);
        const ParsedFrame& f = gif.frames.at(0);
        for (int e = 1; e < 256; ++e)
            EXPECT_EQ(
                (std::vector<int>{f.palette[e * 3], f.palette[e * 3 + 1], f.palette[e * 3 + 2]}),
                (std::vector<int>{0x5A, 0x8C, 0xC8}))
                << "entry " << e;
        // All entries from 1 to 255 hold the same colour, so any of them would look right; this
        // pins the choice to the last.
        EXPECT_TRUE(std::all_of(f.indices.begin(), f.indices.end(),
                                [](std::uint8_t i) { return i == 255; }));
    }
}

TEST_F(GifEncoderTest, CodeWidthGrowsToTwelveBitsThenClears)
{
    // 16384 noise pixels seldom repeat a sequence, so they need enough codes to fill the table of
    // 4096.
    const ParsedGif gif = Encode({NoiseFrame(128, 128, 11)}, 128, 128);
    const ParsedFrame& f = gif.frames.at(0);
    // Codes 258 to 4095 are assigned, one after each data code; the width grows right
    // after codes 512, 1024 and 2048 are.
    const std::vector<std::uint32_t> widths = FirstSegmentWidths(f);
    ASSERT_EQ(widths.size(), 4095u - 257u);
    // The nth data code brings the table up to code 257 + n. Code 512 is thus assigned after 255
    // codes, 1024 after 767, 2048 after 1791 and 4095 after 3838; the differences are the four
    // counts here.
    EXPECT_EQ(std::count(widths.begin(), widths.end(), 9u), 255);
    EXPECT_EQ(std::count(widths.begin(), widths.end(), 10u), 512);
    EXPECT_EQ(std::count(widths.begin(), widths.end(), 11u), 1024);
    EXPECT_EQ(std::count(widths.begin(), widths.end(), 12u), 2047);
    EXPECT_TRUE(std::is_sorted(widths.begin(), widths.end()));
    // Position 0 is the opening clear and the data codes follow it, so the second clear is at size
    // + 1. It is still written in 12 bits, and only the code after it returns to 9.
    const ParsedCode clear = f.codes.at(widths.size() + 1);
    EXPECT_EQ(clear.code, 256u);
    EXPECT_EQ(clear.width, 12u);
    EXPECT_EQ(f.codes.at(widths.size() + 2).width, 9u);
}

// The strict parser widens its codes as a decoder does; data that ends right where the
// width grows must still end with a clear and an end code it can read.
TEST_F(GifEncoderTest, DataEndingAtEveryWidthBoundaryDecodes)
{
    for (int length : {1, 2, 253, 254, 255, 256})
    {
        std::vector<std::uint8_t> indices;
        // Counts 1 to 255 and then starts at 1 again, so no pair of neighbours repeats and each
        // index gets a code of its own. The lengths around 255 therefore end just before, at and
        // after the step from 9 to 10 bits.
        for (int i = 0; i < length; ++i)
            indices.push_back(static_cast<std::uint8_t>(i % 255 + 1));
        const ParsedGif gif = ParseGif(IndexedGif(indices));
        ASSERT_EQ(gif.error, "") << length;
        EXPECT_EQ(gif.frames.at(0).indices, indices);
    }
}

// Data of every length from one byte up, in sub-blocks of 255 bytes but the last,
// which holds the rest; each ending somewhere else in the code widths.
TEST_F(GifEncoderTest, DataSubBlocksAreFullButTheLast)
{
    // The fixed seed gives the same data on every run, so a failing length can be repeated.
    std::mt19937 random(5);
    for (int length = 1; length <= 1500; ++length)
    {
        std::vector<std::uint8_t> indices;
        // Four equally likely values carry 2 bits each, so 1500 of them need about 375 bytes and
        // the longer data spans more than one sub-block.
        for (int i = 0; i < length; ++i)
            indices.push_back(static_cast<std::uint8_t>(1 + random() % 4));
        const ParsedGif gif = ParseGif(IndexedGif(indices));
        ASSERT_EQ(gif.error, "") << length;
        const ParsedFrame& f = gif.frames.at(0);
        ASSERT_EQ(f.indices, indices);
        ASSERT_FALSE(f.subBlockLengths.empty());
        // Written as b + 1 < size to avoid an unsigned subtraction.
        for (std::size_t b = 0; b + 1 < f.subBlockLengths.size(); ++b)
            ASSERT_EQ(f.subBlockLengths[b], 255u) << length;
        // A length of 0 would be the terminator, so the last block must hold at least one byte.
        ASSERT_GE(f.subBlockLengths.back(), 1u);
        ASSERT_LE(f.subBlockLengths.back(), 255u);
    }
}

// The tree search skips far children; it must still find an entry as close as any.
TEST(GifPaletteTest, TreeSearchFindsTheNearestEntry)
{
    std::mt19937 random(3);
    for (int bitDepth : {2, 5, 8})
        for (unsigned seed : {1u, 2u, 3u})
        {
            const RgbaFrame image = NoiseFrame(30, 20, seed);
            GifPalette palette;
            std::vector<std::uint8_t> scratch;
            GifMakePalette(nullptr, image.data(), 30, 20, bitDepth, &palette, scratch);
            for (int probe = 0; probe < 500; ++probe)
            {
                const int r = random() % 256, g = random() % 256, b = random() % 256;
                // Brute force over all entries but 0, which stands for transparent. The distance
                // is the sum of the three channel differences, at most 765, so the starting value
                // is larger than any.
                int nearest = 1000000;
                for (int e = 1; e < (1 << bitDepth); ++e)
                    nearest = std::min(nearest, std::abs(r - palette.red[e]) +
                                                    std::abs(g - palette.green[e]) +
                                                    std::abs(b - palette.blue[e]));
                // The search updates these two only when it finds something closer, so they start
                // out worse than any entry.
                int bestIndex = 1, bestDiff = 1000000;
                GifGetClosestPaletteColor(&palette, r, g, b, bestIndex, bestDiff);
                // Compares distances and not indices, since several entries may be equally close.
                ASSERT_EQ(bestDiff, nearest) << bitDepth << " " << r << " " << g << " " << b;
                ASSERT_GE(bestIndex, 1);
            }
        }
}

TEST(GifPaletteTest, MedianPartitionPutsTheKthValueInPlace)
{
    std::mt19937 random(8);
    // One value makes all pixels equal, two or three make many duplicates, and 256 makes them
    // mostly distinct; partitioning tends to go wrong on ties.
    for (int values : {1, 2, 3, 256})
        for (std::size_t count : {1u, 2u, 5u, 64u, 1001u})
        {
            std::vector<std::uint8_t> pixels(count * 4);
            for (std::uint8_t& b : pixels)
                b = static_cast<std::uint8_t>(random() % values);
            std::vector<std::uint8_t> sorted;
            for (std::size_t i = 0; i < count; ++i)
                sorted.push_back(pixels[i * 4 + 2]);
            std::sort(sorted.begin(), sorted.end());
            // A third and not a half, so the position asked for isn't the true middle: 1001 pixels
            // give 333, and a count of 1 or 2 gives 0.
            const std::size_t k = count / 3;
            GifPartitionByMedian(pixels.data(), 0, count, 2, k);
            ASSERT_EQ(pixels[k * 4 + 2], sorted[k]) << values << " " << count;
            // Values equal to the kth may lie on either side of it, hence <= and >=.
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_TRUE(i < k ? pixels[i * 4 + 2] <= sorted[k]
                                  : pixels[i * 4 + 2] >= sorted[k]);
        }
}

TEST(GifPaletteTest, ChangedPixelsMoveToTheFrontInOrder)
{
    // Alpha is 0 in one buffer and 99 in the other, so comparing it would mark all four pixels as
    // changed. By colour only pixel 1 (6 to 7) and pixel 3 (1 to 2) differ.
    const std::vector<std::uint8_t> previous = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 1, 1, 1, 0};
    std::vector<std::uint8_t> frame = {1, 2, 3, 99, 4, 5, 7, 99, 7, 8, 9, 99, 2, 1, 1, 99};
    EXPECT_EQ(GifPickChangedPixels(previous.data(), frame.data(), 4), 2u);
    // The frame is rearranged in place: pixel 1 moves to the front and pixel 3 follows it. What
    // lies behind those two isn't checked.
    EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.begin() + 3),
              (std::vector<std::uint8_t>{4, 5, 7}));
    EXPECT_EQ(std::vector<std::uint8_t>(frame.begin() + 4, frame.begin() + 7),
              (std::vector<std::uint8_t>{2, 1, 1}));
}

TEST_F(GifEncoderTest, AnExistingFileIsReplacedOnlyByACompleteOne)
{
    const std::string path = PathOf("kept.gif");
    Put(path, "old");
    const RgbaFrame frame = NoiseFrame(8, 8, 1);
    GifWriter writer;
    ASSERT_TRUE(GifBegin(&writer, path.c_str(), 8, 8, 30));
    ASSERT_TRUE(GifWriteFrame(&writer, frame.data(), 8, 8, 5));
    // The target keeps its old content until GifEnd, so a reader never meets half a GIF there.
    EXPECT_EQ(Contents(path), "old") << "still being written";
    ASSERT_TRUE(GifEnd(&writer));
    ExpectEveryDecoderReads(path);
    // The exact list also proves that no temporary file stays beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.gif"});
}

// A refused frame abandons the file: the old one stays and every later call fails.
TEST_F(GifEncoderTest, FailuresLeaveTheTargetAsItWas)
{
    const RgbaFrame frame = NoiseFrame(8, 8, 1);
    // The first three cases begin well and fail at the frame; the last two already fail at
    // GifBegin. 65536 is one more than the 16-bit width field can hold.
    struct
    {
        const char* name;
        unsigned beginWidth;
        unsigned frameWidth;
        int bitDepth;
        bool begins;
    } cases[] = {{"size mismatch", 8, 4, 8, true},
                 {"bit depth 0", 8, 8, 0, true},
                 {"bit depth 9", 8, 8, 9, true},
                 {"zero width", 0, 0, 8, false},
                 {"too wide", 65536, 8, 8, false}};
    for (const auto& c : cases)
    {
        const std::string path = PathOf("kept.gif");
        Put(path, "old");
        GifWriter writer;
        EXPECT_EQ(GifBegin(&writer, path.c_str(), c.beginWidth, 2, 30), c.begins) << c.name;
        EXPECT_FALSE(GifWriteFrame(&writer, frame.data(), c.frameWidth, 2, 5, c.bitDepth));
        // This call matches the begun size and uses the default depth, so only the earlier failure
        // can make it fail. For 65536 the refusal must come before any pixel is read, as the frame
        // holds just 64.
        EXPECT_FALSE(GifWriteFrame(&writer, frame.data(), c.beginWidth, 2, 5)) << c.name;
        EXPECT_FALSE(GifEnd(&writer)) << c.name;
        EXPECT_EQ(Contents(path), "old") << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.gif"}) << c.name;
    }
}

TEST_F(GifEncoderTest, UnwritablePathsAreReported)
{
    const RgbaFrame frame = NoiseFrame(8, 8, 1);
    {
        GifWriter writer;
        // The parent folder doesn't exist, so nothing can be created. The calls after it must be
        // harmless on a writer that never began.
        EXPECT_FALSE(GifBegin(&writer, PathOf("no/such/folder.gif").c_str(), 8, 8, 30));
        EXPECT_FALSE(GifWriteFrame(&writer, frame.data(), 8, 8, 5));
        EXPECT_FALSE(GifEnd(&writer));
    }
    // A folder of that name: the data is written, the rename over it fails.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.gif"));
    GifWriter writer;
    ASSERT_TRUE(GifBegin(&writer, PathOf("taken.gif").c_str(), 8, 8, 30));
    ASSERT_TRUE(GifWriteFrame(&writer, frame.data(), 8, 8, 5));
    EXPECT_FALSE(GifEnd(&writer));
    // QDir::Files leaves folders out, so "taken.gif" itself isn't listed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "no temporary file left";
}

// A disk that fills up while frames are written, as a file size limit in a child.
TEST_F(GifEncoderTest, AFullDiskIsReported)
{
    const std::string path = PathOf("full.gif");
    Put(path, "old");
    // Returns before the child exits, so that nothing is left for the leak checker.
    const auto reported = [&]
    {
        // By default this signal ends the process. Ignored, it lets the write past the limit fail
        // with an error the writer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        GifWriter writer;
        bool ok = GifBegin(&writer, path.c_str(), 200, 200, 30);
        // A frame has 40000 noise pixels, far more than 4096 bytes can hold once coded. The loop
        // stops at the first failure, but buffering may delay it, so GifEnd must report it in any
        // case.
        for (unsigned seed = 0; ok && seed < 4; ++seed)
            ok = GifWriteFrame(&writer, NoiseFrame(200, 200, seed).data(), 200, 200, 5);
        return !GifEnd(&writer) && Contents(path) == "old";
    };
    // Runs in a child process, so the size limit and the ignored signal don't reach the other
    // tests. Exit code 0 means the failure was reported and the old file kept.
    EXPECT_EXIT(std::exit(reported() ? 0 : 1), testing::ExitedWithCode(0), "");
    // Checked in the parent: the child must have removed its unfinished file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"full.gif"});
}
