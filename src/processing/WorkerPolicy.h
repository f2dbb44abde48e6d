#pragma once

// How the generators' worker threads wait between stages.
class WorkerPolicy
{
public:
    // Call first thing in main. Makes idle workers sleep instead of spinning: spinning
    // burns a core per thread between stages and, on a loaded machine, takes the cores
    // the working threads need. GCC's OpenMP runtime reads its settings before main
    // runs, so when none is given the program restarts itself once with the passive
    // policy (after a spin of about 0.1 ms) in its environment. An explicit
    // OMP_WAIT_POLICY or GOMP_SPINCOUNT wins.
    static void SleepWhenIdle(char** argv);
};
