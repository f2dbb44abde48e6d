#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

// One status line at the foot of a terminal: sets done of the total, time elapsed and the
// set at work. Everything else the run prints goes through Out() and Errors(), which take
// the line away before they print and draw it again after each full line, so the two
// never mix. Only for a terminal; the caller decides that.
class BatchProgress
{
public:
    // `terminal` shows the line; `width` columns (0: unknown) bound its length.
    BatchProgress(std::ostream& out, std::ostream& terminal, int width);
    ~BatchProgress();
    BatchProgress(const BatchProgress&) = delete;
    BatchProgress& operator=(const BatchProgress&) = delete;

    std::ostream& Out() { return guardedOut; }
    std::ostream& Errors() { return guardedErrors; }

    void Report(std::size_t done, std::size_t total, const std::string& atWork);
    // Takes the line away for good.
    void Finish();

    // The line's text, without the terminal's control codes.
    static std::string Text(std::size_t done, std::size_t total, long elapsedSeconds,
                            const std::string& atWork);

private:
    class Guard;
    friend class Guard;

    void Write(std::streambuf& target, const char* text, std::size_t size);
    void EraseLocked();
    void DrawLocked();

    std::ostream& terminal;
    std::size_t width;
    std::chrono::steady_clock::time_point start;
    std::mutex mutex;
    struct State
    {
        std::size_t done = 0;
        std::size_t total = 0;
        std::string atWork;
    } state;
    bool shown = false;
    bool finished = false;
    std::unique_ptr<Guard> outGuard;
    std::unique_ptr<Guard> errorGuard;
    std::ostream guardedOut;
    std::ostream guardedErrors;
};
