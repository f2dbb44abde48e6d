#pragma once

#include "SpineAnimation.h"
#include "SpineAttachment.h"
#include "SpineIkConstraint.h"
#include "SpineInherit.h"
#include "SpinePathConstraint.h"
#include "SpinePhysicsConstraint.h"
#include "SpineTransformConstraint.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct SpineBoneData
{
    std::string name;
    int parent = -1; // always an earlier bone
    float length = 0.0f;
    float x = 0.0f, y = 0.0f, rotation = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f, shearX = 0.0f, shearY = 0.0f;
    SpineInherit inherit = SpineInherit::Normal;
    bool skinRequired = false; // posed only while the skin lists it
};

struct SpineSlotData
{
    std::string name;
    int bone = 0;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool hasDark = false; // two-colour tint
    float dark[3] = {0.0f, 0.0f, 0.0f};
    bool hasAttachment = false;
    std::string attachment;
    std::string blend = "normal";
};

enum class SpineConstraintKind
{
    Ik,
    Transform,
    Path,
    Physics
};

struct SpineSkin
{
    std::string name;
    // (slot index, attachment name) -> attachment
    std::map<std::pair<int, std::string>, std::unique_ptr<SpineAttachment>> attachments;
    // What the skin switches on when set: skin-required bones and constraints.
    std::vector<int> bones;
    std::vector<std::pair<SpineConstraintKind, int>> constraints;

    const SpineAttachment* Find(int slot, const std::string& name) const;
    bool HasConstraint(SpineConstraintKind kind, int index) const;
};

// A missing atlas region, as the lenient reader lists them.
struct SpineMissingRegion
{
    std::string skin, slot, attachment, region;
};

// Everything read from one skeleton file.
class SpineSkeletonData
{
public:
    std::string version; // the file's own "spine" string, as written
    std::string hash;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float referenceScale = 100.0f; // what physics forces are relative to, in skeleton units
    std::vector<SpineBoneData> bones;
    std::vector<SpineSlotData> slotList;
    std::vector<SpineIkConstraintData> ikConstraints;
    std::vector<SpineTransformConstraintData> transformConstraints;
    std::vector<SpinePathConstraintData> pathConstraints;
    std::vector<SpinePhysicsConstraintData> physicsConstraints;
    std::vector<std::unique_ptr<SpineSkin>> skins;
    int defaultSkin = -1;
    std::vector<SpineAnimation> animations;

    int FindBone(const std::string& name) const;
    int FindSlot(const std::string& name) const;
    // Index of the named constraint of that kind, -1 when there is none.
    int FindConstraint(SpineConstraintKind kind, const std::string& name) const;
    const SpineSkin* FindSkin(const std::string& name) const;
    const SpineAnimation* FindAnimation(const std::string& name) const;
    void IndexNames(); // after bones and slotList are filled

private:
    std::unordered_map<std::string, int> boneIndex, slotIndex;
};
