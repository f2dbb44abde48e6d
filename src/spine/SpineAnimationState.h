#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class SpineAnimation;
class SpineCurveTimeline;
class SpineAttachmentTimeline;
class SpineSkeleton;
class SpineSkeletonData;
enum class SpineBlend;

// Plays animations on numbered tracks, each looping or held at its end. A new animation
// on a track crosses over from the pose the old one left, over the default mix duration:
// the old one is applied with falling weight while the new one takes over.
class SpineAnimationState
{
public:
    explicit SpineAnimationState(const SpineSkeletonData& data);
    ~SpineAnimationState();
    SpineAnimationState(const SpineAnimationState&) = delete;
    SpineAnimationState& operator=(const SpineAnimationState&) = delete;

    // False (and no change) when the skeleton has no animation of that name.
    bool SetAnimationByName(int track, const std::string& name, bool loop);
    void SetAnimation(int track, const SpineAnimation* animation, bool loop);
    void ClearTracks();
    // Seconds a new animation on a track takes to cross over from the one it replaces.
    void SetDefaultMix(float seconds) { defaultMix = seconds; }
    float DefaultMix() const { return defaultMix; }
    // Seconds of animation; negative runs the tracks backwards.
    void Update(float delta);
    // Poses the skeleton by every track in order, over whatever pose it holds.
    void Apply(SpineSkeleton& skeleton);

    const SpineAnimation* Current(int track) const;
    // Where in its animation a track is, seconds (looped tracks wrap into the duration).
    float AnimationTime(int track) const;
    // The animation a track is crossing over from (none once the mix is done).
    const SpineAnimation* MixingFrom(int track) const;

    static constexpr int maxTracks = 16;

private:
    struct Entry;
    const SpineSkeletonData& data;
    std::vector<std::unique_ptr<Entry>> tracks;
    std::unordered_set<uint64_t> propertyIds;
    float defaultMix = 0.0f;
    int unkeyedState = 0;
    bool animationsChanged = false;

    bool UpdateMixingFrom(Entry& to, float delta);
    float ApplyMixingFrom(Entry& to, SpineSkeleton& skeleton, SpineBlend blend);
    void ApplyRotate(const SpineCurveTimeline& timeline, SpineSkeleton& skeleton, float time,
                     float alpha, SpineBlend blend, std::vector<float>& rotations, size_t i,
                     bool firstFrame) const;
    void ApplyAttachments(const SpineAttachmentTimeline& timeline, SpineSkeleton& skeleton,
                          float time, SpineBlend blend, bool attachments) const;
    void ShowAttachment(SpineSkeleton& skeleton, int slot, const std::string* name,
                        bool attachments) const;
    void AnimationsChanged();
    void ComputeHold(Entry& entry);
};
