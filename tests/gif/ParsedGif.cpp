/*
 * Reads GIF bytes into a ParsedGif and rebuilds the pictures a viewer would see. ParseGif checks
 * the header, then ReadBlocks picks a reader by each block's first byte, and ReadImage joins the
 * data sub-blocks for DecodeLzw. The block readers share one ByteCursor that only moves forward,
 * so they must consume fields exactly in file order. A rule that is broken throws, and ParseGif
 * turns the exception into the error text, keeping the frames finished before it. ShownFrames
 * works afterwards on the parsed result alone.
 */
#include "ParsedGif.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace
{
// Reading past the end throws, so callers need no length checks of their own. The bytes are held
// by reference and must outlive the cursor.
class ByteCursor
{
public:
    explicit ByteCursor(const std::vector<std::uint8_t>& bytes) : bytes(bytes) {}
    std::uint8_t Byte()
    {
        if (at >= bytes.size())
            throw std::runtime_error("file ends early");
        return bytes[at++];
    }
    unsigned Word()
    {
        // The low byte comes first and needs its own statement, because C++ does not fix the order
        // in which the operands of | are evaluated. Bytes 2C 01 give 44 + 256 = 300.
        const unsigned low = Byte();
        return low | static_cast<unsigned>(Byte()) << 8;
    }
    std::string Text(std::size_t n)
    {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += static_cast<char>(Byte());
        return s;
    }
    void Expect(std::uint8_t value, const char* what)
    {
        if (Byte() != value)
            throw std::runtime_error(what);
    }
    std::size_t Offset() const { return at; }

private:
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
};

// Takes codes from the lowest bit of each byte upwards, across byte borders. The 9-bit clear code
// 256 is thus eight zero bits of one byte and the lowest bit of the next.
class BitReader
{
public:
    explicit BitReader(const std::vector<std::uint8_t>& data) : data(data) {}
    std::uint32_t Read(std::uint32_t width)
    {
        std::uint32_t code = 0;
        for (std::uint32_t i = 0; i < width; ++i, ++bit)
        {
            if (bit / 8 >= data.size())
                throw std::runtime_error("LZW data ends before the end code");
            code |= static_cast<std::uint32_t>(data[bit / 8] >> (bit % 8) & 1) << i;
        }
        return code;
    }
    // Only zero bits may follow the end code, and no whole byte.
    void ExpectPaddingOnly() const
    {
        // Rounds up to whole bytes: 18 bits read need exactly 3 bytes, so a fourth is an error.
        if ((bit + 7) / 8 != data.size())
            throw std::runtime_error("bytes after the end code");
        for (std::size_t b = bit; b < data.size() * 8; ++b)
            if (data[b / 8] >> (b % 8) & 1)
                throw std::runtime_error("padding bits not zero");
    }

private:
    const std::vector<std::uint8_t>& data;
    std::size_t bit = 0;
};

// LZW decoding as a decoder does it: a code is added for every code after the first
// following a clear, and the width grows when the next code to add reaches it.
void DecodeLzw(const std::vector<std::uint8_t>& data, ParsedFrame& frame)
{
    const std::uint32_t clearCode = 1u << frame.minCodeSize;
    const std::uint32_t endCode = clearCode + 1;
    std::vector<std::vector<std::uint8_t>> table;
    std::uint32_t width = frame.minCodeSize + 1;
    std::int64_t previous = -1;
    BitReader bits(data);
    auto reset = [&]
    {
        // The slots of the clear and end codes stay empty but must exist, so that the first added
        // entry gets the number clearCode + 2, which is 258 for a minimum code size of 8.
        table.assign(clearCode + 2, {});
        for (std::uint32_t i = 0; i < clearCode; ++i)
            table[i] = {static_cast<std::uint8_t>(i)};
        width = frame.minCodeSize + 1;
        previous = -1;
    };
    reset();
    for (bool first = true;; first = false)
    {
        const std::uint32_t code = bits.Read(width);
        frame.codes.push_back({code, width});
        if (first && code != clearCode)
            throw std::runtime_error("data does not start with a clear code");
        if (code == clearCode)
        {
            reset();
            continue;
        }
        if (code == endCode)
            break;
        // A code equal to the table size names the entry this very step will add, since the
        // decoder runs one entry behind the encoder. It needs a previous code to build on. Indices
        // 5 5 5 may arrive as 5, 258: 258 is then the previous string {5} plus its own first
        // index, {5, 5}.
        if (code > table.size() || (code == table.size() && previous < 0))
            throw std::runtime_error("code not yet defined");
        std::vector<std::uint8_t> entry;
        if (code < table.size())
            entry = table[code];
        else
        {
            entry = table[static_cast<std::size_t>(previous)];
            entry.push_back(entry[0]);
        }
        // The first code after a clear has no predecessor and adds nothing. At 4096 entries the
        // table stays as it is until a clear code.
        if (previous >= 0 && table.size() < 4096)
        {
            std::vector<std::uint8_t> added = table[static_cast<std::size_t>(previous)];
            added.push_back(entry[0]);
            table.push_back(added);
            // Once entry 511 is added the size is 512, so the next code is read with 10 bits
            // instead of 9. Growing one code earlier or later would misread everything after it.
            if (table.size() == (1u << width) && width < 12)
                ++width;
        }
        frame.indices.insert(frame.indices.end(), entry.begin(), entry.end());
        previous = code;
    }
    bits.ExpectPaddingOnly();
}

void ReadGraphicControl(ByteCursor& in, ParsedFrame& frame)
{
    in.Expect(4, "graphic control block size");
    const std::uint8_t flags = in.Byte();
    // Disposal sits in bits 2 to 4 and the transparency flag in bit 0: flags 5 mean disposal 1
    // with a transparent index.
    frame.disposal = flags >> 2 & 7;
    frame.delay = in.Word();
    // The index byte is present even when the flag is off, so it must be read to keep the cursor
    // in step.
    const std::uint8_t transparent = in.Byte();
    frame.transparentIndex = (flags & 1) ? transparent : -1;
    in.Expect(0, "graphic control terminator");
}

void ReadLoopExtension(ByteCursor& in, ParsedGif& gif)
{
    in.Expect(11, "application block size");
    if (in.Text(11) != "NETSCAPE2.0")
        throw std::runtime_error("unknown application extension");
    in.Expect(3, "loop block size");
    in.Expect(1, "loop block id");
    gif.loops = true;
    gif.loopCount = in.Word();
    in.Expect(0, "loop terminator");
}

// frame is passed by value and already carries the delay, disposal and transparent index of the
// graphic control block before the image.
void ReadImage(ByteCursor& in, ParsedGif& gif, ParsedFrame frame)
{
    frame.left = in.Word();
    frame.top = in.Word();
    frame.width = in.Word();
    frame.height = in.Word();
    const std::uint8_t flags = in.Byte();
    if (!(flags & 0x80) || (flags & 0x40))
        throw std::runtime_error("no local palette, or interlaced");
    // The three low bits give the palette size: 0 means 2 entries, 7 means 256.
    frame.paletteEntries = 2 << (flags & 7);
    for (int i = 0; i < frame.paletteEntries * 3; ++i)
        frame.palette.push_back(in.Byte());
    frame.minCodeSize = in.Byte();
    if (frame.minCodeSize < 2 || frame.minCodeSize > 8)
        throw std::runtime_error("bad minimum code size");
    std::vector<std::uint8_t> data;
    // Each sub-block starts with its length, 1 to 255, and a zero length ends the list. The blocks
    // are joined before decoding because a code may straddle two of them.
    for (std::size_t length; (length = in.Byte()) != 0;)
    {
        frame.subBlockLengths.push_back(length);
        for (std::size_t i = 0; i < length; ++i)
            data.push_back(in.Byte());
    }
    DecodeLzw(data, frame);
    // ShownFrames indexes by row and column and relies on this count.
    if (frame.indices.size() != static_cast<std::size_t>(frame.width) * frame.height)
        throw std::runtime_error("pixel count differs from the frame size");
    gif.frames.push_back(frame);
}

void ReadBlocks(ByteCursor& in, ParsedGif& gif)
{
    // Collects graphic control values until an image uses them. It is replaced after each image so
    // that a delay or transparent index does not leak into the next frame.
    ParsedFrame next;
    for (;;)
    {
        const std::uint8_t introducer = in.Byte();
        if (introducer == 0x3B)
            return;
        if (introducer == 0x2C)
        {
            ReadImage(in, gif, next);
            next = ParsedFrame();
            continue;
        }
        if (introducer != 0x21)
            throw std::runtime_error("unknown block");
        const std::uint8_t label = in.Byte();
        if (label == 0xF9)
            ReadGraphicControl(in, next);
        else if (label == 0xFF)
            ReadLoopExtension(in, gif);
        else
            throw std::runtime_error("unexpected extension");
    }
}
} // namespace

