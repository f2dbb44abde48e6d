#pragma once

#include "SpineAnimation.h"
#include "SpineJsonKeyOrder.h"

#include <QJsonArray>
#include <QJsonObject>

#include <string>
#include <vector>

class SpineSkeletonData;

// Reads one animation: bone rotate, translate, scale and shear timelines and slot
// attachment and colour timelines, with curves in each encoding the files have used
// (four fractions per key before 3.8, "curve" with c2 to c4 in 3.8, per-value absolute
// handles from 4.0). Every other timeline only counts towards the duration.
class SpineAnimationReader
{
public:
    // order: the file's key order, for reading bones, slots and timelines as listed.
    SpineAnimationReader(const SpineSkeletonData& data, float scale, int majorVersion,
                         const SpineJsonKeyOrder& order = SpineJsonKeyOrder::None())
        : data(data), scale(scale), majorVersion(majorVersion), order(order)
    {
    }
    // path: where map sits in the file ("/animations/<name>").
    SpineAnimation Read(const std::string& name, const QJsonObject& map,
                        const std::string& path = {}) const;

    static constexpr int maxDepth = 16;
    static float LastKeyTime(const QJsonValue& value, int depth);

private:
    const SpineSkeletonData& data;
    float scale;
    int majorVersion;
    const SpineJsonKeyOrder& order;

    // How the keys of one timeline kind hold their values.
    struct KeyLayout
    {
        std::vector<SpineChannel> channels;
        std::vector<const char*> fields; // one per channel; empty field: the key's colour
        float fallback = 0.0f;
        float valueScale = 1.0f; // the reader's scale for translations
        const char* colourField = nullptr;
        bool colourAlpha = true;
        bool unwrapAngles = false;
    };

    void ReadBone(const std::string& bone, const QJsonObject& map, const std::string& path,
                  SpineAnimation& out) const;
    void ReadSlot(const std::string& slot, const QJsonObject& map, const std::string& path,
                  SpineAnimation& out) const;
    bool BoneLayout(const std::string& kind, KeyLayout& layout) const;
    static bool SlotLayout(const std::string& kind, KeyLayout& layout);
    SpineCurveTimeline ReadCurveTimeline(const QJsonArray& keys, int target,
                                         const KeyLayout& layout) const;
    void ReadCurve(const QJsonObject& key, const KeyLayout& layout, SpineCurveTimeline& t,
                   size_t k) const;
    static SpineAttachmentTimeline ReadAttachmentTimeline(const QJsonArray& keys, int slot);
    static std::vector<float> ReadTimes(const QJsonArray& keys);
};
