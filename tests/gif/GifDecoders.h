#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A GIF file as one decoder reads it. Fields a decoder does not report stay empty.
struct DecodedGif
{
    bool missing = false; // the decoder is not installed
    std::string error;    // the decoder refused the file or complained
    int frameCount = 0;
    int width = 0, height = 0;
    int loopCount = -1;      // -1: no looping; 0: forever
    std::vector<int> delays; // hundredths of a second, per frame
    // Per frame, 8-bit RGBA as shown (earlier frames through transparent pixels).
    std::vector<std::vector<std::uint8_t>> shown;
    // Per frame, 8-bit RGBA of the frame alone: alpha 0 where it is transparent.
    std::vector<std::vector<std::uint8_t>> alone;
    // Per frame, whether the frame has a transparent colour.
    std::vector<bool> hasTransparency;
};

enum class GifDecoder
{
    Qt,
    Gifsicle,
    ImageMagick,
    Pillow
};

const char* DecoderName(GifDecoder decoder);
DecodedGif DecodeGif(GifDecoder decoder, const std::string& path);
