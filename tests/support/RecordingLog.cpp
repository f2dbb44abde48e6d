/*
 * Searches the recorded lines by exact, case-sensitive prefix; text found further along a line
 * doesn't count.
 */
#include "RecordingLog.h"

bool RecordingLog::Has(const std::string& prefix) const
{
    for (const auto& line : lines)
        if (line.rfind(prefix, 0) == 0)
            return true;
    return false;
}

std::vector<std::string> RecordingLog::Matching(const std::vector<std::string>& prefixes) const
{
    std::vector<std::string> out;
    for (const auto& line : lines)
        for (const auto& prefix : prefixes)
            if (line.rfind(prefix, 0) == 0)
            {
                out.push_back(line);
                // Stopping here lists a line once even when several prefixes fit.
                break;
            }
    return out;
}
