#pragma once

#include "LogSink.h"

#include <string>
#include <vector>

// Collects log lines so tests can check what was said and in which order.
class RecordingLog : public LogSink
{
public:
    std::vector<std::string> lines;
    void AppendText(const std::string& text) override { lines.push_back(text); }
    bool Has(const std::string& prefix) const;
    // Lines starting with any of the prefixes, in log order.
    std::vector<std::string> Matching(const std::vector<std::string>& prefixes) const;
};
