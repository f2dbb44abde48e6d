/*
 * Builds a set of small GIF files in a folder and returns each one's path next to the raw frames
 * that went into it, so that a decoder's output can be compared with its source. Most go through
 * GifBegin, GifWriteFrame and GifEnd, one goes through GifSaver, and one is put together by hand
 * around a single LZW image. An encoder call that reports failure aborts the process instead of
 * handing back a broken file. The noise comes from fixed seeds, so its input is the same on each
 * run.
 */
#include "GifFixtures.h"

#include "GifEncoder.h"
#include "GifSaver.h"
#include "LitSphereOrbit.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

namespace
{
GifFixture Written(const std::string& folder, const std::string& name, unsigned width,
                   unsigned height, std::vector<RgbaFrame> input, unsigned beginDelay = 30,
                   int bitDepth = 8)
{
    // A begin delay of 0 is recorded as loopCount -1, as for no-loop; the default 30 is recorded
    // as 0, which in a GIF means repeat forever. input is moved here, so the code below must read
    // f.input.
    GifFixture f{name,   folder + "/" + name + ".gif", width,
                 height, beginDelay ? 0 : -1,          std::move(input)};
    GifWriter writer;
    bool ok = GifBegin(&writer, f.path.c_str(), width, height, beginDelay, bitDepth);
    for (const RgbaFrame& frame : f.input)
        ok = ok && GifWriteFrame(&writer, frame.data(), width, height, 5, bitDepth);
    // GifEnd stands left of && so that it still runs after a failed frame.
    ok = GifEnd(&writer) && ok;
    if (!ok)
        std::abort();
    return f;
}

// The frame count given to the saver has to match the 30 frames of the orbit. AddFrame's result
// needs no check here, because a refused frame leaves the recording short and SaveGif then returns
// false.
GifFixture Orbit(const std::string& folder)
{
    GifFixture f{"orbit", folder + "/orbit.gif", 64, 48, 0, LitSphereOrbit(64, 48, 30), true};
    GifSaver saver(30, f.path, 64, 48);
    for (const RgbaFrame& frame : f.input)
        saver.AddFrame(frame.data(), 64 * 4);
    if (!saver.SaveGif())
        std::abort();
    return f;
}

RgbaFrame Plain(unsigned width, unsigned height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // Filling with 255 makes the pixels opaque; the loop sets only the three colour bytes.
    RgbaFrame frame(static_cast<std::size_t>(width) * height * 4, 255);
    for (std::size_t i = 0; i < frame.size(); i += 4)
    {
        frame[i] = r;
        frame[i + 1] = g;
        frame[i + 2] = b;
    }
    return frame;
}

// The frame the encoder shows for input, so that a second frame equal to it has no
// changed pixel.
RgbaFrame ShownAfter(const std::string& folder, const RgbaFrame& input, unsigned width,
                     unsigned height)
{
    GifWriter writer;
    if (!GifBegin(&writer, (folder + "/scratch.gif").c_str(), width, height, 0) ||
        !GifWriteFrame(&writer, input.data(), width, height, 5))
        std::abort();
    return writer.previousFrame;
}

GifFixture Unchanged(const std::string& folder)
{
    const RgbaFrame first = LitSphereOrbit(40, 40, 1)[0];
    // first is encoded twice, once to scratch.gif and once here, so the second frame counts as
    // unchanged only while both runs show the same pixels for it.
    return Written(folder, "unchanged", 40, 40, {first, ShownAfter(folder, first, 40, 40)});
}

GifFixture BoundaryLzw(const std::string& folder)
{
    // Values 1 to 255 occur once each, so no string repeats and each pixel gets its own code. The
    // decoder adds an entry for each code but the first: 258 + 254 = 512, so the width grows from
    // 9 to 10 bits just before the end code.
    std::vector<std::uint8_t> indices;
    for (int i = 0; i < 255; ++i)
        indices.push_back(static_cast<std::uint8_t>(i + 1));
    GifFixture f{"lzw-boundary", folder + "/lzw-boundary.gif", 255, 1, -1, {}};
    const std::vector<std::uint8_t> bytes = IndexedGif(indices);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // fixture is returned.
    std::ofstream(f.path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return f;
}
} // namespace

RgbaFrame NoiseFrame(unsigned width, unsigned height, unsigned seed)
{
    std::mt19937 random(seed);
    RgbaFrame frame(static_cast<std::size_t>(width) * height * 4);
    for (std::uint8_t& b : frame)
        b = static_cast<std::uint8_t>(random());
    return frame;
}

std::vector<std::uint8_t> IndexedGif(const std::vector<std::uint8_t>& indices)
{
    GifPalette palette;
    palette.bitDepth = 8;
    for (int e = 1; e < 256; ++e)
    {
        // Red alone keeps the entries distinct; blue wraps at 256, so entry 37 gets 259 - 256 = 3.
        palette.red[e] = static_cast<std::uint8_t>(e);
        palette.green[e] = static_cast<std::uint8_t>(255 - e);
        palette.blue[e] = static_cast<std::uint8_t>(e * 7);
    }
    // The palette index travels in the fourth byte of each pixel; the colour bytes stay zero.
    std::vector<std::uint8_t> image;
    for (std::uint8_t index : indices)
        image.insert(image.end(), {0, 0, 0, index});
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&buffer, &size);
    const unsigned width = static_cast<unsigned>(indices.size());
    // Width is stored low byte first, so 255 becomes FF 00, and it must fit in 16 bits. 0xF0
    // announces a global palette of two entries, whose six zero bytes end the header.
    const unsigned char header[] = {'G',
                                    'I',
                                    'F',
                                    '8',
                                    '9',
                                    'a',
                                    static_cast<unsigned char>(width),
                                    static_cast<unsigned char>(width >> 8),
                                    1,
                                    0,
                                    0xF0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0};
    std::fwrite(header, 1, sizeof header, file);
    GifCodeTree tree;
    GifWriteLzwImage(file, tree, image.data(), 0, 0, width, 1, 5, &palette);
    std::fputc(0x3B, file);
    // The memory stream guarantees buffer and size only after a flush or close, so the copy has to
    // follow fclose. The buffer then belongs to the caller, hence the free.
    std::fclose(file);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

std::vector<GifFixture> WriteGifFixtures(const std::string& folder)
{
    std::vector<GifFixture> fixtures;
    fixtures.push_back(Orbit(folder));
    fixtures.push_back(Written(folder, "single-colour", 16, 16, {Plain(16, 16, 90, 140, 200)}));
    fixtures.back().quantisedInput = true;
    fixtures.push_back(Unchanged(folder));
    fixtures.push_back(
        Written(folder, "one-pixel", 1, 1,
                {Plain(1, 1, 255, 0, 0), Plain(1, 1, 0, 255, 0), Plain(1, 1, 0, 255, 0)}));
    // 131 x 67 is 8777 pixels, well beyond the 4096 codes an LZW table can hold.
    fixtures.push_back(
        Written(folder, "noise", 131, 67, {NoiseFrame(131, 67, 1), NoiseFrame(131, 67, 2)}));
    fixtures.push_back(
        Written(folder, "depth-1", 20, 10, {NoiseFrame(20, 10, 3), NoiseFrame(20, 10, 4)}, 30, 1));
    fixtures.push_back(
        Written(folder, "depth-4", 20, 10, {NoiseFrame(20, 10, 5), NoiseFrame(20, 10, 6)}, 30, 4));
    fixtures.push_back(
        Written(folder, "no-loop", 12, 9, {NoiseFrame(12, 9, 7), NoiseFrame(12, 9, 8)}, 0));
    fixtures.push_back(BoundaryLzw(folder));
    return fixtures;
}
