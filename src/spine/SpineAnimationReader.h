#pragma once

#include "SpineAnimation.h"
#include "SpineJsonKeyOrder.h"

#include <QJsonArray>
#include <QJsonObject>

#include <string>
#include <vector>

class SpineSkeletonData;

// Reads one animation: bone, slot, constraint (IK, transform, path, physics), deform,
// sequence and draw-order timelines, with curves in each encoding the files have used
// (four fractions per key before 3.8, "curve" with c2 to c4 in 3.8, per-value absolute
// handles from 4.0) and the timeline names of 3.x, 4.0 and 4.1 on. Events only count
// towards the duration. The constraint timelines are read in SpineConstraintTimelines.cpp,
// the attachment and draw-order ones in SpineAttachmentTimelineReader.cpp.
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

    // Where one channel's value is in a key: a number field (or, for older files, its
    // other name), else the value of an earlier channel, else a fixed fallback.
    struct KeyField
    {
        const char* name;
        float fallback = 0.0f;
        float scale = 1.0f; // the reader's scale for lengths
        const char* alias = nullptr;
        int fallbackChannel = -1;
    };
    // How the keys of one timeline kind hold their values: numbers, or hex colours.
    struct KeyLayout
    {
        std::vector<SpineChannel> channels;
        std::vector<KeyField> fields; // one per channel, when the values are numbers
        const char* colourField = nullptr;
        bool colourAlpha = true;
        const char* darkField = nullptr; // a second, three-channel colour
        bool unwrapAngles = false;
    };

    void ReadBone(const std::string& bone, const QJsonObject& map, const std::string& path,
                  SpineAnimation& out) const;
    void ReadSlot(const std::string& slot, const QJsonObject& map, const std::string& path,
                  SpineAnimation& out) const;
    bool BoneLayout(const std::string& kind, KeyLayout& layout) const;
    static bool SlotLayout(const std::string& kind, KeyLayout& layout);
    void FillCurveTimeline(const QJsonArray& keys, int target, const KeyLayout& layout,
                           SpineCurveTimeline& t) const;
    void ReadCurve(const QJsonObject& key, const KeyLayout& layout, SpineCurveTimeline& t,
                   size_t k) const;
    // The curve from key k to the next of a timeline whose values run from 0 to 1.
    SpineCurve ReadPercentCurve(const QJsonObject& key, float time1, float time2) const;
    static std::unique_ptr<SpineAttachmentTimeline> ReadAttachmentTimeline(const QJsonArray& keys,
                                                                           int slot);
    static std::vector<float> ReadTimes(const QJsonArray& keys);
    std::vector<QString> Keys(const QJsonObject& map, const char* member, const std::string& path,
                              QJsonObject& object) const;

    // Constraint timelines.
    void ReadIk(const QJsonObject& map, const std::string& path, SpineAnimation& out) const;
    void ReadTransform(const QJsonObject& map, const std::string& path, SpineAnimation& out) const;
    void ReadPaths(const QJsonObject& map, const std::string& path, SpineAnimation& out) const;
    void ReadPhysics(const QJsonObject& map, const std::string& path, SpineAnimation& out) const;

    // Attachment and draw-order timelines.
    void ReadAttachmentKeys(const QJsonObject& map, const std::string& path,
                            SpineAnimation& out) const;
    void ReadDeform(const QJsonArray& keys, int slot, const SpineAttachment& attachment,
                    SpineAnimation& out) const;
    void ReadSequence(const QJsonArray& keys, int slot, const SpineAttachment& attachment,
                      SpineAnimation& out) const;
    void ReadDrawOrder(const QJsonArray& keys, SpineAnimation& out) const;
};
