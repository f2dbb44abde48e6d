#include "GenerationSpeed.h"

#include <cmath>

void GenerationSpeed::Record(std::int64_t units, double seconds)
{
    if (units < MinimumUnits || !std::isfinite(seconds) || seconds < MinimumSeconds)
        return;
    // The latest run wins: what else the machine is doing changes within a session.
    secondsPerUnit = seconds / static_cast<double>(units);
}
