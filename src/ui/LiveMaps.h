#pragma once

#include "ImageType.h"
#include "LiveGeneration.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

// Turns a stream of generation-parameter changes into few regenerations: changes that
// arrive together cost one run of the maps made from what changed. While a slider is
// held the run may draft a map (see LiveQuality); letting go makes every drafted map
// again exactly. Once a run is slow, a held slider waits for its release.
class LiveMaps : public QObject
{
public:
    struct Hooks
    {
        // Generates the maps made from the changed `stages` at `quality`; gives the maps
        // it left as drafts.
        std::function<std::vector<ImageType>(const std::vector<ImageType>& stages,
                                             LiveQuality quality)>
            regenerate;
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
    bool IsPending() const { return !pending.empty(); }
    // Maps shown as drafts, made exactly when the slider is let go.
    const std::vector<ImageType>& Drafts() const { return drafts; }

    // A parameter of the generator of `stage` changed.
    void Changed(ImageType stage);
    // A parameter slider or dial was let go.
    void Released();
    // Does now what the coalescing timer is waiting to do, if anything (false: nothing
    // was waiting). Lets tests drive the timer instead of waiting for it.
    bool RunScheduledNow();

private:
    void Run();
    bool Held() const { return hooks.held && hooks.held(); }

    Hooks hooks;
    QTimer timer;
    bool enabled = true;
    bool onReleaseOnly = false;
    bool running = false;
    std::vector<ImageType> pending;
    std::vector<ImageType> drafts;
};
