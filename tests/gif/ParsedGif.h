#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A strict reading of a GIF file as this encoder writes it, keeping what a decoder
// would hide: every LZW code with the width it was read at, the data sub-block
// lengths, and the bytes after the last frame.
struct ParsedCode
{
    std::uint32_t code;
    std::uint32_t width;
};

struct ParsedFrame
{
    unsigned delay = 0;
    int disposal = -1;
    int transparentIndex = -1;
    unsigned left = 0, top = 0, width = 0, height = 0;
    int paletteEntries = 0;
    std::vector<std::uint8_t> palette; // red, green, blue per entry
    int minCodeSize = 0;
    std::vector<std::size_t> subBlockLengths;
    std::vector<ParsedCode> codes;
    std::vector<std::uint8_t> indices;
};

struct ParsedGif
{
    std::string error; // empty when the file is well formed
    unsigned width = 0, height = 0;
    bool loops = false;
    unsigned loopCount = 0;
    std::vector<ParsedFrame> frames;
    std::size_t trailerOffset = 0;
    std::size_t fileSize = 0;
};

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
ParsedGif ParseGif(const std::vector<std::uint8_t>& bytes);
// Each frame as shown, as 8-bit RGBA with alpha 255: transparent pixels keep the
// frame before, the first frame starting from black.
std::vector<std::vector<std::uint8_t>> ShownFrames(const ParsedGif& gif);
