/*
 * Gathers parameter changes and turns them into timed regeneration runs. Changed keeps the
 * earliest stage and starts a single-shot timer, whose timeout enters Run, as RunScheduledNow does
 * directly. Run clears the pending rank before it calls the regenerate hook, so a change that
 * arrives during the run is kept and scheduled afterwards. The time a run took decides whether
 * later changes follow a drag or wait for Released.
 */
#include "LiveMaps.h"

#include <QElapsedTimer>

#include <algorithm>

namespace
{
const ImageType stages[] = {ImageType::Normal, ImageType::Depth, ImageType::AO};

int RankOf(ImageType stage)
{
    for (int rank = 0; rank < 3; ++rank)
        if (stages[rank] == stage)
            return rank;
    return -1;
}

qint64 MonotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
} // namespace

LiveMaps::LiveMaps(Hooks h, QObject* parent) : QObject(parent), hooks(std::move(h))
{
    if (!hooks.now)
        hooks.now = MonotonicMs;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [this] { Run(); });
}

void LiveMaps::SetEnabled(bool on)
{
    enabled = on;
    if (!on)
    {
        timer.stop();
        pendingRank = -1;
    }
}

void LiveMaps::Changed(ImageType stage)
{
    const int rank = RankOf(stage);
    if (!enabled || rank < 0)
        return;
    // The lower rank wins: with AO (2) pending, a Normal change (0) leaves 0, so the run starts at
    // normals.
    pendingRank = pendingRank < 0 ? rank : std::min(pendingRank, rank);
    if (onReleaseOnly && hooks.held())
        return;
    // Never restarted: a steady drag still gets a run every few milliseconds.
    if (!timer.isActive())
        timer.start(coalesceMs);
}

void LiveMaps::Released()
{
    if (enabled && pendingRank >= 0 && !timer.isActive())
        timer.start(0);
}

bool LiveMaps::RunScheduledNow()
{
    if (!timer.isActive())
        return false;
    timer.stop();
    Run();
    return true;
}

void LiveMaps::Run()
{
    // A message box inside a run spins the event loop; that must not start another run.
    if (running || pendingRank < 0 || (onReleaseOnly && hooks.held()))
        return;
    const ImageType stage = stages[pendingRank];
    pendingRank = -1;
    running = true;
    const qint64 start = hooks.now();
    hooks.regenerate(stage);
    const qint64 took = hooks.now() - start;
    running = false;
    // The gap between the two limits keeps the mode steady: a run of 70 ms switches nothing in
    // either mode.
    if (!onReleaseOnly && took > slowMs)
    {
        onReleaseOnly = true;
        hooks.status(QString("Live maps: regenerating took %1 ms, so the maps now follow a "
                             "slider when it is released.")
                         .arg(took));
    }
    else if (onReleaseOnly && took < fastMs)
    {
        onReleaseOnly = false;
        hooks.status("Live maps follow the sliders again.");
    }
    if (pendingRank >= 0 && !(onReleaseOnly && hooks.held()))
        timer.start(coalesceMs);
}
