// Taking the resolution chunks out of a PNG file: any bytes come back no longer than they
// were, and doing it again changes nothing (no pHYs is left in a file it walked whole).
#include "FileResolution.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray in(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QByteArray out = FileResolution::WithoutPngResolution(in);
    if (out.size() > in.size() || FileResolution::WithoutPngResolution(out) != out)
        std::abort();
    return 0;
}
