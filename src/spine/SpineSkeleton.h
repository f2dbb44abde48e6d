#pragma once

#include <optional>
#include <string>
#include <vector>

class SpineAttachment;
class SpineSkeletonData;
struct SpineBoneData;
struct SpineSkin;
struct SpineSlotData;

// A bone's local pose and its world transform: world = (a b; c d) * local + (worldX, worldY).
struct SpineBone
{
    const SpineBoneData* data = nullptr;
    int parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

struct SpineSlot
{
    const SpineSlotData* data = nullptr;
    int bone = 0;
    float colour[4] = {1, 1, 1, 1};
    const SpineAttachment* attachment = nullptr;
};

// The posed instance of a skeleton's data.
class SpineSkeleton
{
public:
    explicit SpineSkeleton(const SpineSkeletonData& data);

    const SpineSkeletonData& Data() const { return data; }
    std::vector<SpineBone>& Bones() { return bones; }
    const std::vector<SpineBone>& Bones() const { return bones; }
    std::vector<SpineSlot>& Slots() { return slotList; }
    const std::vector<SpineSlot>& Slots() const { return slotList; }

    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    void UpdateWorldTransform();

    // The named skin, looked up first, then the default skin. False (and no change) when
    // the skeleton has no skin of that name.
    bool SetSkin(const std::string& name);
    const SpineSkin* Skin() const { return skin; }
    const SpineAttachment* GetAttachment(int slot, const std::string& name) const;
    void SetAttachment(int slot, const std::optional<std::string>& name);

    float x = 0, y = 0, scaleX = 1, scaleY = 1;
    float time = 0; // the skeleton's own clock, seconds or whatever the caller advances it by

private:
    const SpineSkeletonData& data;
    std::vector<SpineBone> bones;
    std::vector<SpineSlot> slotList;
    const SpineSkin* skin = nullptr;
    std::vector<const SpineAttachment*> setupAttachments; // per slot, for the current skin
    void FindSetupAttachments();
};
