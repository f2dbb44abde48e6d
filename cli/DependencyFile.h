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
    // only, so a rebuild never waits on its own result.
    std::string Text() const;
    // Written beside `path` and renamed over it; false with `error` set when it fails.
    bool Write(const std::string& path, std::string& error) const;

    static std::string Escaped(const std::string& path);

private:
    mutable std::mutex mutex;
    std::set<std::string> inputs;
    std::vector<std::pair<std::size_t, std::string>> outputs;
};
