/*
 * Reads a file through the host's readFile hook when one is set, and otherwise from disk as a
 * regular file of limited size.
 */
#include "SpineHost.h"

#include "RegularFile.h"

std::optional<std::string> SpineHost::ReadFile(const std::string& path, std::string& error) const
{
    return readFile ? readFile(path, error) : ReadWholeFile(path, error);
}

std::optional<std::string> SpineHost::ReadWholeFile(const std::string& path, std::string& error)
{
    std::string bytes;
    if (!ReadRegularFile(path, static_cast<std::size_t>(maxFileBytes), bytes, error))
        return std::nullopt;
    return bytes;
}
