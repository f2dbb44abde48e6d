/*
 * Answers lookups by name in a loaded skeleton and turns inherit modes into text and back. Bones
 * and slots are found through hash maps that IndexNames builds, so those lookups know only the
 * names present when it last ran. Constraints, skins and animations are scanned in list order
 * instead and need no such call. When nothing matches, the lookups that give an index answer -1
 * and those that give a pointer answer null.
 */
#include "SpineSkeletonData.h"

#include <algorithm>

namespace
{
const std::pair<const char*, SpineInherit> inheritNames[] = {
    {"normal", SpineInherit::Normal},
    {"onlyTranslation", SpineInherit::OnlyTranslation},
    {"noRotationOrReflection", SpineInherit::NoRotationOrReflection},
    {"noScale", SpineInherit::NoScale},
    {"noScaleOrReflection", SpineInherit::NoScaleOrReflection}};

// With two entries of the same name the earlier one wins.
template <typename Constraints> int FindNamed(const Constraints& list, const std::string& name)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return static_cast<int>(i);
    return -1;
}
} // namespace

// An unknown name leaves inherit as it was, so a default the caller put there stands.
bool SpineInheritFromName(const std::string& name, SpineInherit& inherit)
{
    for (const auto& [text, mode] : inheritNames)
        if (name == text)
        {
            inherit = mode;
            return true;
        }
    return false;
}

// A value outside the table falls back to "normal", so the result is never null.
const char* SpineInheritName(SpineInherit inherit)
{
    for (const auto& [text, mode] : inheritNames)
        if (mode == inherit)
            return text;
    return "normal";
}

// Looks in this skin alone, with no fallback to the default skin; the skin keeps ownership of what
// it returns.
const SpineAttachment* SpineSkin::Find(int slot, const std::string& name) const
{
    const auto it = attachments.find({slot, name});
    return it == attachments.end() ? nullptr : it->second.get();
}

bool SpineSkin::HasConstraint(SpineConstraintKind kind, int index) const
{
    return std::find(constraints.begin(), constraints.end(), std::pair{kind, index}) !=
           constraints.end();
}

int SpineSkeletonData::FindBone(const std::string& name) const
{
    const auto it = boneIndex.find(name);
    return it == boneIndex.end() ? -1 : it->second;
}

int SpineSkeletonData::FindSlot(const std::string& name) const
{
    const auto it = slotIndex.find(name);
    return it == slotIndex.end() ? -1 : it->second;
}

int SpineSkeletonData::FindConstraint(SpineConstraintKind kind, const std::string& name) const
{
    switch (kind)
    {
    case SpineConstraintKind::Ik:
        return FindNamed(ikConstraints, name);
    case SpineConstraintKind::Transform:
        return FindNamed(transformConstraints, name);
    case SpineConstraintKind::Path:
        return FindNamed(pathConstraints, name);
    case SpineConstraintKind::Physics:
        return FindNamed(physicsConstraints, name);
    }
    return -1;
}

const SpineSkin* SpineSkeletonData::FindSkin(const std::string& name) const
{
    for (const auto& skin : skins)
        if (skin->name == name)
            return skin.get();
    return nullptr;
}

// The pointer goes into the animations vector itself, so adding or removing animations can
// invalidate it.
const SpineAnimation* SpineSkeletonData::FindAnimation(const std::string& name) const
{
    for (const SpineAnimation& a : animations)
        if (a.name == name)
            return &a;
    return nullptr;
}

// Clearing first lets this run again after a change to the lists. emplace keeps the first entry of
// a name: bones "a", "b", "a" leave "a" at 0.
void SpineSkeletonData::IndexNames()
{
    boneIndex.clear();
    slotIndex.clear();
    for (size_t i = 0; i < bones.size(); ++i)
        boneIndex.emplace(bones[i].name, static_cast<int>(i));
    for (size_t i = 0; i < slotList.size(); ++i)
        slotIndex.emplace(slotList[i].name, static_cast<int>(i));
}
