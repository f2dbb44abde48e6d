#pragma once

#include <functional>
#include <ostream>
#include <vector>

// Runs the sets of one command line. Runs of small sets go side by side, each on one
// thread, with what they print held back and replayed in command-line order, so the
// output is exactly that of one set after another; other sets run alone with every
// thread.
class SetBatch
{
public:
    // A set's work: prints to `out` (standard output) and `errors`; true when it
    // wrote everything asked of it.
    using Job = std::function<bool(std::ostream& out, std::ostream& errors)>;
    struct Entry
    {
        Job job;
        bool small = false;
    };

    SetBatch(std::ostream& out, std::ostream& errors, int threads);
    // True when every job returned true. Every job runs, whatever the others return.
    bool Run(const std::vector<Entry>& entries);

private:
    bool RunTogether(const std::vector<Entry>& entries, std::size_t begin, std::size_t end);

    std::ostream& out;
    std::ostream& errors;
    int threads;
};
