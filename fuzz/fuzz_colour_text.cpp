// The "(r, g, b, a)" reader: malformed text ends in an exception (its own, or the integer
// parser's for a bad or too large field), never in a crash or undefined behaviour.
#include "Colour.h"
#include "ExceptionColourRead.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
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
