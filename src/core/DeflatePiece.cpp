/*
 * Makes one independently compressed piece of a raw deflate stream and edits its tail so that
 * another piece can follow. Compress runs libdeflate, then FindFinalBlock walks the result block
 * by block with BitReader and HuffmanCode, decoding symbols only to learn where the last block
 * starts and ends. For a piece that is not the last, those two bit positions are where the final
 * mark is cleared and the empty stored block is written. If libdeflate's output is missing or the
 * walk fails, zlib makes the piece instead.
 */
#include "DeflatePiece.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// Bits of a deflate stream, low bit of each byte first. Reading past the end gives
// zeros and marks the stream as overrun.
class BitReader
{
public:
    BitReader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    // The next n bits (n <= 16) without taking them.
    std::uint32_t Peek(int n) const
    {
        // The position counts bits. Up to 7 bits of the first byte may already be taken, so 7 + 16
        // = 23 bits are needed at most and one 32-bit word is enough.
        const std::size_t byte = bit >> 3;
        std::uint32_t word = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // One four-byte load gives the same word as the loop below, but only with little-endian
        // byte order and four bytes left.
        if (byte + 4 <= size)
        {
            std::memcpy(&word, data + byte, 4);
            return (word >> (bit & 7)) & ((1u << n) - 1);
        }
#endif
        for (std::size_t k = 0; k < 4 && byte + k < size; ++k)
            word |= static_cast<std::uint32_t>(data[byte + k]) << (8 * k);
        return (word >> (bit & 7)) & ((1u << n) - 1);
    }
    std::uint32_t Take(int n)
    {
        const std::uint32_t v = Peek(n);
        bit += static_cast<std::size_t>(n);
        return v;
    }
    void Skip(std::size_t n)
    {
        // May move past the end of the data. Nothing is read here, so callers find out through
        // Overrun.
        bit += n;
    }
    void AlignToByte()
    {
        // Rounds up to a multiple of 8: bit 13 becomes 16, and 16 stays 16.
        bit = (bit + 7) & ~static_cast<std::size_t>(7);
    }
    std::size_t Position() const
    {
        return bit;
    }
    bool Overrun() const
    {
        // Having taken exactly the last bit is not an overrun.
        return bit > size * 8;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t bit = 0;
};

// A canonical Huffman code as deflate defines it, decoded through a table for codes of
// up to TableBits bits and one bit at a time for the longer, rarer ones.
class HuffmanCode
{
public:
    static constexpr int MaxBits = 15;

    // False when the lengths over-subscribe the code. An incomplete code is kept: a
    // bit pattern it lacks fails when met.
    bool Build(const std::uint8_t* lengths, int symbolCount)
    {
        count.fill(0);
        for (int s = 0; s < symbolCount; ++s)
            ++count[lengths[s]];
        // Length 0 means the symbol has no code. FillTable also reads count[0] and needs it to be
        // zero for the first code to start at 0.
        count[0] = 0;
        // The number of codes still free at each length; it doubles with every added bit. Lengths
        // 1, 2, 2 give 2 - 1 = 1, then 2 - 2 = 0, a full code. Three codes of length 1 give -1 and
        // are refused.
        int left = 1;
        for (int length = 1; length <= MaxBits; ++length)
        {
            left = 2 * left - count[length];
            if (left < 0)
                return false;
        }
        // offset[n] is where the symbols with codes of length n start in `symbols`, which is
        // sorted by length and then by symbol. DecodeSlowly depends on this order.
        std::array<int, MaxBits + 2> offset{};
        for (int length = 1; length <= MaxBits; ++length)
            offset[length + 1] = offset[length] + count[length];
        symbols.assign(static_cast<std::size_t>(offset[MaxBits + 1]), 0);
        for (int s = 0; s < symbolCount; ++s)
            if (lengths[s] != 0)
                symbols[static_cast<std::size_t>(offset[lengths[s]]++)] =
                    static_cast<std::uint16_t>(s);
        FillTable(lengths, symbolCount);
        return true;
    }

