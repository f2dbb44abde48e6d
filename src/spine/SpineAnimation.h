#pragma once

#include "SpineCurve.h"

#include <optional>
#include <string>
#include <vector>

class SpineSkeleton;

// What one channel of a curve timeline drives.
enum class SpineChannel
{
    Rotate,
    TranslateX,
    TranslateY,
    ScaleX,
    ScaleY,
    ShearX,
    ShearY,
    Red,
    Green,
    Blue,
    Alpha
};

// Keys of one or more numeric channels of one bone or slot. Channel c of key k is
// values[k * channels.size() + c]; curves[k * channels.size() + c] leads from key k to k+1.
struct SpineCurveTimeline
{
    int target = 0; // bone index, or slot index for the colour channels
    std::vector<SpineChannel> channels;
    std::vector<float> times;
    std::vector<float> values;
    std::vector<SpineCurve> curves;
};

struct SpineAttachmentTimeline
{
    int slot = 0;
    std::vector<float> times;
    std::vector<std::optional<std::string>> names; // none: the slot shows nothing
};

// A named animation: its timelines and its length (the last key of any timeline in the
// file, including the kinds that are read past).
class SpineAnimation
{
public:
    std::string name;
    float duration = 0.0f;
    std::vector<SpineCurveTimeline> curveTimelines;
    std::vector<SpineAttachmentTimeline> attachmentTimelines;

    // Poses the skeleton at time (seconds from the start, already inside the animation).
    // Values not keyed yet at that time stay as the skeleton holds them.
    void Apply(SpineSkeleton& skeleton, float time) const;

private:
    static void ApplyCurves(const SpineCurveTimeline& t, SpineSkeleton& skeleton, float time);
    static void ApplyAttachments(const SpineAttachmentTimeline& t, SpineSkeleton& skeleton,
                                 float time);
};
