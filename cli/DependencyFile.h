#pragma once

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

// What one run read and wrote, kept for a build system's dependency scanner: every map
// written depends on every file read. Sets working side by side add to it at once.
class DependencyFile
{
public:
    void AddInput(const std::string& path);
    // Outputs are listed by set (the set's place on the command line), then in the order
    // each set added them: Ninja wants a step's first output first.
    void AddOutput(std::size_t set, const std::string& path);
    // Make syntax, "out1 out2: in1 in2"; a file both read and written is listed as written
    // only, so a rebuild never waits on its own result. False, with the reason, when a
    // name has no spelling both Make and Ninja read back.
    bool Text(std::string& text, std::string& error) const;
    // Written beside `path` and renamed over it; false with `error` set when it fails.
    bool Write(const std::string& path, std::string& error) const;

    // The name as Make and Ninja both read it in a dependency file: spaces, #, : and a %
    // of a target escaped with a backslash, $ doubled, backslashes before a space doubled.
    // False, with the reason, for a name neither spelling gives back (a line break, a
    // quote, a backslash before # or at the end...).
    static bool Escape(const std::string& path, bool output, std::string& escaped,
                       std::string& error);

private:
    mutable std::mutex mutex;
    std::set<std::string> inputs;
    std::vector<std::pair<std::size_t, std::string>> outputs;
};
