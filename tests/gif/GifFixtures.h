#pragma once

#include <cstdint>
#include <string>
#include <vector>

using RgbaFrame = std::vector<std::uint8_t>;

// GIF files written by the encoder for the decoder tests, one per edge the encoder
// has: a light orbit, a single colour, a frame equal to the one shown before, one
// pixel, noise that fills the LZW dictionary, small bit depths, no looping, and LZW
// data that ends where the code width grows.
struct GifFixture
{
    std::string name;
    std::string path;
    unsigned width = 0, height = 0;
    int loopCount = 0; // -1: no looping extension
    std::vector<RgbaFrame> input;
    bool quantisedInput = false; // few enough colours that a decoder shows the input closely
};

std::vector<GifFixture> WriteGifFixtures(const std::string& folder);

RgbaFrame NoiseFrame(unsigned width, unsigned height, unsigned seed);
// A complete one-frame file whose LZW data codes the given palette indices of a
// width x 1 image.
std::vector<std::uint8_t> IndexedGif(const std::vector<std::uint8_t>& indices);