    // The next symbol, or -1 for a pattern the code does not hold.
    int Decode(BitReader& in) const
    {
        // A zero length marks bits that start a code longer than the table covers, or no code at
        // all; DecodeSlowly tells the two apart.
        const Entry e = table[in.Peek(TableBits)];
        if (e.length != 0)
        {
            // Only the code's own bits are taken, not the ten that were peeked.
            in.Skip(e.length);
            return e.symbol;
        }
        return DecodeSlowly(in);
    }

private:
    static constexpr int TableBits = 10;
    struct Entry
    {
        std::uint16_t symbol = 0;
        std::uint8_t length = 0;
    };

    void FillTable(const std::uint8_t* lengths, int symbolCount)
    {
        // The same object is rebuilt for block after block, so entries of the previous code must
        // go.
        table.fill(Entry{});
        // Codes of each length follow each other in symbol order, starting where the
        // shorter ones end; the table is indexed by the code's bits in stream order.
        std::array<int, MaxBits + 1> next{};
        int code = 0;
        for (int length = 1; length <= MaxBits; ++length)
        {
            // Lengths 1, 2, 2 give the first code 0 at length 1, then (0 + 1) << 1 = 2 at length
            // 2, so the three codes are 0, 10 and 11.
            code = (code + count[length - 1]) << 1;
            next[length] = code;
        }
        for (int s = 0; s < symbolCount; ++s)
        {
            const int length = lengths[s];
            if (length == 0)
                continue;
            const int assigned = next[length]++;
            if (length > TableBits)
                continue;
            // Deflate sends a Huffman code from its highest bit, while Peek puts the first bit of
            // the stream lowest, so the code is mirrored: 110 becomes 011.
            int reversed = 0;
            for (int k = 0; k < length; ++k)
                reversed |= ((assigned >> k) & 1) << (length - 1 - k);
            // The bits above the code belong to whatever follows it, so every index ending in the
            // code gets the entry. A 3-bit code mirrored to 3 fills 3, 11, 19 and so on, 128
            // slots.
            for (int i = reversed; i < (1 << TableBits); i += 1 << length)
                table[static_cast<std::size_t>(i)] =
                    Entry{static_cast<std::uint16_t>(s), static_cast<std::uint8_t>(length)};
        }
    }

    int DecodeSlowly(BitReader& in) const
    {
        // `first` is the lowest code of the current length and `index` the place of its symbol.
        // With lengths 1, 2, 2 and the bits 1, 1: code 1 is not below 0 + 1, so index becomes 1
        // and first 2; then code 3 is below 2 + 2 and gives symbols[1 + 1].
        int code = 0, first = 0, index = 0;
        for (int length = 1; length <= MaxBits; ++length)
        {
            code |= static_cast<int>(in.Take(1));
            const int n = count[length];
            if (code - n < first)
                return symbols[static_cast<std::size_t>(index + (code - first))];
            index += n;
            first = (first + n) << 1;
            code <<= 1;
        }
        return -1;
    }

