// The export preset reader and the sprite-sheet frame text: any text either fails with a
// reason naming its line or gives a preset whose every output has a usable suffix, no two
// of them alike.
#include "PresetReader.h"
#include "SheetFrames.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    std::string error;
    const auto preset = PresetReader::Parse(text, error);
    if (!preset)
    {
        if (error.empty())
            std::abort();
    }
    else
    {
        // depthBits 0: the preset does not say, and a map keeps the depth it was read at.
        const int bits = preset->depthBits;
        if (preset->name.empty() || (bits != 0 && bits != 8 && bits != 16) ||
            !(preset->gloss >= 0 && preset->gloss <= 1))
            std::abort();
        std::set<std::string> suffixes;
        auto check = [&suffixes](const std::string& suffix)
        {
            std::string lowered;
            for (char c : suffix)
            {
                if (c == '/' || c == '\\' || c == '\0')
                    std::abort();
                lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            if (suffix.empty() || !suffixes.insert(lowered).second)
                std::abort();
        };
        for (const std::string& suffix : preset->suffixes)
            if (!suffix.empty())
                check(suffix);
        for (const PackedMap& map : preset->packed)
        {
            check(map.suffix);
            for (const ChannelSource& c : map.channels)
                if (c.channel < 0 || c.channel > 3 || !(c.value >= 0 && c.value <= 1))
                    std::abort();
        }
    }
    FrameLayout layout;
    if (FrameLayout::Parse(text, layout, error))
    {
        FrameLayout again;
        if (layout.columns < 1 || layout.rows < 1 || layout.columns > FrameLayout::MaxSide ||
            layout.rows > FrameLayout::MaxSide ||
            !FrameLayout::Parse(layout.Text(), again, error) || !(again == layout))
            std::abort();
    }
    return 0;
}
