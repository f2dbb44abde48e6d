#include "WorkerPolicy.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

void WorkerPolicy::SleepWhenIdle(char** argv)
{
    if (std::getenv("OMP_WAIT_POLICY") || std::getenv("GOMP_SPINCOUNT"))
        return;
    // The program's own path rather than /proc/self/exe, so it keeps its name in ps.
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    // Passive, but GCC's runtime first spins about a tenth of a millisecond: the
    // generators run regions back to back, and waking every thread for each costs
    // more than that brief spin. An idle process still sleeps.
    if (length <= 0 || setenv("OMP_WAIT_POLICY", "passive", 1) != 0 ||
        setenv("GOMP_SPINCOUNT", "10000", 1) != 0)
        return;
    self[length] = '\0';
    // Only returns when the restart fails; the run then goes on with spinning workers.
    execv(self, argv);
}
