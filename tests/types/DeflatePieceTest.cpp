/*
 * Checks that byte ranges compressed on their own can be laid end to end as one raw deflate
 * stream, and that the final block of a stream can be located by bit position. Generators build
 * repeatable inputs, the join test cuts them up, hands each cut to Compress and appends the
 * result, and zlib then inflates the whole as an independent judge. The block search is fed short
 * streams written out by hand.
 */
#include "DeflatePiece.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
std::vector<std::uint8_t> Zeros(std::size_t n)
{
    return std::vector<std::uint8_t>(n, 0);
}

// Incompressible: libdeflate stores it.
std::vector<std::uint8_t> Noise(std::size_t n)
{
    std::vector<std::uint8_t> out(n);
    std::uint32_t state = 12345;
    for (auto& b : out)
    {
        // The top byte is used because the low bits of a generator with a power-of-two modulus
        // repeat after short periods.
        state = state * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    return out;
}

// Words repeating with variation: short and long matches, many code lengths.
std::vector<std::uint8_t> Words(std::size_t n)
{
    static const char* words[] = {"normal ", "depth ", "occlusion ", "a ", "profile\n", "light "};
    std::vector<std::uint8_t> out;
    std::uint32_t state = 7;
    while (out.size() < n)
    {
        state = state * 1103515245u + 12345u;
        const std::string word = words[(state >> 16) % 6];
        out.insert(out.end(), word.begin(), word.end());
        if ((state >> 8) % 11 == 0)
            out.push_back(static_cast<std::uint8_t>(state >> 3));
    }
    // The last word may overshoot n, so the excess is cut here.
    out.resize(n);
    return out;
}

// Small deltas, as filtered rows of a smooth map are.
std::vector<std::uint8_t> Deltas(std::size_t n)
{
    std::vector<std::uint8_t> out(n);
    // The non-zero value changes about every 585 bytes: at i = 600, 4200 / 4096 gives 1, while
    // each fourth byte stays 0.
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>((i % 4 == 3) ? 0 : ((i * 7) / 4096) % 5);
    return out;
}

std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& stream, std::size_t expected,
                                  bool& ended)
{
    z_stream z{};
    // Negative window bits select raw deflate, with no zlib header or checksum, over the full 32
    // KB window.
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    // One byte more than expected, so a stream that decodes to too much shows up as a longer
    // output.
    std::vector<std::uint8_t> out(expected + 1);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // One call has to do it all: the final block must be reached and no input may be left after
    // it.
    ended = inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_in == 0;
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

struct JoinCase
{
    const char* name;
    std::vector<std::uint8_t> (*make)(std::size_t);
    std::size_t size;
    std::vector<std::size_t> pieces; // lengths in turn, the last taking what is left
    int level;
};

class DeflatePieceJoinTest : public testing::TestWithParam<JoinCase>
{
};

// Stored, fixed and dynamic blocks; pieces of one byte, empty ones, and ones of several
// blocks; the fastest, the usual and the slowest levels.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DeflatePieceJoinTest,
    testing::Values(JoinCase{"Zeros", Zeros, 1 << 20, {300000, 1, 0, 5000}, 4},
                    JoinCase{"Noise", Noise, 400000, {70000, 3, 250000}, 4},
                    JoinCase{"WordsFastest", Words, 600000, {100000, 17, 400000}, 1},
                    JoinCase{"WordsUsual", Words, 600000, {262144}, 4},
                    JoinCase{"WordsSlowest", Words, 200000, {65536, 9}, 12},
                    JoinCase{"Deltas", Deltas, 1 << 20, {262144}, 6},
                    JoinCase{"TinyPieces", Words, 40, {1, 2, 3, 0, 5}, 4},
                    JoinCase{"OnePiece", Deltas, 100000, {100000}, 4}),
    [](const testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

TEST_P(DeflatePieceJoinTest, JoinedPiecesInflateToTheInput)
{
    const JoinCase& c = GetParam();
    const std::vector<std::uint8_t> input = c.make(c.size);
    std::vector<std::uint8_t> stream;
    std::size_t at = 0;
    // The lengths are used in rotation. For Zeros, three rounds of 305001 bytes are followed by a
    // piece that asks for 300000 and gets the remaining 133573.
    for (std::size_t k = 0; at < input.size() || k == 0; ++k)
    {
        const std::size_t wanted = c.pieces[k % c.pieces.size()];
        const std::size_t length = std::min(wanted, input.size() - at);
        const bool last = at + length == input.size() && (wanted > 0 || length == 0);
        const std::vector<std::uint8_t> piece =
            DeflatePiece::Compress(input.data() + at, length, c.level, last);
        // Holds for the zero-length pieces too: they still have to yield bytes that fit into the
        // stream.
        ASSERT_FALSE(piece.empty()) << "piece " << k;
        stream.insert(stream.end(), piece.begin(), piece.end());
        at += length;
        if (last)
            break;
    }
    bool ended = false;
    const std::vector<std::uint8_t> output = Inflate(stream, input.size(), ended);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(output == input);
}

TEST(DeflatePieceTest, FinalBlockOfAStreamOrNone)
{
    // A final stored block of "abc": header at bit 0, ending after its eight bytes.
    const std::vector<std::uint8_t> stored = {0x01, 0x03, 0x00, 0xfc, 0xff, 'a', 'b', 'c'};
    // The same after a non-final empty stored block, as a sync flush ends a piece.
    std::vector<std::uint8_t> twoBlocks = {0x00, 0x00, 0x00, 0xff, 0xff};
    twoBlocks.insert(twoBlocks.end(), stored.begin(), stored.end());
    // A final fixed block holding only its end-of-block code (seven zero bits).
    const std::vector<std::uint8_t> emptyFixed = {0x03, 0x00};
    const struct
    {
        const char* name;
        std::vector<std::uint8_t> stream;
        bool found;
        // Bit offsets from the start of the stream. The five bytes of an empty stored block put
        // the next header at 40, and its eight bytes end at 104. The empty fixed block is 3 header
        // bits plus 7, so it ends at 10.
        std::size_t header, end;
    } cases[] = {
        {"stored", stored, true, 0, 64},
        {"after an empty stored block", twoBlocks, true, 40, 104},
        {"empty fixed", emptyFixed, true, 0, 10},
        {"cut in the data", {stored.begin(), stored.end() - 1}, false, 0, 0},
        {"wrong complement", {0x01, 0x03, 0x00, 0xfc, 0xfe, 'a', 'b', 'c'}, false, 0, 0},
        {"block type 3", {0x07, 0x00}, false, 0, 0},
        {"never final", {0x00, 0x00, 0x00, 0xff, 0xff}, false, 0, 0},
        {"nothing", {}, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        // 99 is none of the expected positions, so an output left unset cannot pass for a found
        // one.
        std::size_t header = 99, end = 99;
        EXPECT_EQ(DeflatePiece::FindFinalBlock(c.stream.data(), c.stream.size(), header, end),
                  c.found)
            << c.name;
        if (c.found)
        {
            EXPECT_EQ(header, c.header) << c.name;
            EXPECT_EQ(end, c.end) << c.name;
        }
    }
}
} // namespace
