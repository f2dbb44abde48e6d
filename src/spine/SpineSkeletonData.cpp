/*
 * Finds the parts of a loaded skeleton by name. Bones and slots go through hash maps that
 * IndexNames fills, so they are found only after it has run; skins and animations are scanned in
 * list order. A miss gives -1 or null.
 */
#include "SpineSkeletonData.h"

const SpineAttachment* SpineSkin::Find(int slot, const std::string& name) const
{
    const auto it = attachments.find({slot, name});
    return it == attachments.end() ? nullptr : it->second.get();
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

const SpineSkin* SpineSkeletonData::FindSkin(const std::string& name) const
{
    for (const auto& skin : skins)
        if (skin->name == name)
            return skin.get();
    return nullptr;
}

const SpineAnimation* SpineSkeletonData::FindAnimation(const std::string& name) const
{
    for (const SpineAnimation& a : animations)
        if (a.name == name)
            return &a;
    return nullptr;
}

void SpineSkeletonData::IndexNames()
{
    // Clearing first allows a rebuild after the lists change. emplace keeps an existing entry, so
    // the first of two equal names wins.
    boneIndex.clear();
    slotIndex.clear();
    for (size_t i = 0; i < bones.size(); ++i)
        boneIndex.emplace(bones[i].name, static_cast<int>(i));
    for (size_t i = 0; i < slotList.size(); ++i)
        slotIndex.emplace(slotList[i].name, static_cast<int>(i));
}
