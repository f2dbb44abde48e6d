#pragma once

#include "SpineHost.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class SpineAnimationState;
class SpineAtlas;
class SpineSkeleton;
class SpineSkeletonData;

// One attachment as the drawer gets it: world positions and page texture coordinates,
// two floats per vertex, triangles indexing them, and the colour of slot and attachment.
struct SpineDrawItem
{
    const float* positions = nullptr;
    const float* uvs = nullptr;
    int vertexCount = 0;
    const uint32_t* triangles = nullptr;
    int triangleIndexCount = 0;
    bool quad = false; // a region: four corners, also listed as two triangles
    float colour[4] = {1, 1, 1, 1};
    int page = 0; // atlas page index
};

// Everything the drawer needs for one frame, in drawing order: the last slot first. The
// pointers stay valid until the next CollectDrawList or until the SpineData goes.
struct SpineDrawList
{
    std::vector<SpineDrawItem> items;
    std::vector<float> positions;
};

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

    void Update(float dtMilliseconds);
    void CollectDrawList(SpineDrawList& list) const;

    std::vector<std::string> GetSkinNames() const;
    std::vector<std::string> GetAnimationNames() const;
    void SetAnimation(const std::string& name);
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
    static constexpr float worldScale = 0.001f; // 1000 skeleton units to one world unit

private:
    std::unique_ptr<SpineSkeletonData> skeletonData;
    std::unique_ptr<SpineAtlas> atlas;
    std::unique_ptr<SpineSkeleton> skeleton;
    std::unique_ptr<SpineAnimationState> animationState;
    float timeScale = 1.0f; // animation seconds per elapsed millisecond
    bool playingBackwards = false;
    float mixDuration = defaultMixDuration;
    std::string error;
    static const uint32_t quadTriangles[6];

    void Load(const std::string& jsonPath, const SpineHost& host, std::ostream& out);
};
