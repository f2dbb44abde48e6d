#pragma once

#include <functional>
#include <ostream>
#include <string>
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
        std::string name;
    };
    // Told the sets done of the total and the set the output waits for, as that changes.
    using Report = std::function<void(std::size_t done, std::size_t total, const std::string&)>;

    SetBatch(std::ostream& out, std::ostream& errors, int threads);
    // True when every job returned true. Every job runs, whatever the others return.
    bool Run(const std::vector<Entry>& entries);
    void SetReport(Report report) { this->report = std::move(report); }

private:
    bool RunTogether(const std::vector<Entry>& entries, std::size_t begin, std::size_t end);

    void Tell(std::size_t done, const std::vector<Entry>& entries, std::size_t atWork) const;

    std::ostream& out;
    std::ostream& errors;
    int threads;
    Report report;
    std::size_t completed = 0;
};
