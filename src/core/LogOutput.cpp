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
    std::cout << text << std::endl;
}
