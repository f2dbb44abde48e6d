#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One piece of a raw deflate stream that several threads make side by side. libdeflate
// compresses fast, but only ever ends a stream: its last block is marked final and its
// bits are padded to a byte. A piece that is not the last has that mark cleared and an
// empty stored block put right after its end-of-block code, as zlib's sync flush ends
// one, so the next piece starts on a byte and the pieces join into one stream.
class DeflatePiece
{
public:
    // The piece for `length` bytes at libdeflate's `level`, each piece on its own (no
    // match reaches back into the piece before). Empty when it cannot be made.
    static std::vector<std::uint8_t> Compress(const std::uint8_t* data, std::size_t length,
                                              int level, bool last);

    // Reads a complete raw deflate stream through to its final block: the bit where that
    // block's header starts and the bit just after its end-of-block code (bits count from
    // the low bit of the first byte). False for anything that is not such a stream.
    static bool FindFinalBlock(const std::uint8_t* stream, std::size_t size, std::size_t& header,
                               std::size_t& end);
};
