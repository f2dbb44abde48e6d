/*
 * Poses a skeleton from an animation's keys at one moment. Apply runs the curve timelines first,
 * then the attachment timelines; both look up the key in force with KeyBefore and change nothing
 * while time lies before their first key. Bone values are combined in SetChannel with the setup
 * pose, not with the bone's current pose, so applying the same time twice gives the same result.
 */
#include "SpineAnimation.h"

#include "SpineSkeleton.h"
#include "SpineSkeletonData.h"

#include <algorithm>

namespace
{
// Index of the last key at or before time; -1 when time is before the first key.
int KeyBefore(const std::vector<float>& times, float time)
{
    // The search finds the first key later than time, so the last of several keys at one time
    // wins: times 0, 1, 1, 2 at time 1 give index 2.
    const auto after = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<int>(after - times.begin()) - 1;
}

void SetChannel(SpineSkeleton& skeleton, int target, SpineChannel channel, float value)
{
    // Relies on the colour channels standing last in the enum, in the order of the slot's colour
    // array. A bone channel added after Red would be taken for a colour.
    if (channel >= SpineChannel::Red)
    {
        SpineSlot& slot = skeleton.Slots()[static_cast<size_t>(target)];
        slot.colour[static_cast<int>(channel) - static_cast<int>(SpineChannel::Red)] =
            std::clamp(value, 0.0f, 1.0f);
        return;
    }
    SpineBone& bone = skeleton.Bones()[static_cast<size_t>(target)];
    const SpineBoneData& setup = *bone.data;
    switch (channel)
    {
    case SpineChannel::Rotate:
        bone.rotation = setup.rotation + value;
        break;
    case SpineChannel::TranslateX:
        bone.x = setup.x + value;
        break;
    case SpineChannel::TranslateY:
        bone.y = setup.y + value;
        break;
    case SpineChannel::ScaleX:
        // Scale keys multiply the setup value, so 1 is neutral; the other bone channels add to it,
        // so 0 is.
        bone.scaleX = setup.scaleX * value;
        break;
    case SpineChannel::ScaleY:
        bone.scaleY = setup.scaleY * value;
        break;
    case SpineChannel::ShearX:
        bone.shearX = setup.shearX + value;
        break;
    case SpineChannel::ShearY:
        bone.shearY = setup.shearY + value;
        break;
    default:
        break;
    }
}
} // namespace

void SpineAnimation::Apply(SpineSkeleton& skeleton, float time) const
{
    for (const SpineCurveTimeline& t : curveTimelines)
        ApplyCurves(t, skeleton, time);
    for (const SpineAttachmentTimeline& t : attachmentTimelines)
        ApplyAttachments(t, skeleton, time);
}

void SpineAnimation::ApplyCurves(const SpineCurveTimeline& t, SpineSkeleton& skeleton, float time)
{
    const int key = KeyBefore(t.times, time);
    if (key < 0)
        return;
    const size_t n = t.channels.size();
    const size_t k = static_cast<size_t>(key);
    // The last key has no successor to blend towards, so its value is held and nothing past the
    // end of the arrays is read.
    const bool last = k + 1 >= t.times.size();
    for (size_t c = 0; c < n; ++c)
    {
        const float v1 = t.values[k * n + c];
        const float value = last ? v1
                                 : t.curves[k * n + c].Evaluate(t.times[k], v1, t.times[k + 1],
                                                                t.values[(k + 1) * n + c], time);
        SetChannel(skeleton, t.target, t.channels[c], value);
    }
}

void SpineAnimation::ApplyAttachments(const SpineAttachmentTimeline& t, SpineSkeleton& skeleton,
                                      float time)
{
    const int key = KeyBefore(t.times, time);
    if (key < 0)
        return;
    skeleton.SetAttachment(t.slot, t.names[static_cast<size_t>(key)]);
}
