// The lighting-settings reader: any text leaves a record that writes out and reads back
// to the same numbers and switches, never a crash or undefined behaviour.
#include "LightSettings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
bool Same(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LightSettings first;
    first.ReadFromText(std::string(reinterpret_cast<const char*>(data), size));
    const std::string text = first.ToText();
    LightSettings second;
    second.ReadFromText(text);
    LightSettings third;
    third.ReadFromText(second.ToText());
    // Numbers are written with six digits: one round brings them to a fixed point.
    const bool stable = Same(second.directLightIntensity, third.directLightIntensity) &&
                        Same(second.upperAmbientIntensity, third.upperAmbientIntensity) &&
                        Same(second.lowerAmbientIntensity, third.lowerAmbientIntensity) &&
                        Same(second.attenuation, third.attenuation) &&
                        Same(second.wrap, third.wrap) && first.ambientLock == second.ambientLock &&
                        first.directional == second.directional &&
                        first.showLight == second.showLight;
    if (!stable)
        std::abort();
    return 0;
}
