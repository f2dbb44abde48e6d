#pragma once

#include <string>
#include <vector>

class SpineAnimation;
class SpineSkeleton;
class SpineSkeletonData;

// Plays animations on numbered tracks, each looping or held at its end. A new animation
// replaces the track's current one at once: there is no mixing between them.
class SpineAnimationState
{
public:
    explicit SpineAnimationState(const SpineSkeletonData& data) : data(data) {}

    // False (and no change) when the skeleton has no animation of that name.
    bool SetAnimationByName(int track, const std::string& name, bool loop);
    void SetAnimation(int track, const SpineAnimation* animation, bool loop);
    void ClearTracks() { tracks.clear(); }
    // Seconds a new animation on a track takes to cross over from the one it replaces.
    void SetDefaultMix(float seconds) { defaultMix = seconds; }
    float DefaultMix() const { return defaultMix; }
    // Seconds of animation; negative runs the tracks backwards.
    void Update(float delta);
    // Returns the skeleton to its setup pose, then poses it by every track in order.
    void Apply(SpineSkeleton& skeleton) const;

    const SpineAnimation* Current(int track) const;
    // Where in its animation a track is, seconds (looped tracks wrap into the duration).
    float AnimationTime(int track) const;

    static constexpr int maxTracks = 16;

private:
    struct Track
    {
        const SpineAnimation* animation = nullptr;
        bool loop = false;
        double time = 0.0; // seconds since the track started, wrapped while looping
    };
    const SpineSkeletonData& data;
    std::vector<Track> tracks;
    float defaultMix = 0.0f;
    static float Wrapped(const Track& t);
};
