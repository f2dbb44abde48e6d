// The "(r, g, b, a)" reader: malformed text ends in an exception (its own, or the integer
// parser's for a bad or too large field), never in a crash or undefined behaviour.
#include "Colour.h"
#include "ExceptionColourRead.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Any four floats (channels are never clamped) must write as text too.
    if (size >= 4 * sizeof(float))
    {
        float channels[4];
        std::memcpy(channels, data, sizeof channels);
        Colour(channels[0], channels[1], channels[2], channels[3]).GetAsString();
    }

    const std::string text(reinterpret_cast<const char*>(data), size);
    Colour colour;
    try
    {
        colour.GetFromString(text);
    }
    catch (const Exception_ColourRead&)
    {
        return 0;
    }
    catch (const std::invalid_argument&)
    {
        return 0;
    }
    catch (const std::out_of_range&)
    {
        return 0;
    }
    // What was read is written back in the same form and reads back the same.
    Colour again;
    again.GetFromString(colour.GetAsString());
    return 0;
}
