#include "LiveMaps.h"

#include <QElapsedTimer>

#include <algorithm>

namespace
{
qint64 MonotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

void AddOnce(std::vector<ImageType>& list, ImageType type)
{
    if (std::find(list.begin(), list.end(), type) == list.end())
        list.push_back(type);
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
    if (on)
        return;
    timer.stop();
    // Turned off, no draft is left standing for a map: each is made exactly now.
    pending.swap(drafts);
    drafts.clear();
    if (!pending.empty())
        Run();
    pending.clear();
}

void LiveMaps::Changed(ImageType stage)
{
    if (!enabled)
        return;
    AddOnce(pending, stage);
    if (onReleaseOnly && Held())
        return;
    // Never restarted: a steady drag still gets a run every few milliseconds.
    if (!timer.isActive())
        timer.start(coalesceMs);
}

void LiveMaps::Released()
{
    if (!enabled || timer.isActive())
        return;
    for (ImageType map : drafts)
        AddOnce(pending, map);
    drafts.clear();
    if (!pending.empty())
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
    const bool held = Held();
    if (running || pending.empty() || (onReleaseOnly && held))
        return;
    const LiveQuality quality = held ? LiveQuality::Draft : LiveQuality::Exact;
    std::vector<ImageType> stages;
    stages.swap(pending);
    if (quality == LiveQuality::Exact)
    {
        for (ImageType map : drafts)
            AddOnce(stages, map);
        drafts.clear();
    }
    running = true;
    const qint64 start = hooks.now();
    for (ImageType map : hooks.regenerate(stages, quality))
        AddOnce(drafts, map);
    const qint64 took = hooks.now() - start;
    running = false;
    if (!enabled)
        return;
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
    // A drag that ended during the run left its drafts to be made exactly.
    if (!Held() && !drafts.empty())
        Released();
    if (!pending.empty() && !timer.isActive() && !(onReleaseOnly && Held()))
        timer.start(coalesceMs);
}
