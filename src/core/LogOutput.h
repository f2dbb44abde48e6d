#pragma once

#include <string>

class LogSink;

// The log: lines go to the attached window, or to standard output while none is.
class LogOutput
{
public:
    LogSink* window = nullptr;

    void AppendText(const std::string& text) const;
};
