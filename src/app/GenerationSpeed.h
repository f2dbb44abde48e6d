#pragma once

#include <cstdint>

// How long one unit of a cost estimate takes on this machine, learnt from the runs of
// this session, so that a long-process warning comes only before a job that may really
// take long here.
class GenerationSpeed
{
public:
    explicit GenerationSpeed(double defaultSecondsPerUnit) : secondsPerUnit(defaultSecondsPerUnit)
    {
    }

    // A finished run of `units` that took `seconds`. Small or very short runs are mostly
    // fixed costs and would overstate the time per unit, so they are not learnt from.
    void Record(std::int64_t units, double seconds);
    double Seconds(std::int64_t units) const { return secondsPerUnit * static_cast<double>(units); }

    // Runs shorter or smaller than these teach nothing.
    static constexpr double MinimumSeconds = 0.05;
    static constexpr std::int64_t MinimumUnits = std::int64_t(1) << 20;

private:
    double secondsPerUnit;
};
