#include "WorkerPolicy.h"

#include <cstdlib>
#include <unistd.h>

void WorkerPolicy::SleepWhenIdle(char** argv)
{
    if (std::getenv("OMP_WAIT_POLICY") || std::getenv("GOMP_SPINCOUNT"))
        return;
    if (setenv("OMP_WAIT_POLICY", "passive", 1) != 0)
        return;
    // Only returns when the restart fails; the run then goes on with spinning workers.
    execv("/proc/self/exe", argv);
}
