#pragma once

#include "ImageType.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Turns a stream of generation-parameter changes into few regenerations: changes that
// arrive together cost one run from the earliest changed stage (normals, depth, AO), and
// once a run is slow, a held slider waits for its release.
class LiveMaps : public QObject
{
public:
    struct Hooks
    {
        // Generates the maps from `stage` down.
        std::function<void(ImageType stage)> regenerate;
        // True while the user holds a parameter slider or dial.
        std::function<bool()> held;
        // Tells the user how the maps follow now.
        std::function<void(const QString&)> status;
        // Milliseconds from any fixed start; tests substitute their own clock.
        std::function<qint64()> now;
    };

    static constexpr int coalesceMs = 15;
    // Slower runs than this make a held slider wait for its release ...
    static constexpr qint64 slowMs = 100;
    // ... and a release run faster than this lets the maps follow the drag again.
    static constexpr qint64 fastMs = 50;

    explicit LiveMaps(Hooks hooks, QObject* parent = nullptr);

    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled; }
    bool OnReleaseOnly() const { return onReleaseOnly; }
    bool IsPending() const { return pendingRank >= 0 || pendingSpecular; }

    // A parameter of `stage` (Normal, Depth or AO, or Specular, which nothing follows)
    // changed.
    void Changed(ImageType stage);
    // A parameter slider or dial was let go.
    void Released();
    // Does now what the coalescing timer is waiting to do, if anything (false: nothing
    // was waiting). Lets tests drive the timer instead of waiting for it.
    bool RunScheduledNow();

private:
    void Run();

    Hooks hooks;
    QTimer timer;
    bool enabled = true;
    bool onReleaseOnly = false;
    bool running = false;
    int pendingRank = -1; // earliest changed stage; -1: nothing to do
    bool pendingSpecular = false;
};
