// Compiled into every executable that links the processing library (an interface
// source): the OpenMP runtime reads its settings while the shared libraries are
// initialised, before main, so the default has to be in place earlier still.
//
// Passive waiting makes idle worker threads sleep instead of spinning; spinning burns
// a core per thread between stages and, on a loaded machine, steals the cores the
// working threads need. An explicit setting in the environment still wins.

#include <cstdlib>

namespace
{
void PreferSleepingWorkers(int, char**, char**)
{
    setenv("OMP_WAIT_POLICY", "passive", 0);
}
} // namespace

// Runs before any shared library's initialiser (ELF pre-initialisation array).
__attribute__((section(".preinit_array"), used)) static void (*const preferSleepingWorkers)(
    int, char**, char**) = PreferSleepingWorkers;
