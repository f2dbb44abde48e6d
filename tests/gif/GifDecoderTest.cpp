// Every GIF the encoder writes for its edge cases, read by Qt and by three independent
// decoders: all frames, sizes, looping and delays, and the pixels they show.
#include "GifDecoders.h"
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

void ExpectLayout(const DecodedGif& decoded, const GifFixture& f, const ParsedGif& parsed)
{
    const int frames = static_cast<int>(parsed.frames.size());
    EXPECT_EQ(decoded.frameCount, frames);
    EXPECT_EQ(decoded.width, static_cast<int>(f.width));
    EXPECT_EQ(decoded.height, static_cast<int>(f.height));
    EXPECT_EQ(decoded.loopCount, f.loopCount);
    if (!decoded.delays.empty())
    {
        EXPECT_EQ(decoded.delays, std::vector<int>(static_cast<std::size_t>(frames), 5));
    }
    if (!decoded.hasTransparency.empty())
    {
        EXPECT_EQ(decoded.hasTransparency,
                  std::vector<bool>(static_cast<std::size_t>(frames), true));
    }
}

// What the decoder shows is what the file codes; and with few colours, the input.
void ExpectPixels(const DecodedGif& decoded, const GifFixture& f, const ParsedGif& parsed)
{
    const auto shown = ShownFrames(parsed);
    for (std::size_t i = 0; i < decoded.shown.size() && i < shown.size(); ++i)
    {
        EXPECT_EQ(decoded.shown[i], shown[i]) << "frame " << i;
        if (f.quantisedInput)
        {
            EXPECT_LE(LargestDifference(decoded.shown[i], f.input[i]), QuantisationTolerance)
                << "frame " << i;
        }
    }
    for (std::size_t i = 0; i < decoded.alone.size() && i < parsed.frames.size(); ++i)
    {
        const ParsedFrame& frame = parsed.frames[i];
        ASSERT_EQ(decoded.alone[i].size(), frame.indices.size() * 4) << "frame " << i;
        for (std::size_t p = 0; p < frame.indices.size(); ++p)
            ASSERT_EQ(decoded.alone[i][p * 4 + 3] == 0, frame.indices[p] == 0)
                << "frame " << i << " pixel " << p;
    }
}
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
        const DecodedGif decoded = DecodeGif(GetParam(), f.path);
        ASSERT_EQ(decoded.error, "");
        ExpectLayout(decoded, f, parsed);
        ExpectPixels(decoded, f, parsed);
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
