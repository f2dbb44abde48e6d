// The lighting-settings reader: any text leaves a record that writes out and reads back
// to the same numbers and switches, and the same lights, never a crash or undefined
// behaviour.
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
    bool lightsStable = second.lights.Count() == third.lights.Count() &&
                        first.lights.Count() == second.lights.Count();
    for (int i = 0; lightsStable && i < second.lights.Count(); ++i)
    {
        const Light& a = second.lights[i];
        const Light& b = third.lights[i];
        lightsStable =
            a.type == b.type && Same(a.intensity, b.intensity) &&
            Same(a.attenuation, b.attenuation) && Same(a.radius, b.radius) && a.on == b.on &&
            a.castsShadows == b.castsShadows &&
            (i == 0 || (Same(a.position.x, b.position.x) && Same(a.position.y, b.position.y) &&
                        Same(a.position.z, b.position.z)));
    }
    const bool stable = lightsStable &&
                        Same(second.upperAmbientIntensity, third.upperAmbientIntensity) &&
                        Same(second.lowerAmbientIntensity, third.lowerAmbientIntensity) &&
                        Same(second.wrap, third.wrap) && first.ambientLock == second.ambientLock &&
                        first.lights.First().type == second.lights.First().type &&
                        first.showLight == second.showLight;
    if (!stable)
        std::abort();
    return 0;
}
