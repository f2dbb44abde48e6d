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
    // For callers whose log may be absent: null drops the line.
    static void AppendTo(const LogOutput* log, const std::string& text)
    {
        if (log)
            log->AppendText(text);
    }
    std::ostream& Console() const;
};
