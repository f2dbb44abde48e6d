/*
 * Loads a skeleton's JSON and its atlas, plays an animation on it in fixed steps of 1/60 s, and
 * hands out draw lists, bounds and names. Load builds atlas, data, skeleton and animation state in
 * that order, and a null skeleton marks an object that failed to load. Update saves up elapsed
 * time and spends it in calls to Frame, which advances the animation first and the skeleton's
 * clock and physics after it. Changing the skin or holding a pose sets restartPhysics and runs a
 * frame of zero seconds, so the new pose shows at once.
 */
#include "SpineData.h"

#include "SpineAnimationState.h"
#include "SpineAtlas.h"
#include "SpineJsonReader.h"
#include "SpineSkeleton.h"
#include "SpineSkeletonData.h"

#include <algorithm>
#include <iostream>

SpineData::SpineData(const std::string& jsonPath, SpineHost host)
    : SpineData(jsonPath, std::move(host), std::cout)
{
}

SpineData::SpineData(const std::string& jsonPath, SpineHost host, std::ostream& out)
{
    Load(jsonPath, host, out);
}

// Members are released in reverse order: the state and skeleton before the data and
// the atlas they point into.
SpineData::~SpineData() = default;

std::string SpineData::AtlasPathFor(const std::string& jsonPath)
{
    // Cuts four characters but keeps the dot: "rig.json" becomes "rig." and then "rig.atlas". The
    // extension is not checked, and a path shorter than four characters gives just "atlas".
    const std::string stem = jsonPath.size() >= 4 ? jsonPath.substr(0, jsonPath.size() - 4) : "";
    return stem + "atlas";
}

void SpineData::Load(const std::string& jsonPath, const SpineHost& host, std::ostream& out)
{
    out << "Attempting to load a spine file with the filename: " << jsonPath << std::endl;
    const std::string atlasPath = AtlasPathFor(jsonPath);
    out << "Atlas name is " << atlasPath << std::endl;
    // Textures are asked for only once both files have read, so a broken skeleton
    // leaves the loaded image sets alone.
    std::unique_ptr<SpineAtlas> readAtlas = SpineAtlas::FromFile(atlasPath, host, error, false);
    if (!readAtlas)
    {
        out << error;
        return;
    }
    // The reader gets a plain pointer to the atlas. Moving readAtlas into the member later hands
    // over ownership without moving the atlas object, so pointers to it stay good.
    SpineJsonReader reader(readAtlas.get());
    reader.SetScale(worldScale);
    std::unique_ptr<SpineSkeletonData> data = reader.ReadFile(jsonPath, host);
    if (!data)
    {
        error = reader.Error();
        out << error;
        return;
    }
    readAtlas->CreateTextures();
    atlas = std::move(readAtlas);
    skeletonData = std::move(data);
    // Normal speed: 1000 elapsed milliseconds make one animation second.
    timeScale = 0.001f;
    out << "Loaded a spine thing with " << skeletonData->bones.size() << " bones!" << std::endl;
    skeleton = std::make_unique<SpineSkeleton>(*skeletonData);
    animationState = std::make_unique<SpineAnimationState>(*skeletonData);
    animationState->SetDefaultMix(mixDuration);
    if (!skeletonData->animations.empty())
        animationState->SetAnimation(0, &skeletonData->animations.front(), true);
    // Poses the skeleton without advancing it, so there is something to draw before the first
    // Update.
    Frame(0.0f);
}

// The skeleton and the animation state must exist. With timeScale 0.0005 and backwards play, a
// realSeconds of 0.02 moves the animation by -0.01 s but physics by 0.02 s.
void SpineData::Frame(float realSeconds)
{
    // Animation time runs at the playback speed and direction; the skeleton's own clock,
    // which physics follows, runs at real time.
    const float animationSeconds =
        realSeconds * timeScale * 1000.0f * (playingBackwards ? -1.0f : 1.0f);
    animationState->Update(animationSeconds);
    animationState->Apply(*skeleton);
    skeleton->Update(realSeconds);
    // World transforms come last because they are worked out from the pose just applied. The
    // restart request serves one frame and is then cleared.
    skeleton->UpdateWorldTransform(restartPhysics ? SpinePhysics::Reset : SpinePhysics::Update);
    restartPhysics = false;
}

bool SpineData::Moving() const
{
    if (!skeleton)
        return false;
    if (!skeletonData->physicsConstraints.empty())
        return true;
    return timeScale != 0.0f && animationState->Current(0) != nullptr;
}

void SpineData::Update(float dtMilliseconds)
{
    // Written as a negated comparison so that not-a-number is turned away along with zero and
    // negative times.
    if (!skeleton || !(dtMilliseconds > 0.0f))
        return;
    pendingMilliseconds += dtMilliseconds;
    // A long stall (the window hidden, a debugger) is not caught up frame by frame.
    constexpr double frameMilliseconds = 1000.0 / 60.0, longest = 1000.0;
    // One call therefore runs at most 60 frames.
    if (pendingMilliseconds > longest)
        pendingMilliseconds = longest;
    // Callers' "1000 / 60" in single precision falls just short of a frame.
    while (pendingMilliseconds >= frameMilliseconds - 0.01)
    {
        // The rest is carried over: 40 ms plays two frames and leaves about 6.67 ms. The tolerance
        // can leave up to 0.01 ms less than nothing, which the next call makes up.
        pendingMilliseconds -= frameMilliseconds;
        Frame(frameSeconds);
    }
}

