#pragma once

#include <string>

// Whatever shows log lines (the log window); the core knows no widgets.
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void AppendText(const std::string& text) = 0;
};
