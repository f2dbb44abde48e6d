/*
 * Gathers the paths a run reads and writes under one mutex and turns them into a single dependency
 * rule. Text sorts a copy of the outputs, drops repeats, then lists the inputs that are not also
 * outputs, passing names through Escape on the way. Write builds the whole text before it hands
 * anything to WriteReplacing, so a name that cannot be spelled stops it before the target is
 * touched.
 */
#include "DependencyFile.h"

#include "ReplacingFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// The set drops repeated paths and keeps the rest sorted, so the text does not depend on which
// thread added an input first.
void DependencyFile::AddInput(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(mutex);
    inputs.insert(path);
}

void DependencyFile::AddOutput(std::size_t set, const std::string& path)
{
    const std::lock_guard<std::mutex> lock(mutex);
    outputs.emplace_back(set, path);
}

namespace
{
// What both Make and Ninja take as part of a name without any escape.
bool Plain(unsigned char c)
{
    // Bytes from 0x80 up pass unchanged, which lets UTF-8 names through. A % gets here only for an
    // input, as Escape handles that of an output earlier.
    return std::isalnum(c) || c >= 0x80 || std::strchr("+,/_.~(){}@!-[]%", c) != nullptr;
}

// Invisible characters are described in words, so that an error message is not broken up by the
// character it reports.
std::string Shown(unsigned char c)
{
    if (c == '\n')
        return "a line break";
    if (c == '\t')
        return "a tab";
    if (c < 0x20 || c == 0x7f)
        return "a control character";
    return std::string("a ") + static_cast<char>(c);
}
} // namespace

bool DependencyFile::Escape(const std::string& path, bool output, std::string& escaped,
                            std::string& error)
{
    // On failure this holds the part escaped so far, so callers use it only when the result is
    // true.
    escaped.clear();
    for (std::size_t at = 0; at < path.size(); ++at)
    {
        const unsigned char c = static_cast<unsigned char>(path[at]);
        if (c == '\\')
        {
            // A run of backslashes is taken literally, except before a space, where both
            // read 2N+1 of them as N and an escaped space. Before the other escapes, or
            // at the end of the name, Make and Ninja read them differently.
            std::size_t end = at;
            while (end < path.size() && path[end] == '\\')
                ++end;
            // Here '\0' stands for the end of the name.
            const char next = end < path.size() ? path[end] : '\0';
            if (next == '\0' || next == '#' || next == ':' || next == '$' || next == '%')
            {
                error = "the name " + path + " has a backslash " +
                        (next == '\0' ? std::string("at its end")
                                      : std::string("before ") + Shown(next)) +
                        ", which Make and Ninja read differently";
                return false;
            }
            // One backslash before a space gives two here, and the space's own branch adds a
            // third: 2N+1 with N = 1. Setting at to end - 1 lets the loop's increment land on the
            // character after the run.
            escaped.append(next == ' ' ? 2 * (end - at) : end - at, '\\');
            at = end - 1;
        }
        else if (c == ' ' || c == '#' || c == ':')
        {
            escaped += '\\';
            escaped += static_cast<char>(c);
        }
        else if (c == '$')
            escaped += "$$";
        // Make reads a target with % as a pattern; as a prerequisite it is plain.
        else if (c == '%' && output)
            escaped += "\\%";
        else if (Plain(c))
            escaped += static_cast<char>(c);
        else
        {
            error = "the name " + path + " has " + Shown(c) +
                    ", which Make and Ninja cannot both read back from a dependency file";
            return false;
        }
    }
    return true;
}

bool DependencyFile::Text(std::string& text, std::string& error) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    // A copy is sorted, as the method is const. The stable sort keeps the order within a set: (1,
    // b), (0, a), (1, c) becomes a, b, c.
    auto ordered = outputs;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::set<std::string> written;
    text.clear();
    std::string name;
    // insert tells whether the path is new, so a file added twice is listed once, at its first
    // place.
    for (const auto& output : ordered)
        if (written.insert(output.second).second)
        {
            if (!Escape(output.second, true, name, error))
                return false;
            text += (text.empty() ? "" : " \\\n ") + name;
        }
    text += ":";
    for (const std::string& input : inputs)
        if (written.count(input) == 0)
        {
            if (!Escape(input, false, name, error))
                return false;
            text += " \\\n " + name;
        }
    text += "\n";
    return true;
}

bool DependencyFile::Write(const std::string& path, std::string& error) const
{
    std::string text;
    return Text(text, error) && WriteReplacing(path, text.data(), text.size(), error);
}
