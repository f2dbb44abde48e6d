#pragma once

#include "SpineDrawList.h"
#include "SpineHost.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// A box in world units; empty when nothing was added to it.
struct SpineBounds
{
    float left = 0, bottom = 0, right = 0, top = 0;
    bool empty = true;

    void Add(float x, float y);
    void Add(const SpineBounds& other);
    float Width() const { return right - left; }
    float Height() const { return top - bottom; }
};

class SpineAnimationState;
class SpineAtlas;
class SpineSkeleton;
class SpineSkeletonData;

// A skeleton loaded from its JSON file and the atlas beside it, posed and played.
class SpineData
{
public:
    // Reads jsonPath and the atlas of the same name (.atlas). On failure the object is
    // inert and Error() says why; the page textures are asked for only once both read.
    explicit SpineData(const std::string& jsonPath, SpineHost host = {});
    SpineData(const std::string& jsonPath, SpineHost host, std::ostream& out);
    ~SpineData();
    SpineData(const SpineData&) = delete;
    SpineData& operator=(const SpineData&) = delete;

    bool IsLoaded() const { return skeleton != nullptr; }
    const std::string& Error() const { return error; }

    // Plays dtMilliseconds on: whole frames of 1/60 s, each posing the skeleton once, so
    // that physics moves alike however the caller's frames fall.
    void Update(float dtMilliseconds);
    // Whether frames change the pose by themselves: the animation clock running over an
    // animation, or physics (which follows real time at any playback speed). A stopped
    // rig without physics stands still, and its window rests.
    bool Moving() const;
    // The draw list from the front-most attachment to the back-most.
    void CollectDrawList(SpineDrawList& list) const;
    // What the drawn attachments cover: in the pose shown, and in the setup pose with the
    // skin shown (the size the rig has in its editor and a game at scale 1).
    SpineBounds PoseBounds() const;
    SpineBounds SetupPoseBounds() const;

    std::vector<std::string> GetSkinNames() const;
    std::vector<std::string> GetAnimationNames() const;
    void SetAnimation(const std::string& name);
    // Stops playing and shows the pose `animation` starts with, or the setup pose when it
    // is empty (a still of the rig). False, with nothing changed, without such an
    // animation.
    bool HoldPose(const std::string& animation);
    void SetSkin(const std::string& name);
    void SetPlaybackSpeed(float speed);
    // Seconds over which SetAnimation crosses over from the current pose; 0 switches at once.
    void SetMixDuration(float seconds);
    float MixDuration() const { return mixDuration; }
    // Negative, not-a-number and absurd durations become 0 or the longest allowed.
    static float ValidMixDuration(float seconds);
    static constexpr float defaultMixDuration = 0.2f;
    static constexpr float longestMixDuration = 60.0f;
    void SetPlayingBackwards(bool backwards) { playingBackwards = backwards; }
    bool PlayingBackwards() const { return playingBackwards; }
    float TimeScale() const { return timeScale; }

    const SpineSkeleton* Skeleton() const { return skeleton.get(); }
    const SpineAnimationState* AnimationState() const { return animationState.get(); }
    const SpineAtlas* Atlas() const { return atlas.get(); }

    static std::string AtlasPathFor(const std::string& jsonPath);
    static constexpr float frameSeconds = 1.0f / 60.0f;
    static constexpr float worldScale = 0.001f; // 1000 skeleton units to one world unit

private:
    std::unique_ptr<SpineSkeletonData> skeletonData;
    std::unique_ptr<SpineAtlas> atlas;
    std::unique_ptr<SpineSkeleton> skeleton;
    std::unique_ptr<SpineAnimationState> animationState;
    float timeScale = 1.0f; // animation seconds per elapsed millisecond
    bool playingBackwards = false;
    float mixDuration = defaultMixDuration;
    double pendingMilliseconds = 0; // played but not yet a whole frame
    bool restartPhysics = true;     // the next frame starts the simulation afresh
    std::string error;

    void Frame(float realSeconds);

    void Load(const std::string& jsonPath, const SpineHost& host, std::ostream& out);
};
