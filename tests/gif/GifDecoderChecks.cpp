/*
 * Holds what an outside decoder reports for a GIF against the strict parser's reading of the same
 * file. ExpectEveryDecoderReads parses the file once, stops if that fails, then runs the decoders
 * one by one and passes over those that are missing. ExpectReadAsParsed needs an empty error
 * before it compares layout and then pixels. An empty vector in DecodedGif means "not reported",
 * so its comparison is skipped.
 */
#include "GifDecoderChecks.h"

#include <gtest/gtest.h>

namespace
{
void ExpectLayout(const DecodedGif& decoded, const ParsedGif& parsed)
{
    std::vector<int> delays;
    std::vector<bool> transparency;
    for (const ParsedFrame& f : parsed.frames)
    {
        delays.push_back(static_cast<int>(f.delay));
        transparency.push_back(f.transparentIndex >= 0);
    }
    EXPECT_EQ(decoded.frameCount, static_cast<int>(parsed.frames.size()));
    EXPECT_EQ(decoded.width, static_cast<int>(parsed.width));
    EXPECT_EQ(decoded.height, static_cast<int>(parsed.height));
    EXPECT_EQ(decoded.loopCount, parsed.loops ? static_cast<int>(parsed.loopCount) : -1);
    if (!decoded.delays.empty())
    {
        EXPECT_EQ(decoded.delays, delays);
    }
    if (!decoded.hasTransparency.empty())
    {
        EXPECT_EQ(decoded.hasTransparency, transparency);
    }
}

void ExpectPixels(const DecodedGif& decoded, const ParsedGif& parsed)
{
    const auto shown = ShownFrames(parsed);
    // Stops at the shorter list; a wrong number of frames is reported by ExpectLayout.
    for (std::size_t i = 0; i < decoded.shown.size() && i < shown.size(); ++i)
        EXPECT_EQ(decoded.shown[i], shown[i]) << "frame " << i;
    for (std::size_t i = 0; i < decoded.alone.size() && i < parsed.frames.size(); ++i)
    {
        const ParsedFrame& frame = parsed.frames[i];
        // Fatal, because the loop below indexes alone[i] by the parsed pixel count.
        ASSERT_EQ(decoded.alone[i].size(), frame.indices.size() * 4) << "frame " << i;
        // Byte 3 of a pixel is its alpha. Without a transparent colour transparentIndex is
        // negative and equals no index, so every alpha must be nonzero.
        for (std::size_t p = 0; p < frame.indices.size(); ++p)
            ASSERT_EQ(decoded.alone[i][p * 4 + 3] == 0,
                      static_cast<int>(frame.indices[p]) == frame.transparentIndex)
                << "frame " << i << " pixel " << p;
    }
}
} // namespace

void ExpectReadAsParsed(const DecodedGif& decoded, const ParsedGif& parsed)
{
    ASSERT_EQ(decoded.error, "");
    ExpectLayout(decoded, parsed);
    ExpectPixels(decoded, parsed);
}

void ExpectEveryDecoderReads(const std::string& path)
{
    const ParsedGif parsed = ParseGif(ReadFileBytes(path));
    ASSERT_EQ(parsed.error, "") << path;
    for (GifDecoder decoder :
         {GifDecoder::Qt, GifDecoder::Gifsicle, GifDecoder::ImageMagick, GifDecoder::Pillow})
    {
        SCOPED_TRACE(DecoderName(decoder));
        const DecodedGif decoded = DecodeGif(decoder, path);
        if (!decoded.missing)
            ExpectReadAsParsed(decoded, parsed);
    }
}
