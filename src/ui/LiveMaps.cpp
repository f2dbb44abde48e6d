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
        pendingSpecular = false;
    }
}

void LiveMaps::Changed(ImageType stage)
{
    const int rank = RankOf(stage);
    if (!enabled || (rank < 0 && stage != ImageType::Specular))
        return;
    if (stage == ImageType::Specular)
        pendingSpecular = true;
    else
        pendingRank = pendingRank < 0 ? rank : std::min(pendingRank, rank);
    if (onReleaseOnly && hooks.held())
        return;
    // Never restarted: a steady drag still gets a run every few milliseconds.
    if (!timer.isActive())
        timer.start(coalesceMs);
}

void LiveMaps::Released()
{
    if (enabled && IsPending() && !timer.isActive())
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
    if (running || !IsPending() || (onReleaseOnly && hooks.held()))
        return;
    const int rank = pendingRank;
    const bool specular = pendingSpecular;
    pendingRank = -1;
    pendingSpecular = false;
    running = true;
    const qint64 start = hooks.now();
    if (rank >= 0)
        hooks.regenerate(stages[rank]);
    // Made from the picture alone, beside the chain.
    if (specular)
        hooks.regenerate(ImageType::Specular);
    const qint64 took = hooks.now() - start;
    running = false;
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
    if (IsPending() && !(onReleaseOnly && hooks.held()))
        timer.start(coalesceMs);
}
