#include "SetBatch.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace
{
// Everything one set printed, in order, each piece tagged with its stream.
class Capture
{
public:
    // The buffers are declared before the streams that point at them, so they are built first and
    // destroyed last.
    Capture()
        : outBuffer(*this, false), errorBuffer(*this, true), out(&outBuffer), errors(&errorBuffer)
    {
    }
    // Each buffer refers back to its Capture, so a copy's buffers would still write into the
    // original.
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    void Replay(std::ostream& toOut, std::ostream& toErrors) const
    {
        for (const auto& [isError, text] : pieces)
        {
            std::ostream& target = isError ? toErrors : toOut;
            target << text;
            // Flushing after each piece keeps the order of the two streams when both end up on one
            // terminal.
            target.flush();
        }
    }

private:
    class Buffer : public std::streambuf
    {
    public:
        Buffer(Capture& capture, bool isError) : capture(capture), isError(isError) {}

    protected:
        int_type overflow(int_type c) override
        {
            // An eof argument carries no character to store; not_eof below still turns it into a
            // success value.
            if (c != traits_type::eof())
            {
                const char ch = traits_type::to_char_type(c);
                capture.Append(isError, &ch, 1);
            }
            return traits_type::not_eof(c);
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override
        {
            capture.Append(isError, s, static_cast<std::size_t>(n));
            return n;
        }

    private:
        Capture& capture;
        bool isError;
    };

    void Append(bool isError, const char* s, std::size_t n)
    {
        // Consecutive writes to one stream join into one piece: out, out, error, out gives three
        // pieces.
        if (pieces.empty() || pieces.back().first != isError)
            pieces.emplace_back(isError, std::string());
        pieces.back().second.append(s, n);
    }

    std::vector<std::pair<bool, std::string>> pieces;
    Buffer outBuffer;
    Buffer errorBuffer;

public:
    std::ostream out;
    std::ostream errors;
    // A worker sets result and then done under RunTogether's mutex, and does not touch the capture
    // afterwards.
    bool result = false;
    bool done = false;
};
} // namespace

SetBatch::SetBatch(std::ostream& out, std::ostream& errors, int threads)
    : out(out), errors(errors), threads(threads < 1 ? 1 : threads)
{
}

// atWork may equal entries.size() when no set is left to wait for; the name is then empty.
void SetBatch::Tell(std::size_t done, const std::vector<Entry>& entries, std::size_t atWork) const
{
    if (report)
        report(done, entries.size(), atWork < entries.size() ? entries[atWork].name : "");
}

bool SetBatch::Run(const std::vector<Entry>& entries)
{
    completed = 0;
    bool all = true;
    for (std::size_t i = 0; i < entries.size();)
    {
        // With small, small, large, small and several threads, the first two form a stretch and
        // run together; the large one and the last small one are stretches of one and run here.
        std::size_t end = i + 1;
        if (entries[i].small)
            while (end < entries.size() && entries[end].small)
                ++end;
        if (end - i > 1 && threads > 1)
            all = RunTogether(entries, i, end) && all;
        else
            for (std::size_t k = i; k < end; ++k)
            {
                Tell(completed, entries, k);
                // The job stands left of && so that it runs even after an earlier one failed.
                all = entries[k].job(out, errors) && all;
                ++completed;
            }
        i = end;
    }
    Tell(completed, entries, entries.size());
    return all;
}

bool SetBatch::RunTogether(const std::vector<Entry>& entries, std::size_t begin, std::size_t end)
{
    const std::size_t count = end - begin;
    std::vector<std::unique_ptr<Capture>> captures;
    for (std::size_t k = 0; k < count; ++k)
        captures.push_back(std::make_unique<Capture>());
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t finishedCount = 0;

    auto work = [&]
    {
        // Each set on this one thread: small images gain nothing from more.
        omp_set_num_threads(1);
        for (std::size_t k = next++; k < count; k = next++)
        {
            Capture& capture = *captures[k];
            const bool result = entries[begin + k].job(capture.out, capture.errors);
            const std::lock_guard<std::mutex> lock(mutex);
            capture.result = result;
            capture.done = true;
            ++finishedCount;
            finished.notify_all();
        }
    };
    // Each set's output as soon as it and every set before it are done.
    bool all = true;
    auto replay = [&]
    {
        for (std::size_t k = 0; k < count; ++k)
        {
            std::unique_lock<std::mutex> lock(mutex);
            while (!captures[k]->done)
            {
                const std::size_t seen = finishedCount;
                lock.unlock();
                Tell(completed + seen, entries, begin + k);
                lock.lock();
                finished.wait(lock, [&] { return captures[k]->done || finishedCount != seen; });
            }
            lock.unlock();
            captures[k]->Replay(out, errors);
            all = captures[k]->result && all;
            lock.lock();
            const std::size_t finishedNow = finishedCount;
            lock.unlock();
            Tell(completed + finishedNow, entries, begin + k + 1);
        }
    };
    // Told before any worker starts: on a busy machine the workers can finish the first
    // sets before this thread looks, and the line would never show where the run began.
    Tell(completed, entries, begin);
    // Two workers a thread: a set's last step waits for the disk to flush its maps, and
    // meanwhile the other works. They are the runtime's own threads: a thread new to it
    // first registers under one lock, where dozens at once spent a tenth of the run
    // spinning. This thread tells and replays; in a team cut short, it works first.
    const std::size_t wanted = 2 * static_cast<std::size_t>(threads);
    const int workers = static_cast<int>(std::min(count, wanted));
#pragma omp parallel num_threads(workers + 1)
    {
        if (omp_get_thread_num() != 0)
            work();
        else
        {
            if (omp_get_num_threads() == 1)
                work();
            replay();
        }
    }
    completed += count;
    return all;
}
