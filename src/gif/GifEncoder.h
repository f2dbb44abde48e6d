#pragma once

#include "ReplacingFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// Animated GIF89a writing from full-colour RGBA frames of one size. Each frame gets a
// palette of its own, made by median cut over the pixels that changed since the
// previous frame; unchanged pixels are written transparent so the previous frame
// shows through.

// A frame's palette and the k-d tree over its entries. Node 1 is the root, node k has
// children 2k and 2k + 1, and leaf 2^bitDepth + e stands for entry e. Entry 0 is the
// transparent entry and stays black.
struct GifPalette
{
    int bitDepth = 0;
    std::uint8_t red[256] = {};
    std::uint8_t green[256] = {};
    std::uint8_t blue[256] = {};
    std::uint8_t treeSplitChannel[256] = {};
    std::uint8_t treeSplitValue[256] = {};
};

// LZW output state: bits gathered into bytes, bytes into a data sub-block.
struct GifBitStatus
{
    std::uint8_t bitIndex = 0;
    std::uint8_t currentByte = 0;
    std::uint32_t chunkLength = 0;
    std::uint8_t chunk[256] = {};
};

// Child codes of one LZW code by the next palette index; 0 is no child.
struct GifCodeTreeNode
{
    std::uint16_t next[256];
};

// The LZW dictionary, 4096 codes. It lives as long as its writer, so frames do not
// allocate it; a reset clears only the children set since the last one.
struct GifCodeTree
{
    std::vector<GifCodeTreeNode> nodes;
    std::vector<std::uint32_t> assigned;
};

struct GifWriter
{
    GifWriter() = default;
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    ReplacingFile file;
    // The last frame as displayed: red, green, blue and the palette index per pixel.
    std::vector<std::uint8_t> previousFrame;
    bool firstFrame = false;
    unsigned width = 0;
    unsigned height = 0;
    // Kept across frames: the median cut's copy of a frame and the LZW dictionary.
    std::vector<std::uint8_t> paletteScratch;
    GifCodeTree codeTree;
};

constexpr unsigned GifMaxSide = 65535;

// Opens the file for writing (through a temporary file beside it) and writes the
// header; a delay other than 0 adds the extension that loops the animation forever.
// False when the file cannot be created or the size is 0 or above GifMaxSide.
bool GifBegin(GifWriter* writer, const char* path, unsigned width, unsigned height, unsigned delay,
              int bitDepth = 8, bool dither = false);
// Encodes one frame of width x height RGBA pixels (alpha ignored), rows top to bottom,
// shown for delay hundredths of a second. A size other than GifBegin's, a bit depth
// outside 1 to 8 or a failed write abandons the file: this and every later call
// return false and the target is left as it was. Frames are never dithered.
bool GifWriteFrame(GifWriter* writer, const std::uint8_t* image, unsigned width, unsigned height,
                   unsigned delay, int bitDepth = 8, bool dither = false);
// Writes the trailer and puts the complete file in place of the target. False when
// nothing is open or the file could not be written.
bool GifEnd(GifWriter* writer);

// Steps of a frame.
void GifMakePalette(const std::uint8_t* previous, const std::uint8_t* image, unsigned width,
                    unsigned height, int bitDepth, GifPalette* palette,
                    std::vector<std::uint8_t>& scratch);
void GifSplitPalette(std::uint8_t* pixels, std::size_t count, int first, int last, int split,
                     int distance, int node, GifPalette* palette);
void GifPartitionByMedian(std::uint8_t* pixels, std::size_t left, std::size_t right, int channel,
                          std::size_t k);
std::size_t GifPartition(std::uint8_t* pixels, std::size_t left, std::size_t right, int channel,
                         std::size_t pivotIndex);
void GifSwapPixels(std::uint8_t* pixels, std::size_t a, std::size_t b);
// Moves red, green and blue of every pixel that differs from previous to the front of
// frame, in order; returns their number.
std::size_t GifPickChangedPixels(const std::uint8_t* previous, std::uint8_t* frame,
                                 std::size_t pixelCount);
void GifGetClosestPaletteColor(const GifPalette* palette, int r, int g, int b, int& bestIndex,
                               int& bestDiff, int node = 1);
// previous may be out itself: each pixel is read before it is overwritten.
void GifThresholdImage(const std::uint8_t* previous, const std::uint8_t* image, std::uint8_t* out,
                       unsigned width, unsigned height, const GifPalette* palette);
void GifWritePalette(std::FILE* file, const GifPalette* palette);
// Graphic control extension, image descriptor, local palette and the LZW-coded indices
// (the fourth byte of every pixel of image).
void GifWriteLzwImage(std::FILE* file, GifCodeTree& codeTree, const std::uint8_t* image,
                      unsigned left, unsigned top, unsigned width, unsigned height, unsigned delay,
                      const GifPalette* palette);
void GifWriteCode(std::FILE* file, GifBitStatus& status, std::uint32_t code, std::uint32_t length);
void GifWriteBit(GifBitStatus& status, std::uint32_t bit);
void GifWriteChunk(std::FILE* file, GifBitStatus& status);
