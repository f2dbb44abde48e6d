#include "WorkerPolicy.h"

#include <fcntl.h>
#include <omp.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>

// LLVM's runtime only; null with GCC's, which reads its wait policy as it loads.
extern "C" void kmp_set_blocktime(int milliseconds) __attribute__((weak));

namespace
{
// The runtime's registration file in /dev/shm, named by the process and user.
std::string RegistrationName()
{
    return "/__KMP_REGISTERED_LIB_" + std::to_string(getpid()) + "_" + std::to_string(getuid());
}

// A process killed while it registered leaves its file empty, or sized but blank, and
// the runtime of the next process given that pid dies reading it: of SIGBUS, or with
// "unknown library already initialized". A registration in use, this process's own
// included, is always complete, so a broken one under this pid is a dead process's.
void RemoveBrokenRegistration()
{
    const std::string name = RegistrationName();
    const int fd = shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0)
        return;
    struct stat info
    {
    };
    char first = 0;
    const bool broken = fstat(fd, &info) != 0 ||
                        info.st_size < static_cast<off_t>(WorkerPolicy::RegistrationBytes) ||
                        pread(fd, &first, 1, 0) != 1 || first == '\0';
    close(fd);
    if (broken)
        shm_unlink(name.c_str());
}
} // namespace

bool WorkerPolicy::SleepWhenIdle(int workers, std::string* error)
{
    rlimit limit{};
    const bool cramped = getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                         limit.rlim_cur < RegistrationBytes;
    if (cramped && limit.rlim_max != RLIM_INFINITY && limit.rlim_max < RegistrationBytes)
    {
        if (error)
            *error = "the file-size limit (ulimit -f) of " + std::to_string(limit.rlim_max) +
                     " bytes leaves no room for the 1 KB file the threading runtime makes as "
                     "it starts; raise it to at least 1 KB";
        return false;
    }
    RemoveBrokenRegistration();
    if (cramped)
    {
        rlimit roomy = limit;
        roomy.rlim_cur = RegistrationBytes;
        setrlimit(RLIMIT_FSIZE, &roomy);
    }
    if (workers == 0)
        if (const char* given = std::getenv("VANTOR_THREADS"); given && *given)
        {
            workers = ParseWorkerCount(given);
            if (workers == 0)
                std::cerr << "VANTOR_THREADS=" << given
                          << " ignored: give a whole number from 1 to " << MaxWorkers << std::endl;
        }
    // The runtime reads its environment when first used, which is after this, and the
    // threads started later take their settings from it.
    const bool ownBlockTime = !std::getenv("KMP_BLOCKTIME") && !std::getenv("OMP_WAIT_POLICY");
    if (ownBlockTime)
        setenv("KMP_BLOCKTIME", "0", 1);
    if (workers > 0)
    {
        setenv("OMP_NUM_THREADS", std::to_string(workers).c_str(), 1);
        omp_set_num_threads(workers);
    }
    // For this thread even if the runtime had started before.
    if (ownBlockTime && kmp_set_blocktime)
        kmp_set_blocktime(0);
    (void)omp_get_max_threads(); // started and registered by now
    if (cramped)
        setrlimit(RLIMIT_FSIZE, &limit);
    return true;
}

void WorkerPolicy::EndWorkers()
{
    // The file is named by the process and user. Removed here, the process may leave
    // with its workers still there; ending them first, one by one, takes 5 to 15 ms.
    // With another runtime, or under another name, they are ended and it unregisters.
    if (shm_unlink(RegistrationName().c_str()) == 0)
        return;
    omp_pause_resource_all(omp_pause_hard);
}

int WorkerPolicy::ParseWorkerCount(const std::string& text)
{
    if (text.empty())
        return 0;
    errno = 0;
    char* end = nullptr;
    const long count = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || count < 1 || count > MaxWorkers)
        return 0;
    return static_cast<int>(count);
}
