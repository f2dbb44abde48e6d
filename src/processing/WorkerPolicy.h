#pragma once

#include <string>

// How many worker threads the generators use and how they wait between stages.
class WorkerPolicy
{
public:
    // Call first thing in main, before any parallel work. Makes idle workers sleep at once
    // instead of spinning: spinning burns a core per thread between stages and, on a
    // loaded machine, takes the cores the working threads need. An explicit KMP_BLOCKTIME
    // or OMP_WAIT_POLICY wins. `workers` sets how many threads parallel work uses, on
    // this thread and on threads started later; 0 takes VANTOR_THREADS, else every core.
    //
    // The runtime starts here too. LLVM's registers the process in a 1 KB file of /dev/shm
    // as it starts, and dies of SIGBUS when the file-size limit (ulimit -f) leaves no room
    // for it: the soft limit is then raised for the start, as far as the hard one allows,
    // and put back. False, with the reason in `error`, when even the hard limit is too
    // small; nothing of the runtime has run then. A broken registration that a process
    // killed while it started left under this pid is removed first: the runtime would
    // die reading it.
    static bool SleepWhenIdle(int workers = 0, std::string* error = nullptr);
    // Call before leaving with _Exit. LLVM's runtime registers each process in a file of
    // /dev/shm that only its exit handlers remove; left behind, the files pile up, and a
    // later process given the same pid can die reading a stale one (SIGBUS). The file
    // is removed here; the workers are left for the exit to end.
    static void EndWorkers();
    // The count a VANTOR_THREADS value names, or 0 when the value is not a whole number
    // from 1 to MaxWorkers.
    static int ParseWorkerCount(const std::string& text);

    static constexpr int MaxWorkers = 1024;
    // The registration file's size.
    static constexpr unsigned long RegistrationBytes = 1024;
};
