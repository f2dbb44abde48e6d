/*
 * Keeps a status line at the bottom of a terminal while other output passes through. Text sent to
 * the guarded streams reaches Write, which erases the line, forwards the text and draws the line
 * again after a newline; Report replaces the state that is drawn. One mutex covers the state and
 * the drawing, and the functions ending in Locked expect their caller to hold it. After Finish the
 * text still passes, but no line is drawn.
 */
#include "BatchProgress.h"

#include <cstdio>

// Forwards to a stream's buffer through the progress line's lock.
class BatchProgress::Guard : public std::streambuf
{
public:
    Guard(BatchProgress& progress, std::streambuf& target) : progress(progress), target(target) {}

protected:
    // The guard sets up no buffer of its own, so single characters arrive here and strings in
    // xsputn, and both are forwarded at once.
    int_type overflow(int_type c) override
    {
        if (c != traits_type::eof())
        {
            const char ch = traits_type::to_char_type(c);
            progress.Write(target, &ch, 1);
        }
        // Returns something other than eof even when c is eof, so the stream is not marked as
        // failed.
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        progress.Write(target, s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override { return target.pubsync(); }

private:
    BatchProgress& progress;
    std::streambuf& target;
};

// One column stays free: a width of 80 allows 79 characters. A width of 1 or less becomes 0, which
// means no limit. The guards hold references to the stream buffers found here, so those must
// outlive this object.
BatchProgress::BatchProgress(std::ostream& out, std::ostream& terminal, int width)
    : terminal(terminal), width(width > 1 ? static_cast<std::size_t>(width) - 1 : 0),
      start(std::chrono::steady_clock::now()),
      outGuard(std::make_unique<Guard>(*this, *out.rdbuf())),
      errorGuard(std::make_unique<Guard>(*this, *terminal.rdbuf())), guardedOut(outGuard.get()),
      guardedErrors(errorGuard.get())
{
}

BatchProgress::~BatchProgress()
{
    Finish();
}

std::string BatchProgress::Text(std::size_t done, std::size_t total, long elapsedSeconds,
                                const std::string& atWork)
{
    char clock[32];
    // Minutes are not carried into hours: 3725 seconds print as 62:05.
    std::snprintf(clock, sizeof clock, "%ld:%02ld", elapsedSeconds / 60, elapsedSeconds % 60);
    std::string text = "VantorCLI: " + std::to_string(done) + " of " + std::to_string(total) +
                       " sets done, " + clock;
    if (!atWork.empty())
        text += ", at work: " + atWork;
    return text;
}

void BatchProgress::Report(std::size_t done, std::size_t total, const std::string& atWork)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // An unchanged report leaves a visible line alone, its clock included; if the line is hidden,
    // the report goes on to draw it.
    if (finished || (shown && done == state.done && total == state.total && atWork == state.atWork))
        return;
    state = {done, total, atWork};
    EraseLocked();
    DrawLocked();
}

void BatchProgress::Finish()
{
    const std::lock_guard<std::mutex> lock(mutex);
    // Erased first, then marked finished, which stops later drawing. A second call, such as the
    // destructor's after an explicit one, finds nothing shown and changes nothing.
    EraseLocked();
    finished = true;
}

void BatchProgress::Write(std::streambuf& target, const char* text, std::size_t size)
{
    const std::lock_guard<std::mutex> lock(mutex);
    EraseLocked();
    target.sputn(text, static_cast<std::streamsize>(size));
    // Text without a final newline leaves the cursor in mid-line, where the status would be glued
    // to it. After "Normals" the line stays away until a piece ending in a newline arrives.
    if (size > 0 && text[size - 1] == '\n')
    {
        // Flushed before drawing, so that on a shared terminal the text appears above the status
        // line and not after it.
        target.pubsync();
        DrawLocked();
    }
}

void BatchProgress::EraseLocked()
{
    if (!shown)
        return;
    // A carriage return and the ANSI code that clears to the end of the row, four bytes. They go
    // straight to the terminal's buffer: through a guarded stream they would enter Write and lock
    // the mutex a second time.
    terminal.rdbuf()->sputn("\r\033[K", 4);
    terminal.rdbuf()->pubsync();
    shown = false;
}

void BatchProgress::DrawLocked()
{
    if (shown || finished || state.total == 0)
        return;
    // Drawn afresh each time, so the time keeps up while a long set prints its stages.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    std::string line = Text(state.done, state.total, static_cast<long>(elapsed), state.atWork);
    // A line longer than the terminal would wrap, and the carriage return would then
    // erase only its last row.
    if (width > 0 && line.size() > width)
        line.resize(width);
    // No newline follows, so the cursor stays on this row, where the next erase needs it.
    terminal.rdbuf()->sputn(line.data(), static_cast<std::streamsize>(line.size()));
    terminal.rdbuf()->pubsync();
    shown = true;
}
