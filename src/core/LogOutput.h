#pragma once

#include <ostream>
#include <string>

class LogSink;

// The log: lines go to the attached window, or to standard output while none is.
class LogOutput
{
public:
    LogSink* window = nullptr;
    // Where lines go while no window is attached: standard output unless set, so the
    // batch tool can hold back what a set running beside others prints.
    std::ostream* console = nullptr;

    void AppendText(const std::string& text) const;
    std::ostream& Console() const;
};
