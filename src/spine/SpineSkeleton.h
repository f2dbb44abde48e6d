#pragma once

#include "SpineBone.h"
#include "SpineIkConstraint.h"
#include "SpinePathConstraint.h"
#include "SpinePhysicsConstraint.h"
#include "SpineSkeletonData.h"
#include "SpineTransformConstraint.h"

#include <optional>
#include <string>
#include <vector>

struct SpineSlot
{
    const SpineSlotData* data = nullptr;
    int bone = 0;
    float colour[4] = {1, 1, 1, 1};
    float dark[3] = {0, 0, 0}; // two-colour tint, where the slot has one
    const SpineAttachment* attachment = nullptr;
    std::vector<float> deform; // vertices (or offsets, weighted) from deform keys; empty: none
    int sequenceIndex = -1;    // the frame a sequence shows; -1: its setup frame
    int attachmentState = 0;   // for the animation state: who set the attachment, when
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
    // Slot indices from back to front.
    std::vector<int>& DrawOrder() { return drawOrder; }
    const std::vector<int>& DrawOrder() const { return drawOrder; }
    std::vector<SpineIkConstraint>& IkConstraints() { return ik; }
    std::vector<SpineTransformConstraint>& TransformConstraints() { return transform; }
    std::vector<SpinePathConstraint>& PathConstraints() { return path; }
    std::vector<SpinePhysicsConstraint>& PhysicsConstraints() { return physics; }

    void SetToSetupPose();
    void SetBonesToSetupPose(); // and the constraints' mixes
    void SetSlotsToSetupPose(); // and the draw order
    // Poses every active bone, then applies the constraints in the file's order, each
    // after the bones it reads and before those it moves have their children posed.
    void UpdateWorldTransform(SpinePhysics physics = SpinePhysics::Update);
    // Advances the clock physics runs by.
    void Update(float delta) { time += delta; }

    // The named skin, looked up first, then the default skin. False (and no change) when
    // the skeleton has no skin of that name.
    bool SetSkin(const std::string& name);
    const SpineSkin* Skin() const { return skin; }
    const SpineAttachment* GetAttachment(int slot, const std::string& name) const;
    void SetAttachment(int slot, const std::optional<std::string>& name);
    // Shows an attachment on a slot; deform keys survive only a change to an attachment
    // that takes the same keys.
    static void ShowAttachment(SpineSlot& slot, const SpineAttachment* attachment);

    float x = 0, y = 0, scaleX = 1, scaleY = 1;
    float time = 0; // seconds, for physics

private:
    const SpineSkeletonData& data;
    std::vector<SpineBone> bones;
    std::vector<SpineSlot> slotList;
    std::vector<int> drawOrder;
    std::vector<SpineIkConstraint> ik;
    std::vector<SpineTransformConstraint> transform;
    std::vector<SpinePathConstraint> path;
    std::vector<SpinePhysicsConstraint> physics;
    const SpineSkin* skin = nullptr;

    struct Step
    {
        enum Kind
        {
            Bone,
            Ik,
            Transform,
            Path,
            Physics
        } kind;
        int index;
    };
    std::vector<Step> updateCache;

    void UpdateCache();
    void SortBone(int index);
    void SortReset(const std::vector<int>& children);
    void SortIk(int index);
    void SortTransform(int index);
    void SortPath(int index);
    void SortPhysics(int index);
    void SortPathAttachment(const SpineAttachment* attachment, int slotBone);
    bool ConstraintWanted(SpineConstraintKind kind, int index, bool skinRequired) const;
};
