/*
 * Turns RGBA frames of one size into an animated GIF, writing through a file that replaces its
 * target only at the end. GifBegin allocates the buffers and writes the header, GifWriteFrame runs
 * once per frame, and GifEnd closes the stream of blocks; after a failure the file is closed and
 * the later steps return false. Within a frame the order is fixed: the palette is built from the
 * pixels that differ from previousFrame, then previousFrame is overwritten with the displayed
 * colours and palette indices, then those indices are LZW-coded. Write errors gather in the
 * stream's error flag and are tested once per frame and again at commit.
 */
#include "GifEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// LZW codes in a GIF are at most 12 bits wide, so the dictionary has 4096 nodes and 4095 is the
// last code.
constexpr int CodeTreeSize = 4096;
constexpr std::uint32_t MaxCode = 4095;

void PutByte(std::FILE* file, unsigned value)
{
    std::fputc(static_cast<int>(value & 0xFF), file);
}

// Low byte first, as GIF stores its numbers: 300 goes out as 2C 01. Only the low 16 bits are kept,
// which is why GifBegin limits both sides to GifMaxSide.
void PutWord(std::FILE* file, unsigned value)
{
    PutByte(file, value);
    PutByte(file, value >> 8);
}

void PutString(std::FILE* file, const char* text)
{
    std::fputs(text, file);
}

// The delay serves only as a switch here: zero leaves out the loop extension. The time each frame
// is shown comes from its own control block.
void WriteHeader(std::FILE* file, unsigned width, unsigned height, unsigned delay)
{
    PutString(file, "GIF89a");
    PutWord(file, width);
    PutWord(file, height);
    // Global table of two entries, 8-bit colour resolution, both black: no frame reads
    // it, as every frame brings its own palette.
    PutByte(file, 0xF0);
    // Background index 0, then no pixel aspect ratio given.
    PutByte(file, 0);
    PutByte(file, 0);
    for (int i = 0; i < 6; ++i)
        PutByte(file, 0);
    if (delay == 0)
        return;
    PutByte(file, 0x21);
    PutByte(file, 0xFF);
    PutByte(file, 11);
    PutString(file, "NETSCAPE2.0");
    // A sub-block of three bytes: the id 1 and the 16-bit loop count. The zero byte after it ends
    // the extension.
    PutByte(file, 3);
    PutByte(file, 1);
    PutWord(file, 0); // loop forever
    PutByte(file, 0);
}

void WriteFrameHeaders(std::FILE* file, unsigned left, unsigned top, unsigned width,
                       unsigned height, unsigned delay, int bitDepth)
{
    PutByte(file, 0x21);
    PutByte(file, 0xF9);
    PutByte(file, 4);
    // Disposal method 1 sits from bit 2 up and the transparency flag is bit 0. Both are needed,
    // since unchanged pixels rely on the earlier frame still being there.
    PutByte(file, 0x05); // leave the frame in place; index 0 is transparent
    PutWord(file, delay);
    // The transparent index, then the end of the control block.
    PutByte(file, 0);
    PutByte(file, 0);

    PutByte(file, 0x2C);
    PutWord(file, left);
    PutWord(file, top);
    PutWord(file, width);
    PutWord(file, height);
    // The high bit announces a local palette and the low three bits give its size as bitDepth - 1:
    // depth 8 gives 0x87, meaning 256 entries. GifWritePalette must write exactly that many.
    PutByte(file, 0x80 + static_cast<unsigned>(bitDepth - 1));
}

// The first call allocates and zeroes the nodes; GifBegin makes it inside its try block, so later
// resets allocate nothing. Each later call zeroes just the slots listed in assigned, so a child
// set without being listed there would survive into the next dictionary.
void ClearCodeTree(GifCodeTree& tree)
{
    if (tree.nodes.size() != CodeTreeSize)
    {
        tree.nodes.assign(CodeTreeSize, GifCodeTreeNode{});
        tree.assigned.clear();
        tree.assigned.reserve(CodeTreeSize);
        return;
    }
    // The listed offsets run across all nodes as one flat array, code * 256 + index: code 258 with
    // index 3 is offset 66051.
    auto* slots = &tree.nodes[0].next[0];
    for (std::uint32_t at : tree.assigned)
        slots[at] = 0;
    tree.assigned.clear();
}

