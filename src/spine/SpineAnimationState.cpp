/*
 * Keeps a clock for each track and poses a skeleton from them. Update advances the clocks, and
 * Apply converts them to animation times through Wrapped. All tracks write to one pose in
 * ascending order, so a higher track overrides a lower one where both drive the same value.
 */
#include "SpineAnimationState.h"

#include "SpineSkeleton.h"
#include "SpineSkeletonData.h"

#include <algorithm>
#include <cmath>

bool SpineAnimationState::SetAnimationByName(int track, const std::string& name, bool loop)
{
    const SpineAnimation* animation = data.FindAnimation(name);
    if (!animation)
        return false;
    SetAnimation(track, animation, loop);
    return true;
}

void SpineAnimationState::SetAnimation(int track, const SpineAnimation* animation, bool loop)
{
    if (track < 0 || track >= maxTracks)
        return;
    if (tracks.size() <= static_cast<size_t>(track))
        tracks.resize(static_cast<size_t>(track) + 1);
    // Restarts the clock even for the same animation. The pointer is not owned, so the animation
    // must outlive its use here; null empties the track.
    tracks[static_cast<size_t>(track)] = {animation, loop, 0.0};
}

void SpineAnimationState::Update(float delta)
{
    for (Track& t : tracks)
    {
        if (!t.animation)
            continue;
        t.time += static_cast<double>(delta);
        const double duration = t.animation->duration;
        // Keep a looping clock inside one period so it never loses precision.
        if (t.loop && duration > 0.0)
        {
            // The remainder keeps the sign of the clock, so backward play needs a correction: -0.5
            // in a 2 second loop becomes 1.5.
            t.time = std::fmod(t.time, duration);
            if (t.time < 0.0)
                t.time += duration;
        }
        else if (!std::isfinite(t.time))
            t.time = 0.0;
    }
}

float SpineAnimationState::Wrapped(const Track& t)
{
    const double duration = t.animation->duration;
    if (t.loop)
        return duration > 0.0 ? static_cast<float>(t.time) : 0.0f;
    // An unlooped clock runs on past the end; clamping holds the final pose.
    return static_cast<float>(std::clamp(t.time, 0.0, duration));
}

void SpineAnimationState::Apply(SpineSkeleton& skeleton) const
{
    skeleton.SetToSetupPose();
    for (const Track& t : tracks)
        if (t.animation)
            t.animation->Apply(skeleton, Wrapped(t));
}

const SpineAnimation* SpineAnimationState::Current(int track) const
{
    if (track < 0 || static_cast<size_t>(track) >= tracks.size())
        return nullptr;
    return tracks[static_cast<size_t>(track)].animation;
}

float SpineAnimationState::AnimationTime(int track) const
{
    if (!Current(track))
        return 0.0f;
    return Wrapped(tracks[static_cast<size_t>(track)]);
}