    std::array<int, MaxBits + 1> count{};
    std::vector<std::uint16_t> symbols;
    std::array<Entry, 1 << TableBits> table{};
};

constexpr int LiteralLengthSymbols = 288, DistanceSymbols = 32, EndOfBlock = 256;

int LengthExtraBits(int symbol)
{
    // Symbols 265 to 268 give 1 bit and 281 to 284 give 5. 285 breaks the pattern: it stands for
    // the longest match alone and has no extra bits.
    if (symbol < 265 || symbol == 285)
        return 0;
    return (symbol - 261) / 4;
}

int DistanceExtraBits(int symbol)
{
    // Distances 4 and 5 have 1 extra bit, 29 has 29 / 2 - 1 = 13.
    return symbol < 4 ? 0 : symbol / 2 - 1;
}

// Deflate's fixed codes, for blocks of type 1.
void FixedCodes(HuffmanCode& literals, HuffmanCode& distances)
{
    std::uint8_t lengths[LiteralLengthSymbols];
    std::fill(lengths, lengths + 144, 8);
    std::fill(lengths + 144, lengths + 256, 9);
    std::fill(lengths + 256, lengths + 280, 7);
    std::fill(lengths + 280, lengths + 288, 8);
    literals.Build(lengths, LiteralLengthSymbols);
    // The array can be reused because Build keeps no pointer to the lengths.
    std::fill(lengths, lengths + DistanceSymbols, 5);
    distances.Build(lengths, DistanceSymbols);
}

// The code lengths of a block of type 2, and its codes built from them.
bool DynamicCodes(BitReader& in, HuffmanCode& literals, HuffmanCode& distances)
{
    const int literalCount = static_cast<int>(in.Take(5)) + 257;
    const int distanceCount = static_cast<int>(in.Take(5)) + 1;
    const int lengthCodeCount = static_cast<int>(in.Take(4)) + 4;
    // The 5-bit fields can announce up to 288 and 32 codes. These limits also keep the two counts
    // within the 286 + 30 entries of `lengths` below.
    if (literalCount > 286 || distanceCount > 30)
        return false;
    // The stream sends these lengths in this order and may stop early; entries not sent stay 0,
    // meaning unused.
    static constexpr int order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};
    std::uint8_t lengthCodeLengths[19] = {};
    for (int k = 0; k < lengthCodeCount; ++k)
        lengthCodeLengths[order[k]] = static_cast<std::uint8_t>(in.Take(3));
    HuffmanCode lengthCode;
    if (!lengthCode.Build(lengthCodeLengths, 19))
        return false;
    std::uint8_t lengths[286 + 30] = {};
    // Both sets of lengths are one run in the stream, so a repeat may start among the literals and
    // end among the distances.
    const int total = literalCount + distanceCount;
    for (int k = 0; k < total;)
    {
        const int symbol = lengthCode.Decode(in);
        if (symbol < 0 || in.Overrun())
            return false;
        if (symbol < 16)
        {
            lengths[k++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        std::uint8_t value = 0;
        int repeat = 0;
        if (symbol == 16)
        {
            // Symbol 16 repeats the previous length, and at the start there is none.
            if (k == 0)
                return false;
            value = lengths[k - 1];
            repeat = 3 + static_cast<int>(in.Take(2));
        }
        else
        {
            // Symbol 17 stands for 3 to 10 zeros, 18 for 11 to 138.
            repeat =
                symbol == 17 ? 3 + static_cast<int>(in.Take(3)) : 11 + static_cast<int>(in.Take(7));
        }
        if (k + repeat > total)
            return false;
        std::fill(lengths + k, lengths + k + repeat, value);
        k += repeat;
    }
    // Without a code for it the block could not end.
    if (lengths[EndOfBlock] == 0)
        return false;
    return literals.Build(lengths, literalCount) &&
           distances.Build(lengths + literalCount, distanceCount);
}

// Takes the symbols of a compressed block up to and with its end-of-block code.
bool SkipSymbols(BitReader& in, const HuffmanCode& literals, const HuffmanCode& distances)
{
    for (;;)
    {
        const int symbol = literals.Decode(in);
        // Past the end the reader supplies zeros, which may decode as literals again and again;
        // the overrun check is what stops the loop then.
        if (symbol < 0 || in.Overrun())
            return false;
        if (symbol < EndOfBlock)
            continue;
        if (symbol == EndOfBlock)
            return true;
        if (symbol > 285)
            return false;
        // The values of the extra bits do not matter here, only how far they move the position.
        in.Skip(static_cast<std::size_t>(LengthExtraBits(symbol)));
        const int distance = distances.Decode(in);
        if (distance < 0 || distance > 29)
            return false;
        in.Skip(static_cast<std::size_t>(DistanceExtraBits(distance)));
    }
}

// The piece by zlib, should libdeflate's stream not read as expected: the same piece
// ended by a sync flush.
std::vector<std::uint8_t> CompressWithZlib(const std::uint8_t* data, std::size_t length, bool last)
{
    z_stream z{};
    // Negative window bits select a raw stream without zlib's header and checksum. The level is
    // fixed at 4, whatever level Compress was given.
    if (deflateInit2(&z, 4, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(length)) + 16);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(length);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // One call has to do it all, since the buffer is not grown: anything short of completion
    // counts as failure and returns an empty piece.
    const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool ok = last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0;
    out.resize(ok ? z.total_out : 0);
    deflateEnd(&z);
    return out;
}
} // namespace

bool DeflatePiece::FindFinalBlock(const std::uint8_t* stream, std::size_t size, std::size_t& header,
                                  std::size_t& end)
{
    BitReader in(stream, size);
    HuffmanCode literals, distances;
    for (;;)
    {
        // Taken before the header is read, because Compress clears the final mark at exactly this
        // bit.
        const std::size_t start = in.Position();
        const bool final = in.Take(1) != 0;
        const std::uint32_t type = in.Take(2);
        if (type == 0)
        {
            in.AlignToByte();
            // A stored block repeats its length inverted; a mismatch means this is not a real
            // block header.
            const std::uint32_t length = in.Take(16), complement = in.Take(16);
            if ((length ^ 0xffffu) != complement)
                return false;
            in.Skip(8 * static_cast<std::size_t>(length));
        }
        else if (type == 3)
        {
            // Type 3 is reserved in deflate.
            return false;
        }
        else
        {
            if (type == 1)
                FixedCodes(literals, distances);
            else if (!DynamicCodes(in, literals, distances))
                return false;
            if (!SkipSymbols(in, literals, distances))
                return false;
        }
        // Catches a stored block whose length reaches past the data, and so also bounds the outer
        // loop.
        if (in.Overrun())
            return false;
        if (final)
        {
            header = start;
            end = in.Position();
            return true;
        }
    }
}

std::vector<std::uint8_t> DeflatePiece::Compress(const std::uint8_t* data, std::size_t length,
                                                 int level, bool last)
{
    // Each call has its own compressor, so calls share no state.
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    if (!compressor)
        return {};
    // The 5 extra bytes are the most the empty stored block can add: one for its header bits, four
    // for the length and complement.
    std::vector<std::uint8_t> piece(libdeflate_deflate_compress_bound(compressor, length) + 5);
    const std::size_t size =
        libdeflate_deflate_compress(compressor, data, length, piece.data(), piece.size());
    libdeflate_free_compressor(compressor);
    std::size_t header = 0, end = 0;
    if (size == 0 || !FindFinalBlock(piece.data(), size, header, end))
        return CompressWithZlib(data, length, last);
    // The last piece keeps its final mark and is only cut to its size.
    if (last)
    {
        piece.resize(size);
        return piece;
    }
    // Not final any more; then an empty stored block: three zero bits for its header,
    // zeros to the byte, and a length of 0 with its complement.
    piece[header >> 3] = static_cast<std::uint8_t>(piece[header >> 3] & ~(1u << (header & 7)));
    // The byte after the one holding the header's last bit. With end = 21 the header fills bits 21
    // to 23 and this is 3; with end = 22 it spills into another byte and this is 4.
    const std::size_t headerEnd = (end + 3 + 7) / 8;
    piece.resize(headerEnd);
    // Keeps only the bits before `end`: for 21, the low 5 bits of byte 2. On a byte boundary the
    // mask is 0 and the whole byte is cleared.
    piece[end >> 3] = static_cast<std::uint8_t>(piece[end >> 3] & ((1u << (end & 7)) - 1));
    std::fill(piece.begin() + static_cast<std::ptrdiff_t>((end >> 3) + 1), piece.end(), 0);
    const std::uint8_t emptyStored[4] = {0x00, 0x00, 0xff, 0xff};
    piece.insert(piece.end(), emptyStored, emptyStored + 4);
    return piece;
}
