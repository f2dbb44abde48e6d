// Timelines of slots and attachments (which attachment, the draw order, vertex animation,
// sequence frames), of a bone's inherit mode and of physics restarts.
#include "SpineAnimation.h"

#include "SpineAttachment.h"
#include "SpineSkeleton.h"
#include "SpineSkeletonData.h"

#include <algorithm>
#include <cfloat>

namespace
{
// A slot with no setup attachment passes nullopt, not an empty name.
void ShowSetupAttachment(SpineSkeleton& skeleton, int slot)
{
    const SpineSlotData& data = *skeleton.Slots()[static_cast<size_t>(slot)].data;
    skeleton.SetAttachment(slot, data.hasAttachment ? std::optional<std::string>(data.attachment)
                                                    : std::nullopt);
}

// The setup order is the slots' own index order: three slots give 0, 1, 2.
void SetupDrawOrder(SpineSkeleton& skeleton)
{
    std::vector<int>& order = skeleton.DrawOrder();
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
}
} // namespace

// Attachments switch at a key and are not mixed, so alpha is ignored. The slot changes only while
// its bone is active.
void SpineAttachmentTimeline::Apply(SpineSkeleton& skeleton, float, float time, float,
                                    SpineBlend blend, SpineDirection direction) const
{
    const SpineSlot& s = skeleton.Slots()[static_cast<size_t>(slot)];
    if (!skeleton.Bones()[static_cast<size_t>(s.bone)].active)
        return;
    // On the way out no key is applied; only a Setup blend does anything, putting the setup
    // attachment back.
    if (direction == SpineDirection::Out)
    {
        if (blend == SpineBlend::Setup)
            ShowSetupAttachment(skeleton, slot);
        return;
    }
    const int key = KeyBefore(time);
    // No key has been reached yet. Setup and First put the setup attachment back; the other blends
    // keep what earlier timelines left.
    if (key < 0)
    {
        if (blend == SpineBlend::Setup || blend == SpineBlend::First)
            ShowSetupAttachment(skeleton, slot);
        return;
    }
    skeleton.SetAttachment(slot, names[static_cast<size_t>(key)]);
}

void SpineDrawOrderTimeline::Apply(SpineSkeleton& skeleton, float, float time, float,
                                   SpineBlend blend, SpineDirection direction) const
{
    if (direction == SpineDirection::Out)
    {
        if (blend == SpineBlend::Setup)
            SetupDrawOrder(skeleton);
        return;
    }
    const int key = KeyBefore(time);
    if (key < 0)
    {
        if (blend == SpineBlend::Setup || blend == SpineBlend::First)
            SetupDrawOrder(skeleton);
        return;
    }
    const std::vector<int>& order = orders[static_cast<size_t>(key)];
    // A key with an empty list stands for the setup order.
    if (order.empty())
        SetupDrawOrder(skeleton);
    else
        skeleton.DrawOrder() = order;
}

void SpineDeformTimeline::Apply(SpineSkeleton& skeleton, float, float time, float alpha,
                                SpineBlend blend, SpineDirection) const
{
    SpineSlot& s = skeleton.Slots()[static_cast<size_t>(slot)];
    if (!skeleton.Bones()[static_cast<size_t>(s.bone)].active)
        return;
    // The keys fit only the vertices they were made for, so a slot showing something else is left
    // alone. The test compares timelineAttachment, so several attachments can share one set of
    // keys.
    if (!s.attachment || !s.attachment->IsVertexAttachment() ||
        s.attachment->timelineAttachment != attachment)
        return;
    const SpineAttachment& shown = *s.attachment;
    std::vector<float>& deform = s.deform;
    const size_t count = vertices.front().size();
    // Keys hold vertices for meshes without weights and offsets for weighted ones: both
    // blend from the setup shape, which is the vertices or no offset.
    const bool offsets = shown.weighted;
    auto setupAt = [&](size_t i) { return offsets ? 0.0f : shown.vertices[i]; };
    // A different length would make the loops below read past the end of the vertices or the keys.
    if (shown.DeformLength() != static_cast<int>(count))
        return;
    // With no deform there is nothing to mix from: the zeros that resize adds would draw an
    // unweighted mesh in toward its origin. Setup starts from setupAt instead, and for Add it
    // gives the same sum as adding to the setup shape.
    if (deform.empty())
        blend = SpineBlend::Setup;
    const int key = KeyBefore(time);
    if (key < 0)
    {
        // An empty deform means the setup shape, so clearing is enough.
        if (blend == SpineBlend::Setup)
            deform.clear();
        else if (blend == SpineBlend::First)
        {
            if (alpha == 1)
            {
                deform.clear();
                return;
            }
            deform.resize(count, 0.0f);
            // Eases what is there back to the setup shape: a value of 10 with setup 4 and alpha
            // 0.25 becomes 8.5.
            for (size_t i = 0; i < count; ++i)
                deform[i] += (setupAt(i) - deform[i]) * alpha;
        }
        return;
    }
    deform.resize(count, 0.0f);
    const size_t k = static_cast<size_t>(key);
    // The last key has no successor, so it is held: percent stays 0 and both ends are the same
    // key, which keeps k + 1 from being read.
    const bool last = k + 1 >= times.size();
    const float percent =
        last ? 0.0f : curves[k].Evaluate(times[k], 0.0f, times[k + 1], 1.0f, time);
    const std::vector<float>& from = vertices[k];
    const std::vector<float>& to = last ? from : vertices[k + 1];
    for (size_t i = 0; i < count; ++i)
    {
        const float value = from[i] + (to[i] - from[i]) * percent;
        switch (blend)
        {
        case SpineBlend::Setup:
            // Mixes from the setup shape and ignores the current deform: setup 4, key 8 and alpha
            // 0.5 give 6.
            deform[i] = alpha == 1 ? value : setupAt(i) + (value - setupAt(i)) * alpha;
            break;
        case SpineBlend::First:
        case SpineBlend::Replace:
            // Mixes from the current deform, so the result depends on the timelines applied before
            // this one.
            deform[i] = alpha == 1 ? value : deform[i] + (value - deform[i]) * alpha;
            break;
        case SpineBlend::Add:
            // Adds only how far the key departs from the setup shape: setup 4, key 6 and alpha 0.5
            // add 1 to the current value.
            deform[i] += (value - setupAt(i)) * alpha;
            break;
        }
    }
}

