/*
 * Picks one destination per call, so a line never goes to both.
 */
#include "LogOutput.h"

#include "LogSink.h"

#include <iostream>

void LogOutput::AppendText(const std::string& text) const
{
    if (window)
    {
        window->AppendText(text);
        return;
    }
    // endl flushes, so the line isn't left buffered.
    Console() << text << std::endl;
}

std::ostream& LogOutput::Console() const
{
    return console ? *console : std::cout;
}
