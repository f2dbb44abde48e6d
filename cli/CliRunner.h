#pragma once

#include "CliOptions.h"

#include <ostream>
#include <string>

class VantorCore;

// Runs the generators for every requested set through its own core, exactly as the
// interactive commands would.
class CliRunner
{
public:
    CliRunner(std::string resourcePath, std::ostream& errors);

    // 0 when every requested output of every set was written, 1 otherwise.
    int Run(const CliOptions& options);

private:
    bool ProcessSet(const std::string& source, const CliOptions& options);
    void ApplyParameters(VantorCore& core, const CliOptions& options) const;
    bool SaveOutputs(VantorCore& core, const CliOptions& options) const;

    std::string resourcePath;
    std::ostream& errors;
};