void SpineData::CollectDrawList(SpineDrawList& list) const
{
    list.items.clear();
    list.omitted.clear();
    if (!skeleton)
        return;
    list.Collect(*skeleton);
    // Only the order of the items changes; their pointers lead into the list's buffers, which stay
    // put. The omitted attachments keep the drawing order.
    std::reverse(list.items.begin(), list.items.end());
}

void SpineBounds::Add(float x, float y)
{
    if (empty)
    {
        left = right = x;
        bottom = top = y;
        empty = false;
        return;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
}

void SpineBounds::Add(const SpineBounds& other)
{
    if (other.empty)
        return;
    // Two opposite corners are enough to take in the whole box. An empty box is skipped above, as
    // its zeros would pull in the origin.
    Add(other.left, other.bottom);
    Add(other.right, other.top);
}

namespace
{
// Measures the vertices left after clipping, so parts that were cut away do not widen the box.
SpineBounds BoundsOf(const SpineSkeleton& skeleton)
{
    SpineDrawList list;
    list.Collect(skeleton);
    SpineBounds bounds;
    for (const SpineDrawItem& item : list.items)
        for (int i = 0; i < item.vertexCount; ++i)
            bounds.Add(item.positions[2 * i], item.positions[2 * i + 1]);
    return bounds;
}
} // namespace

SpineBounds SpineData::PoseBounds() const
{
    return skeleton ? BoundsOf(*skeleton) : SpineBounds();
}

SpineBounds SpineData::SetupPoseBounds() const
{
    if (!skeleton)
        return {};
    // A second skeleton over the same data takes the setup pose, so the one on show keeps its pose
    // and physics.
    SpineSkeleton setup(*skeletonData);
    if (const SpineSkin* skin = skeleton->Skin())
        setup.SetSkin(skin->name);
    setup.SetToSetupPose();
    setup.UpdateWorldTransform(SpinePhysics::Reset);
    return BoundsOf(setup);
}

std::vector<std::string> SpineData::GetSkinNames() const
{
    std::vector<std::string> names;
    if (skeletonData)
        for (const auto& skin : skeletonData->skins)
            names.push_back(skin->name);
    return names;
}

std::vector<std::string> SpineData::GetAnimationNames() const
{
    std::vector<std::string> names;
    if (skeletonData)
        for (const SpineAnimation& a : skeletonData->animations)
            names.push_back(a.name);
    return names;
}

void SpineData::SetAnimation(const std::string& name)
{
    if (!animationState)
        return;
    // Stopped, a crossover would never run: the new animation takes over at once, and is
    // posed here, as no frame would pose it.
    const bool stopped = timeScale == 0.0f;
    if (stopped)
        animationState->SetDefaultMix(0.0f);
    const bool found = animationState->SetAnimationByName(0, name, true);
    // Restored before the result is looked at, so an unknown name does not leave the mix at zero.
    animationState->SetDefaultMix(mixDuration);
    if (!found)
        return;
    // Switching at once jumps the pose: the simulation starts afresh from the new one.
    if (mixDuration == 0 || stopped)
        restartPhysics = true;
    if (stopped)
        Frame(0.0f);
}

bool SpineData::HoldPose(const std::string& animation)
{
    if (!skeleton)
        return false;
    const SpineAnimation* start = nullptr;
    for (const SpineAnimation& a : skeletonData->animations)
        if (!start && a.name == animation)
            start = &a;
    // An unknown name is refused before anything is touched. An empty name may go on without an
    // animation and gives the setup pose.
    if (!animation.empty() && !start)
        return false;
    // The old tracks and pose go first, so nothing of the previous animation shows through where
    // the new one sets no value.
    animationState->ClearTracks();
    skeleton->SetToSetupPose();
    if (start)
        animationState->SetAnimation(0, start, false);
    restartPhysics = true;
    Frame(0.0f);
    return true;
}

void SpineData::SetSkin(const std::string& name)
{
    if (!skeleton || !skeleton->SetSkin(name))
        return;
    restartPhysics = true;
    Frame(0.0f);
}

void SpineData::SetPlaybackSpeed(float speed)
{
    timeScale = speed * 0.001f;
}

float SpineData::ValidMixDuration(float seconds)
{
    // Not-a-number fails the comparison and becomes 0; 75 seconds becomes 60.
    if (!(seconds > 0.0f))
        return 0.0f;
    return std::min(seconds, longestMixDuration);
}

void SpineData::SetMixDuration(float seconds)
{
    mixDuration = ValidMixDuration(seconds);
    if (animationState)
        animationState->SetDefaultMix(mixDuration);
}