// Turns the time since the last key into a frame number. The key gives the starting index, the
// delay per frame and the mode that maps a growing index onto the sequence's frames.
void SpineSequenceTimeline::Apply(SpineSkeleton& skeleton, float, float time, float,
                                  SpineBlend blend, SpineDirection direction) const
{
    SpineSlot& s = skeleton.Slots()[static_cast<size_t>(slot)];
    if (!skeleton.Bones()[static_cast<size_t>(s.bone)].active)
        return;
    if (!s.attachment ||
        (s.attachment != attachment && s.attachment->timelineAttachment != attachment))
        return;
    if (direction == SpineDirection::Out)
    {
        if (blend == SpineBlend::Setup)
            s.sequenceIndex = -1;
        return;
    }
    const int key = KeyBefore(time);
    if (key < 0)
    {
        if (blend == SpineBlend::Setup || blend == SpineBlend::First)
            s.sequenceIndex = -1;
        return;
    }
    const size_t k = static_cast<size_t>(key);
    int index = indices[k];
    const int count = attachment->sequence.count;
    const Mode mode = modes[k];
    // A delay of 0 cannot be divided by, so such a key shows its own index, as Hold does.
    if (mode != Mode::Hold && delays[k] > 0)
    {
        // The small addend keeps a quotient that rounding left just under a whole number, such as
        // 2.9999999, from showing the frame before.
        index += static_cast<int>((time - times[k]) / delays[k] + 0.00001f);
        const int bounce = count * 2 - 2; // frames in one there-and-back
        switch (mode)
        {
        case Mode::Once:
            index = std::min(count - 1, index);
            break;
        case Mode::Loop:
            index %= count;
            break;
        case Mode::PingPong:
            // With 4 frames bounce is 6, and the index runs 0 1 2 3 2 1: 4 folds to 6 - 4 = 2. A
            // single frame makes bounce 0, which must not reach the modulo.
            index = bounce == 0 ? 0 : index % bounce;
            if (index >= count)
                index = bounce - index;
            break;
        case Mode::OnceReverse:
            // Counts down and stays on frame 0: with 4 frames, index 1 gives 2 and index 5 gives
            // 0.
            index = std::max(count - 1 - index, 0);
            break;
        case Mode::LoopReverse:
            index = count - 1 - (index % count);
            break;
        case Mode::PingPongReverse:
            // Starting count - 1 steps into the cycle begins at the last frame: with 4 frames the
            // index runs 3 2 1 0 1 2.
            index = bounce == 0 ? 0 : (index + count - 1) % bounce;
            if (index >= count)
                index = bounce - index;
            break;
        case Mode::Hold:
            break;
        }
    }
    s.sequenceIndex = index;
}

// The mode switches at a key with no mixing. It only sets the bone's field, so it shows once the
// bone is posed again.
void SpineInheritTimeline::Apply(SpineSkeleton& skeleton, float, float time, float,
                                 SpineBlend blend, SpineDirection direction) const
{
    SpineBone& b = skeleton.Bones()[static_cast<size_t>(bone)];
    if (!b.active)
        return;
    if (direction == SpineDirection::Out)
    {
        if (blend == SpineBlend::Setup)
            b.inherit = b.data->inherit;
        return;
    }
    const int key = KeyBefore(time);
    if (key < 0)
    {
        if (blend == SpineBlend::Setup || blend == SpineBlend::First)
            b.inherit = b.data->inherit;
        return;
    }
    b.inherit = modes[static_cast<size_t>(key)];
}

// Resets physics when the step from lastTime to time crosses a key. With keys at 0.5 and 1.0, a
// step from 0.4 to 0.6 resets, 0.6 to 0.9 does not, and 0.9 to 1.1 does. Several keys crossed in
// one step cause one reset. A negative constraint means every active one.
void SpinePhysicsResetTimeline::Apply(SpineSkeleton& skeleton, float lastTime, float time, float,
                                      SpineBlend, SpineDirection) const
{
    std::vector<SpinePhysicsConstraint>& all = skeleton.PhysicsConstraints();
    if (constraint >= 0 && !all[static_cast<size_t>(constraint)].active)
        return;
    if (lastTime > time)
    {
        // Looped past the end: the keys after the last frame, then from the start.
        Apply(skeleton, lastTime, FLT_MAX, 1, SpineBlend::Setup, SpineDirection::In);
        // Before any key at 0 or later, so a key at the very start counts as crossed again after
        // the loop.
        lastTime = -1;
    }
    else if (lastTime >= times.back())
        return;
    if (time < times.front())
        return;
    // The return above for lastTime at or past the last key ensures that passed + 1 exists. Before
    // the first key the left side of the test is true, so the index is not used.
    const int passed = KeyBefore(lastTime);
    if (lastTime < times.front() || time >= times[static_cast<size_t>(passed) + 1])
    {
        if (constraint >= 0)
            all[static_cast<size_t>(constraint)].Reset(skeleton);
        else
            for (SpinePhysicsConstraint& p : all)
                if (p.active)
                    p.Reset(skeleton);
    }
}
