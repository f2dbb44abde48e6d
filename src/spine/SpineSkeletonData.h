#pragma once

#include "SpineAnimation.h"
#include "SpineAttachment.h"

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
    std::string inherit = "normal"; // read; posing treats every mode as normal
};

struct SpineSlotData
{
    std::string name;
    int bone = 0;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool hasAttachment = false;
    std::string attachment;
    std::string blend = "normal";
};

struct SpineSkin
{
    std::string name;
    // (slot index, attachment name) -> attachment
    std::map<std::pair<int, std::string>, std::unique_ptr<SpineAttachment>> attachments;

    const SpineAttachment* Find(int slot, const std::string& name) const;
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
    std::vector<SpineBoneData> bones;
    std::vector<SpineSlotData> slotList;
    std::vector<std::unique_ptr<SpineSkin>> skins;
    int defaultSkin = -1;
    std::vector<SpineAnimation> animations;

    int FindBone(const std::string& name) const;
    int FindSlot(const std::string& name) const;
    const SpineSkin* FindSkin(const std::string& name) const;
    const SpineAnimation* FindAnimation(const std::string& name) const;
    void IndexNames(); // after bones and slotList are filled

private:
    std::unordered_map<std::string, int> boneIndex, slotIndex;
};
