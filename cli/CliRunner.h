#pragma once

#include "CliOptions.h"

#include <ostream>
#include <string>

class VantorCore;

// Runs the generators for every requested set through its own core, exactly as the
// interactive commands would, and writes the requested maps under their default names.
class CliRunner
{
public:
    CliRunner(std::string resourcePath, std::ostream& errors);

    // 0 when every requested output of every set was written, 1 otherwise.
    int Run(const CliOptions& options);

private:
    bool ProcessSet(const std::string& source, const CliOptions& options);
    void ApplyParameters(VantorCore& core, const CliOptions& options) const;
    // Everything the requested maps need, generated before anything is written, so a
    // refusal leaves no files behind.
    bool Generate(VantorCore& core, const CliOptions& options, const std::string& source) const;
    bool PrepareNormalsAndDepth(VantorCore& core, const CliOptions& options,
                                const std::string& source) const;
    bool SaveOutputs(VantorCore& core, const CliOptions& options) const;
    void Progress(const std::string& source, const std::string& stage) const;

    std::string resourcePath;
    std::ostream& errors;
};