// A file that cannot be opened yields no bytes, which ParseGif reports as "file ends early".
std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

ParsedGif ParseGif(const std::vector<std::uint8_t>& bytes)
{
    ParsedGif gif;
    gif.fileSize = bytes.size();
    ByteCursor in(bytes);
    try
    {
        if (in.Text(6) != "GIF89a")
            throw std::runtime_error("not GIF89a");
        gif.width = in.Word();
        gif.height = in.Word();
        in.Expect(0xF0, "screen flags");
        in.Expect(0, "background index");
        in.Expect(0, "aspect ratio");
        for (int i = 0; i < 6; ++i)
            in.Expect(0, "global palette not black");
        ReadBlocks(in, gif);
        // The cursor already stands behind the trailer byte, hence the minus one.
        gif.trailerOffset = in.Offset() - 1;
        if (in.Offset() != bytes.size())
            throw std::runtime_error("bytes after the trailer");
    }
    catch (const std::exception& e)
    {
        gif.error = e.what();
    }
    return gif;
}

std::vector<std::vector<std::uint8_t>> ShownFrames(const ParsedGif& gif)
{
    std::vector<std::vector<std::uint8_t>> shown;
    // One screen is carried through all frames, and the disposal value is not applied.
    std::vector<std::uint8_t> screen(static_cast<std::size_t>(gif.width) * gif.height * 4, 0);
    for (std::size_t i = 3; i < screen.size(); i += 4)
        screen[i] = 255;
    for (const ParsedFrame& f : gif.frames)
    {
        for (unsigned y = 0; y < f.height; ++y)
            for (unsigned x = 0; x < f.width; ++x)
            {
                const int index = f.indices[y * f.width + x];
                if (index == f.transparentIndex)
                    continue;
                // Frame positions are relative to the screen: with a screen 10 wide, the first
                // pixel of a frame at left 2, top 1 starts at byte (1 * 10 + 2) * 4 = 48.
                const std::size_t at = ((f.top + y) * gif.width + f.left + x) * 4;
                for (int c = 0; c < 3; ++c)
                    screen[at + c] = f.palette[index * 3 + c];
            }
        shown.push_back(screen);
    }
    return shown;
}
