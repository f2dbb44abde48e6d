#include "DependencyFile.h"

#include "ReplacingFile.h"

#include <algorithm>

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

std::string DependencyFile::Escaped(const std::string& path)
{
    std::string out;
    for (char c : path)
    {
        if (c == '$')
            out += '$';
        else if (c == ' ' || c == '#')
            out += '\\';
        out += c;
    }
    return out;
}

std::string DependencyFile::Text() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    auto ordered = outputs;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::set<std::string> written;
    std::string text;
    for (const auto& output : ordered)
        if (written.insert(output.second).second)
            text += (text.empty() ? "" : " \\\n ") + Escaped(output.second);
    text += ":";
    for (const std::string& input : inputs)
        if (written.count(input) == 0)
            text += " \\\n " + Escaped(input);
    return text + "\n";
}

bool DependencyFile::Write(const std::string& path, std::string& error) const
{
    const std::string text = Text();
    return WriteReplacing(path, text.data(), text.size(), error);
}
