// Pieces of a deflate stream made one by one and joined: whatever the bytes and however
// they are cut, zlib must inflate the joined stream back to them. The same bytes read as
// a stream must never be read past their end.
#include "DeflatePiece.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
std::vector<std::uint8_t> Joined(const std::uint8_t* data, std::size_t size, std::size_t cut,
                                 int level)
{
    std::vector<std::uint8_t> stream = DeflatePiece::Compress(data, cut, level, false);
    const std::vector<std::uint8_t> last =
        DeflatePiece::Compress(data + cut, size - cut, level, true);
    if (stream.empty() || last.empty())
        std::abort();
    stream.insert(stream.end(), last.begin(), last.end());
    return stream;
}

void ExpectInflatesTo(const std::vector<std::uint8_t>& stream, const std::uint8_t* data,
                      std::size_t size)
{
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        std::abort();
    std::vector<std::uint8_t> out(size + 1);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    const bool same =
        status == Z_STREAM_END && z.avail_in == 0 && z.total_out == size &&
        std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size), data);
    inflateEnd(&z);
    if (!same)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::size_t header = 0, end = 0;
    if (DeflatePiece::FindFinalBlock(data, size, header, end) && (header >= end || end > 8 * size))
        std::abort();
    if (size < 2)
        return 0;
    // The first two bytes choose the cut and the level; the rest is the data.
    const std::size_t length = size - 2;
    const std::size_t cut = length == 0 ? 0 : data[0] * length / 255;
    const int level = 1 + data[1] % 12;
    ExpectInflatesTo(Joined(data + 2, length, cut, level), data + 2, length);
    return 0;
}
