// Every GIF the encoder writes for its edge cases, read by Qt and by three independent
// decoders: all frames, sizes, looping and delays, and the pixels they show.
#include "GifDecoderChecks.h"
#include "GifFixtures.h"
#include "ParsedGif.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// Largest difference of one channel: what median cut over a smooth image may cost.
constexpr int QuantisationTolerance = 12;

int LargestDifference(const RgbaFrame& a, const RgbaFrame& b)
{
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3)
            largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

class GifDecoderTest : public testing::TestWithParam<GifDecoder>
{
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<QTemporaryDir>();
        fixtures = WriteGifFixtures(folder->path().toStdString());
    }
    static void TearDownTestSuite()
    {
        fixtures.clear();
        folder.reset();
    }

    static std::unique_ptr<QTemporaryDir> folder;
    static std::vector<GifFixture> fixtures;
};

std::unique_ptr<QTemporaryDir> GifDecoderTest::folder;
std::vector<GifFixture> GifDecoderTest::fixtures;

} // namespace

TEST_P(GifDecoderTest, DecodesEveryFixture)
{
    if (DecodeGif(GetParam(), fixtures[0].path).missing)
        GTEST_SKIP() << DecoderName(GetParam()) << " is not installed";
    for (const GifFixture& f : fixtures)
    {
        SCOPED_TRACE(f.name);
        const ParsedGif parsed = ParseGif(ReadFileBytes(f.path));
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.width, f.width);
        EXPECT_EQ(parsed.height, f.height);
        EXPECT_EQ(parsed.loops ? static_cast<int>(parsed.loopCount) : -1, f.loopCount);
        const DecodedGif decoded = DecodeGif(GetParam(), f.path);
        ExpectReadAsParsed(decoded, parsed);
        // With few colours, or smooth ones, what is shown is the input up to the palette.
        for (std::size_t i = 0; f.quantisedInput && i < decoded.shown.size(); ++i)
            EXPECT_LE(LargestDifference(decoded.shown[i], f.input[i]), QuantisationTolerance)
                << "frame " << i;
    }
}

// The orbit as the preview records it: 30 frames, looping, 5/100 s each; the first
// frame is the input up to the palette, and later frames leave the background alone.
TEST_P(GifDecoderTest, OrbitRecording)
{
    const GifFixture& orbit = fixtures[0];
    const DecodedGif decoded = DecodeGif(GetParam(), orbit.path);
    if (decoded.missing)
        GTEST_SKIP() << DecoderName(GetParam()) << " is not installed";
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.frameCount, 30);
    EXPECT_EQ(decoded.loopCount, 0);
    if (!decoded.delays.empty())
    {
        EXPECT_EQ(decoded.delays, std::vector<int>(30, 5));
    }
    if (!decoded.shown.empty())
    {
        ASSERT_EQ(decoded.shown.size(), 30u);
        EXPECT_LE(LargestDifference(decoded.shown[0], orbit.input[0]), QuantisationTolerance);
    }
    for (std::size_t i = 1; i < decoded.alone.size(); ++i)
        EXPECT_EQ(decoded.alone[i][3], 0) << "corner of frame " << i << " is transparent";
}

INSTANTIATE_TEST_SUITE_P(Decoders, GifDecoderTest,
                         testing::Values(GifDecoder::Qt, GifDecoder::Gifsicle,
                                         GifDecoder::ImageMagick, GifDecoder::Pillow),
                         [](const testing::TestParamInfo<GifDecoder>& info)
                         { return std::string(DecoderName(info.param)); });
