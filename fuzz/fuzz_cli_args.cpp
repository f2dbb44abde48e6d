// Argument vectors: the input split at NUL bytes, one argument per piece.
#include "CliParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    CliOptions options;
    std::string error;
    const bool parsed = CliParser::Parse(args, options, error);
    // A refusal always says why; an accepted line always has one kind of work to do:
    // sets' maps or renders, a rig's renders, or a rig to describe, unless it only asks
    // for help or the version.
    if (!parsed && error.empty())
        __builtin_trap();
    const bool sets =
        !options.sources.empty() && (options.AnySave() || options.render.AnyRender());
    const bool rig = !options.spineRig.empty() && options.render.AnyRender();
    const int kinds = int(sets) + int(rig) + int(options.spineInfo.has_value());
    if (parsed && !options.help && !options.version && kinds != 1)
        __builtin_trap();
    return 0;
}