// Returns a reference so that the caller can test the slot and then fill it without a second
// lookup.
std::uint16_t& ChildOf(GifCodeTree& tree, std::uint32_t code, std::uint8_t index)
{
    return tree.nodes[code].next[index];
}

std::uint8_t Channel(const std::uint8_t* pixels, std::size_t i, int channel)
{
    return pixels[i * 4 + static_cast<std::size_t>(channel)];
}

void CopyRgb(std::uint8_t* to, const std::uint8_t* from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

bool SameColour(const std::uint8_t* a, const std::uint8_t* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Adding half the count rounds to nearest: values 10 and 11 sum to 21, and (21 + 1) / 2 gives 11.
// The count must not be zero; GifSplitPalette returns before calling with no pixels.
void MeanColour(const std::uint8_t* pixels, std::size_t count, GifPalette* palette, int entry)
{
    std::uint64_t sum[3] = {0, 0, 0};
    for (std::size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            sum[c] += Channel(pixels, i, c);
    const std::uint64_t half = count / 2;
    palette->red[entry] = static_cast<std::uint8_t>((sum[0] + half) / count);
    palette->green[entry] = static_cast<std::uint8_t>((sum[1] + half) / count);
    palette->blue[entry] = static_cast<std::uint8_t>((sum[2] + half) / count);
}

// Red when its range is strictly the widest, else blue when wider than green, else green.
int WidestChannel(const std::uint8_t* pixels, std::size_t count)
{
    int low[3] = {255, 255, 255};
    int high[3] = {0, 0, 0};
    for (std::size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
        {
            low[c] = std::min<int>(low[c], Channel(pixels, i, c));
            high[c] = std::max<int>(high[c], Channel(pixels, i, c));
        }
    const int r = high[0] - low[0];
    const int g = high[1] - low[1];
    const int b = high[2] - low[2];
    // Ties matter here: ranges of 40, 40 and 10 for red, green and blue choose green, while 40, 10
    // and 40 choose blue.
    if (r > g && r > b)
        return 0;
    if (b > g)
        return 2;
    return 1;
}

// A direct-mapped cache from colour to palette entry. Each slot stores the whole colour, so two
// colours sharing a slot evict each other and cost another search but never return a wrong entry.
// The results hold for one palette only, so an instance must not outlive the frame it was made
// for.
class ColourCache
{
public:
    ColourCache() { std::fill(std::begin(colours), std::end(colours), Empty); }

    int EntryFor(const GifPalette* palette, int r, int g, int b)
    {
        const std::uint32_t colour = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
        // The product wraps at 32 bits and its top 12 bits pick one of 4096 slots; colour 1 lands
        // in slot 2531.
        const std::uint32_t slot = (colour * 2654435761u) >> (32 - SlotBits);
        if (colours[slot] == colour)
            return entries[slot];
        // The starting difference exceeds the largest possible one, 3 * 255 = 765, so the first
        // entry compared replaces it.
        int bestIndex = 1;
        int bestDiff = 1000000;
        GifGetClosestPaletteColor(palette, r, g, b, bestIndex, bestDiff);
        colours[slot] = colour;
        entries[slot] = static_cast<std::uint8_t>(bestIndex);
        return bestIndex;
    }

private:
    static constexpr int SlotBits = 12;
    static constexpr std::uint32_t Empty = 0xFFFFFFFF; // no colour has it
    std::uint32_t colours[1 << SlotBits];
    std::uint8_t entries[1 << SlotBits];
};

// Abandons the file: the target stays as it was and later calls do nothing.
bool Fail(GifWriter* writer)
{
    writer->file.Discard();
    // Gives the frame's memory back; the scratch buffer and the dictionary stay for the next
    // GifBegin. The constant false lets callers return this call directly.
    writer->previousFrame.clear();
    writer->previousFrame.shrink_to_fit();
    return false;
}
} // namespace

bool GifBegin(GifWriter* writer, const char* path, unsigned width, unsigned height, unsigned delay,
              int /*bitDepth*/, bool /*dither*/)
{
    // Drops a recording still in progress, so a writer can be started again at any point.
    Fail(writer);
    if (path == nullptr || width == 0 || height == 0 || width > GifMaxSide || height > GifMaxSide)
        return false;
    // The large buffers are allocated before the file is created, so running out of memory leaves
    // no temporary file. The size is computed in size_t because the largest frame needs about 17
    // GB.
    try
    {
        const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
        writer->previousFrame.assign(bytes, 0);
        writer->paletteScratch.resize(bytes);
        ClearCodeTree(writer->codeTree);
    }
    catch (const std::bad_alloc&)
    {
        return Fail(writer);
    }
    if (!writer->file.Open(path))
        return Fail(writer);
    writer->firstFrame = true;
    writer->width = width;
    writer->height = height;
    WriteHeader(writer->file.Stream(), width, height, delay);
    return true;
}

bool GifWriteFrame(GifWriter* writer, const std::uint8_t* image, unsigned width, unsigned height,
                   unsigned delay, int bitDepth, bool /*dither*/)
{
    if (!writer->file.IsOpen())
        return false;
    if (image == nullptr || width != writer->width || height != writer->height || bitDepth < 1 ||
        bitDepth > 8)
        return Fail(writer);
    // The buffer is all zeros before the first frame, so comparing with it would make black pixels
    // transparent with nothing beneath them. Null makes every pixel count as changed.
    const std::uint8_t* previous = writer->firstFrame ? nullptr : writer->previousFrame.data();
    writer->firstFrame = false;
    GifPalette palette;
    // Must run before GifThresholdImage, which overwrites the previous frame that this step
    // compares against.
    GifMakePalette(previous, image, width, height, bitDepth, &palette, writer->paletteScratch);
    GifThresholdImage(previous, image, writer->previousFrame.data(), width, height, &palette);
    std::FILE* file = writer->file.Stream();
    GifWriteLzwImage(file, writer->codeTree, writer->previousFrame.data(), 0, 0, width, height,
                     delay, &palette);
    // The error flag stays set once raised, so this also catches a failed header write.
    if (std::ferror(file))
        return Fail(writer);
    return true;
}

bool GifEnd(GifWriter* writer)
{
    if (!writer->file.IsOpen())
        return false;
    // The trailer byte that ends a GIF. Commit closes the stream whatever its result, so a second
    // GifEnd returns false.
    PutByte(writer->file.Stream(), 0x3B);
    const bool written = writer->file.Commit();
    writer->previousFrame.clear();
    writer->previousFrame.shrink_to_fit();
    return written;
}

void GifMakePalette(const std::uint8_t* previous, const std::uint8_t* image, unsigned width,
                    unsigned height, int bitDepth, GifPalette* palette,
                    std::vector<std::uint8_t>& scratch)
{
    palette->bitDepth = bitDepth;
    std::size_t count = static_cast<std::size_t>(width) * height;
    scratch.resize(count * 4);
    // The median cut reorders pixels, so it works on a copy and leaves the caller's image alone.
    std::memcpy(scratch.data(), image, count * 4);
    // An unchanged frame gives a count of 0. The split then returns at once and the palette keeps
    // its initial black entries, which no pixel will look up.
    if (previous != nullptr)
        count = GifPickChangedPixels(previous, scratch.data(), count);
    const int entries = 1 << bitDepth;
    // Entries start at 1 to keep 0 for transparency. At depth 8 the root covers entries 1 to 255
    // and splits at 128, with 64 as the offset to its children's splits.
    GifSplitPalette(scratch.data(), count, 1, entries, entries / 2, entries / 4, 1, palette);
    // The node above entries 0 and 1 always routes to 1: entry 0 is transparent.
    palette->treeSplitChannel[entries / 2] = 0;
    palette->treeSplitValue[entries / 2] = 0;
    palette->red[0] = palette->green[0] = palette->blue[0] = 0;
}

// Fills entries first up to but not including last from the given pixels, recording at each inner
// node the channel and value that divide them. The split, distance and node must follow the tree's
// numbering, or a leaf reached in the search would name another entry. At depth 2, 90 pixels give
// k = 90 * 1 / 3 = 30: entry 1 averages 30 pixels, and entries 2 and 3 halve the other 60.
void GifSplitPalette(std::uint8_t* pixels, std::size_t count, int first, int last, int split,
                     int distance, int node, GifPalette* palette)
{
    if (last <= first || count == 0)
        return;
    if (last == first + 1)
    {
        MeanColour(pixels, count, palette, first);
        return;
    }
    const int channel = WidestChannel(pixels, count);
    // The pixels are shared in proportion to the entries on each side.
    const std::size_t k = static_cast<std::size_t>(static_cast<std::uint64_t>(count) *
                                                   static_cast<std::uint64_t>(split - first) /
                                                   static_cast<std::uint64_t>(last - first));
    GifPartitionByMedian(pixels, 0, count, channel, k);
    palette->treeSplitChannel[node] = static_cast<std::uint8_t>(channel);
    // Valid because split is below last, which keeps k below count. After the partition, pixels
    // before k are at most this value and those after it at least this value.
    palette->treeSplitValue[node] = Channel(pixels, k, channel);
    GifSplitPalette(pixels, k, first, split, split - distance, distance / 2, 2 * node, palette);
    GifSplitPalette(pixels + k * 4, count - k, split, last, split + distance, distance / 2,
                    2 * node + 1, palette);
}

// Quickselect over the half-open range left to right: each round keeps just the side holding k,
// until a pivot lands on k or one pixel remains. The pixels end up divided at k, not sorted, and k
// must lie inside the initial range.
void GifPartitionByMedian(std::uint8_t* pixels, std::size_t left, std::size_t right, int channel,
                          std::size_t k)
{
    while (left + 1 < right)
    {
        const std::size_t p = GifPartition(pixels, left, right, channel, left + (right - left) / 2);
        if (p == k)
            return;
        if (p > k)
            right = p;
        else
            left = p + 1;
    }
}

std::size_t GifPartition(std::uint8_t* pixels, std::size_t left, std::size_t right, int channel,
                         std::size_t pivotIndex)
{
    const std::uint8_t pivot = Channel(pixels, pivotIndex, channel);
    // Parks the pivot at the end, out of the loop's way; the last swap brings it to its final
    // index, which is returned.
    GifSwapPixels(pixels, pivotIndex, right - 1);
    std::size_t store = left;
    // Values equal to the pivot go to either side in turn.
    bool alternate = false;
    for (std::size_t i = left; i + 1 < right; ++i)
    {
        const std::uint8_t value = Channel(pixels, i, channel);
        if (value < pivot || (value == pivot && alternate))
        {
            GifSwapPixels(pixels, i, store);
            ++store;
        }
        // Without the alternation a flat area would shrink by one pixel per round. Five equal
        // values put the pivot at offset 2, the middle, so the range halves instead.
        if (value == pivot)
            alternate = !alternate;
    }
    GifSwapPixels(pixels, store, right - 1);
    return store;
}

// Moves all four bytes as one word; memcpy makes this valid at any alignment. Both pixels are read
// before either is written, so a and b may be equal.
void GifSwapPixels(std::uint8_t* pixels, std::size_t a, std::size_t b)
{
    std::uint32_t first, second;
    std::memcpy(&first, pixels + a * 4, 4);
    std::memcpy(&second, pixels + b * 4, 4);
    std::memcpy(pixels + a * 4, &second, 4);
    std::memcpy(pixels + b * 4, &first, 4);
}

std::size_t GifPickChangedPixels(const std::uint8_t* previous, std::uint8_t* frame,
                                 std::size_t pixelCount)
{
    std::size_t changed = 0;
    for (std::size_t i = 0; i < pixelCount; ++i)
    {
        const std::uint8_t* pixel = frame + i * 4;
        if (SameColour(pixel, previous + i * 4))
            continue;
        // The write position never passes the read position, so no pixel is overwritten before it
        // has been compared.
        CopyRgb(frame + changed * 4, pixel);
        ++changed;
    }
    return changed;
}

// Finds the entry with the smallest sum of channel differences. The best so far is passed by
// reference through the recursion, so the caller must set it before the first call.
void GifGetClosestPaletteColor(const GifPalette* palette, int r, int g, int b, int& bestIndex,
                               int& bestDiff, int node)
{
    const int leaves = 1 << palette->bitDepth;
    const int rgb[3] = {r, g, b};
    // Descends to the nearer side first; the far side only while it could hold a
    // closer entry than the best so far.
    while (node < leaves)
    {
        const int value = rgb[palette->treeSplitChannel[node]];
        const int split = palette->treeSplitValue[node];
        if (split > value)
        {
            GifGetClosestPaletteColor(palette, r, g, b, bestIndex, bestDiff, 2 * node);
            // An entry averaged from pixels beyond the split differs by at least the distance to
            // it in this channel alone. With value 100, split 120 and a best of 15, the far side
            // starts at 20 and is skipped.
            if (bestDiff <= split - value)
                return;
            node = 2 * node + 1;
        }
        else
        {
            GifGetClosestPaletteColor(palette, r, g, b, bestIndex, bestDiff, 2 * node + 1);
            if (bestDiff <= value - split)
                return;
            node = 2 * node;
        }
    }
    const int entry = node - leaves;
    // The transparent entry must never stand for a colour, however near black the pixel is.
    if (entry == 0)
        return;
    const int diff = std::abs(r - palette->red[entry]) + std::abs(g - palette->green[entry]) +
                     std::abs(b - palette->blue[entry]);
    if (diff < bestDiff)
    {
        bestIndex = entry;
        bestDiff = diff;
    }
}

void GifThresholdImage(const std::uint8_t* previous, const std::uint8_t* image, std::uint8_t* out,
                       unsigned width, unsigned height, const GifPalette* palette)
{
    // Rendered frames repeat their colours; the entry found for a colour is kept in a
    // small table so most pixels need no tree search.
    ColourCache found;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint8_t* pixel = image + i * 4;
        std::uint8_t* shown = out + i * 4;
        if (previous != nullptr && SameColour(pixel, previous + i * 4))
        {
            // Unchanged: transparent, the earlier frame shows through.
            CopyRgb(shown, previous + i * 4);
            shown[3] = 0;
            continue;
        }
        const int bestIndex = found.EntryFor(palette, pixel[0], pixel[1], pixel[2]);
        // Stores the palette's colour rather than the source's, so the next frame is compared with
        // what is on display. A pixel that was only approximated therefore counts as changed again
        // even if its source repeats.
        shown[0] = palette->red[bestIndex];
        shown[1] = palette->green[bestIndex];
        shown[2] = palette->blue[bestIndex];
        shown[3] = static_cast<std::uint8_t>(bestIndex);
    }
}

// Writes three bytes for each of the 2^bitDepth entries, 768 at depth 8, with entry 0 always
// black.
void GifWritePalette(std::FILE* file, const GifPalette* palette)
{
    for (int i = 0; i < 3; ++i)
        PutByte(file, 0);
    for (int i = 1; i < (1 << palette->bitDepth); ++i)
    {
        PutByte(file, palette->red[i]);
        PutByte(file, palette->green[i]);
        PutByte(file, palette->blue[i]);
    }
}

// Grows the current string of indices while the dictionary knows it, then writes its code and adds
// the string plus the new index. At depth 8, indices 1, 1, 1 write code 1, define 258 as the pair,
// and finish with 258.
void GifWriteLzwImage(std::FILE* file, GifCodeTree& codeTree, const std::uint8_t* image,
                      unsigned left, unsigned top, unsigned width, unsigned height, unsigned delay,
                      const GifPalette* palette)
{
    WriteFrameHeaders(file, left, top, width, height, delay, palette->bitDepth);
    GifWritePalette(file, palette);

    // GIF has no 1-bit code size: two colours are coded with 2-bit indices.
    const std::uint32_t minCodeSize = static_cast<std::uint32_t>(std::max(2, palette->bitDepth));
    const std::uint32_t clearCode = 1u << minCodeSize;
    PutByte(file, minCodeSize);

    ClearCodeTree(codeTree);
    GifBitStatus status;
    std::uint32_t codeSize = minCodeSize + 1;
    // clearCode + 1 is the end code, so the first code added is clearCode + 2.
    std::uint32_t lastCode = clearCode + 1;
    std::int32_t current = -1;
    GifWriteCode(file, status, clearCode, codeSize);

    const std::size_t count = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint8_t index = image[i * 4 + 3];
        if (current < 0)
        {
            current = index;
            continue;
        }
        // Zero can mean no child because added codes start above the end code.
        std::uint16_t& child = ChildOf(codeTree, static_cast<std::uint32_t>(current), index);
        if (child != 0)
        {
            current = child;
            continue;
        }
        GifWriteCode(file, status, static_cast<std::uint32_t>(current), codeSize);
        ++lastCode;
        child = static_cast<std::uint16_t>(lastCode);
        codeTree.assigned.push_back(static_cast<std::uint32_t>(current) * 256 + index);
        // At 9 bits, adding code 512 makes the next code 10 bits wide.
        if (lastCode >= (1u << codeSize))
            ++codeSize;
        // The dictionary is full. The clear code still goes out at the current 12 bits, and only
        // then do both sides return to the starting width.
        if (lastCode == MaxCode)
        {
            GifWriteCode(file, status, clearCode, codeSize);
            ClearCodeTree(codeTree);
            codeSize = minCodeSize + 1;
            lastCode = clearCode + 1;
        }
        // The index that broke the match begins the next string, so it is not lost.
        current = index;
    }

    // Writes the string still pending; there is one because a frame has at least one pixel.
    GifWriteCode(file, status, static_cast<std::uint32_t>(current), codeSize);
    // A decoder adds a code for the one just read and widens its codes when that fills
    // the current width; the clear code must come at the width it then reads.
    if (lastCode + 1 >= (1u << codeSize) && codeSize < 12)
        ++codeSize;
    GifWriteCode(file, status, clearCode, codeSize);
    // The clear code has just reset the decoder to its starting width, so the end code uses that.
    GifWriteCode(file, status, clearCode + 1, minCodeSize + 1);

    // Padding adds at most one byte to a chunk of at most 254, which still fits one sub-block.
    while (status.bitIndex != 0)
        GifWriteBit(status, 0);
    // An empty chunk would write a zero length, which is the terminator that the final byte
    // supplies.
    if (status.chunkLength > 0)
        GifWriteChunk(file, status);
    PutByte(file, 0);
}

void GifWriteCode(std::FILE* file, GifBitStatus& status, std::uint32_t code, std::uint32_t length)
{
    // As many bits at a time as the current byte has room for, least significant first.
    while (length > 0)
    {
        // With 5 bits already used, a 9-bit code is split into 3 bits for this byte and 6 for the
        // next.
        const std::uint32_t take = std::min<std::uint32_t>(8u - status.bitIndex, length);
        status.currentByte |=
            static_cast<std::uint8_t>((code & ((1u << take) - 1)) << status.bitIndex);
        status.bitIndex = static_cast<std::uint8_t>(status.bitIndex + take);
        code >>= take;
        length -= take;
        if (status.bitIndex < 8)
            continue;
        status.chunk[status.chunkLength++] = status.currentByte;
        status.bitIndex = 0;
        status.currentByte = 0;
        // A sub-block's length is one byte, so 255 is the most it can hold.
        if (status.chunkLength == 255)
            GifWriteChunk(file, status);
    }
}

// Used for padding: it stores a completed byte but never writes the chunk out, which is left to
// the caller.
void GifWriteBit(GifBitStatus& status, std::uint32_t bit)
{
    status.currentByte |= static_cast<std::uint8_t>((bit & 1) << status.bitIndex);
    ++status.bitIndex;
    if (status.bitIndex < 8)
        return;
    status.chunk[status.chunkLength++] = status.currentByte;
    status.bitIndex = 0;
    status.currentByte = 0;
}

// Also clears the partial byte, so it must be called on a byte boundary or pending bits are lost.
void GifWriteChunk(std::FILE* file, GifBitStatus& status)
{
    PutByte(file, status.chunkLength);
    std::fwrite(status.chunk, 1, status.chunkLength, file);
    status.bitIndex = 0;
    status.currentByte = 0;
    status.chunkLength = 0;
}
