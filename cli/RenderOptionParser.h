#pragma once

#include "RenderOptions.h"

#include <cstddef>
#include <string>
#include <vector>

// The batch tool's render flags. They mix freely with the other flags; CliParser hands
// each argument here first.
class RenderOptionParser
{
public:
    enum class Outcome
    {
        NotRenderFlag,
        Parsed,
        Refused
    };

    // Takes the render flag at args[at] and its value, leaving at on the last argument
    // used; NotRenderFlag (nothing taken) for any other flag.
    static Outcome ParseFlag(const std::vector<std::string>& args, std::size_t& at,
                             RenderOptions& options, std::string& error);
    // Checks of the whole line, made before any set is read: a render path must name
    // each set's own file when the line names several sets, and lighting flags need
    // a render to apply to.
    static bool CheckLine(const RenderOptions& options, std::size_t sourceCount,
                          std::string& error);
    // The render path of the set with this base path.
    static std::string PathFor(const std::string& pattern, const std::string& basePath);
    static std::string Usage();

    static constexpr const char* BaseToken = "{base}";
};
