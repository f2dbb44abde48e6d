/*
 * Plays animations on numbered tracks and crossfades from one to the next on the same track.
 * Setting an animation puts a new entry in front of the old one, which it then owns as the start
 * of a chain of fades. Update moves the clocks and drops finished fades; Apply then poses the
 * skeleton, lower tracks first and, within a track, the oldest entry first, so each blends over
 * what is already there. A change to a chain raises animationsChanged, and the next Apply works
 * out again how every timeline blends before it uses any of them.
 */
#include "SpineAnimationState.h"

#include "SpineAnimation.h"
#include "SpineSkeleton.h"
#include "SpineSkeletonData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// How an entry's timeline is applied while others are mixed with it.
enum Mode
{
    Subsequent, // an earlier timeline sets the same thing: blend over it
    First,      // the first to set it: from the setup pose
    HoldSubsequent,
    HoldFirst, // the entry mixing in sets it too: hold at full weight until that is done
    HoldMix    // ... and so does a later one still mixing in: fade as that one comes in
};
} // namespace

// The newest entry of a track owns the one it fades from through mixingFrom, and so on down the
// chain. mixingTo is the unowned way back, null on the newest, and has to be mended whenever an
// entry is taken out.
struct SpineAnimationState::Entry
{
    const SpineAnimation* animation = nullptr;
    bool loop = false;
    std::unique_ptr<Entry> mixingFrom;
    Entry* mixingTo = nullptr;
    // Apply stores the time it posed in the next... fields and Update moves it to the ...Last
    // ones, so timelines are given the time of the previous Apply. Both start at -1.
    float animationEnd = 0, animationLast = -1, nextAnimationLast = -1;
    float trackTime = 0, trackLast = -1, nextTrackLast = -1;
    bool applied = false;
    // mixTime and mixDuration measure the fade into this entry, not out of it. totalAlpha sums the
    // weights its timelines had when last applied as the outgoing entry.
    float mixTime = 0, mixDuration = 0, interruptAlpha = 1, totalAlpha = 0;
    // Runs parallel to animation->timelines, as does timelineHoldMix, whose pointers are set for
    // HoldMix alone. ComputeHold fills both.
    std::vector<int> timelineMode;
    std::vector<Entry*> timelineHoldMix;
    std::vector<float> timelinesRotation; // per rotate timeline: turned so far, last step

    float AnimationTime() const
    {
        if (loop)
        {
            // fmod by zero would give NaN, so an animation without length stays at 0.
            if (animationEnd == 0)
                return 0;
            // Playing backwards takes the clock below zero: wrap it into the loop too.
            const float t = std::fmod(trackTime, animationEnd);
            // With a length of 2, a clock of 5 gives 1 and a clock of -0.5 gives 1.5.
            return t < 0 ? t + animationEnd : t;
        }
        return std::clamp(trackTime, 0.0f, animationEnd);
    }
};

SpineAnimationState::SpineAnimationState(const SpineSkeletonData& data) : data(data) {}

SpineAnimationState::~SpineAnimationState() = default;

// Returns whether the name was found; an unknown name leaves the track playing what it had.
bool SpineAnimationState::SetAnimationByName(int track, const std::string& name, bool loop)
{
    const SpineAnimation* animation = data.FindAnimation(name);
    if (!animation)
        return false;
    SetAnimation(track, animation, loop);
    return true;
}

void SpineAnimationState::SetAnimation(int track, const SpineAnimation* animation, bool loop)
{
    if (track < 0 || track >= maxTracks || !animation)
        return;
    // Tracks skipped over by the resize stay null, which is why every loop over them tests for
    // that.
    if (tracks.size() <= static_cast<size_t>(track))
        tracks.resize(static_cast<size_t>(track) + 1);
    std::unique_ptr<Entry>& slot = tracks[static_cast<size_t>(track)];
    if (slot && !slot->applied)
    {
        // Never applied: drop it and mix from what it was mixing from.
        std::unique_ptr<Entry> from = std::move(slot->mixingFrom);
        // mixingFrom was moved out first because this assignment destroys the entry that owned it.
        // The survivor's mixingTo would then point at freed memory, hence the reset below.
        slot = std::move(from);
        if (slot)
            slot->mixingTo = nullptr;
    }
    auto entry = std::make_unique<Entry>();
    entry->animation = animation;
    entry->loop = loop;
    entry->animationEnd = animation->duration;
    // With nothing before it on the track there is nothing to fade from, and the entry starts at
    // full weight.
    entry->mixDuration = slot ? defaultMix : 0.0f;
    if (slot)
    {
        Entry& from = *slot;
        from.mixingTo = entry.get();
        // An entry interrupted halfway, 0.1 into a fade of 0.2, passes on 0.5. What it fades from
        // then goes on at no more than that share instead of jumping back to full weight.
        if (from.mixingFrom && from.mixDuration > 0)
            entry->interruptAlpha *= std::min(1.0f, from.mixTime / from.mixDuration);
        // Once emptied, the vector no longer has two floats per timeline, which ApplyMixingFrom
        // takes as a first frame and so chooses the turning direction afresh.
        from.timelinesRotation.clear(); // it may have been mixing in
        entry->mixingFrom = std::move(slot);
    }
    slot = std::move(entry);
    animationsChanged = true;
}

void SpineAnimationState::ClearTracks()
{
    // Destroys each entry along with the chain it owns. The skeleton keeps its pose, as nothing is
    // written to it here.
    tracks.clear();
    animationsChanged = true;
}

void SpineAnimationState::Update(float delta)
{
    for (std::unique_ptr<Entry>& track : tracks)
    {
        if (!track)
            continue;
        Entry& current = *track;
        current.animationLast = current.nextAnimationLast;
        current.trackLast = current.nextTrackLast;
        if (current.mixingFrom && UpdateMixingFrom(current, delta))
        {
            current.mixingFrom.reset(); // every mix before it is done
            animationsChanged = true;
        }
        current.trackTime += delta;
    }
}

// Works from the oldest fade up and returns true once the fade into this entry and all those
// before it are over, which lets Update drop the whole chain.
bool SpineAnimationState::UpdateMixingFrom(Entry& to, float delta)
{
    Entry* from = to.mixingFrom.get();
    if (!from)
        return true;
    const bool finished = UpdateMixingFrom(*from, delta);
    from->animationLast = from->nextAnimationLast;
    from->trackLast = from->nextTrackLast;
    // A fade of zero length counts as over from the start. Waiting until the entry was applied
    // gives ApplyMixingFrom its one frame to take back the old values.
    if (to.applied)
    {
        // Neither has moved yet: the one mixed from is dropped at once.
        const bool discard = to.mixTime == 0 && from->mixTime == 0;
        if (to.mixTime >= to.mixDuration || discard)
        {
            // An outgoing entry that still holds a property at some weight stays in the chain
            // although its own fade is over; removing it early would make that property jump.
            if (from->totalAlpha == 0 || to.mixDuration == 0 || discard)
            {
                // Entries further back were weighted by from's interruptAlpha, so it is taken over
                // before the assignment to mixingFrom destroys from.
                to.interruptAlpha = from->interruptAlpha;
                std::unique_ptr<Entry> before = std::move(from->mixingFrom);
                if (before)
                    before->mixingTo = &to;
                to.mixingFrom = std::move(before);
                animationsChanged = true;
            }
            // Returning here stops both clocks: an entry kept only for its held values stays at
            // the time it had reached.
            return finished;
        }
    }
    from->trackTime += delta;
    // Playing backwards runs the animations back but the crossover still forward.
    to.mixTime += std::fabs(delta);
    return false;
}

void SpineAnimationState::Apply(SpineSkeleton& skeleton)
{
    // Has to come first, since the loops below index timelineMode, which is empty on a new entry.
    if (animationsChanged)
        AnimationsChanged();
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        if (!tracks[i])
            continue;
        Entry& current = *tracks[i];
        // Track 0 lays the pose down; the setup pose shows before its first keys.
        const SpineBlend blend = i == 0 ? SpineBlend::First : SpineBlend::Replace;
        // The outgoing entries are posed first, and the share of the fade done so far becomes the
        // weight of the current one over them.
        float alpha = 1;
        if (current.mixingFrom)
            alpha *= ApplyMixingFrom(current, skeleton, blend);
        bool attachments = alpha >= 0;
        const float animationLast = current.animationLast;
        const float time = current.AnimationTime();
        const auto& timelines = current.animation->timelines;
        // At full weight on the lowest track nothing shows through from below, so neither the
        // modes nor the remembered rotations are needed.
        if (i == 0 && alpha == 1)
        {
            attachments = true;
            for (const auto& t : timelines)
                if (t->kind == SpineTimeline::Kind::Attachment)
                    ApplyAttachments(static_cast<const SpineAttachmentTimeline&>(*t), skeleton,
                                     time, blend, attachments);
                else
                    t->Apply(skeleton, animationLast, time, alpha, blend, SpineDirection::In);
        }
        else
        {
            const bool firstFrame = current.timelinesRotation.size() != timelines.size() * 2;
            if (firstFrame)
                current.timelinesRotation.assign(timelines.size() * 2, 0.0f);
            for (size_t k = 0; k < timelines.size(); ++k)
            {
                const SpineTimeline& t = *timelines[k];
                // A timeline that is first to set its property starts from the setup pose, so
                // repeated frames don't pile up: setup 10, key 30 and weight 0.25 give 15 each
                // time.
                const SpineBlend timelineBlend =
                    current.timelineMode[k] == Subsequent ? blend : SpineBlend::Setup;
                if (t.kind == SpineTimeline::Kind::Values &&
                    static_cast<const SpineCurveTimeline&>(t).IsRotate())
                    ApplyRotate(static_cast<const SpineCurveTimeline&>(t), skeleton, time, alpha,
                                timelineBlend, current.timelinesRotation, k * 2, firstFrame);
                else if (t.kind == SpineTimeline::Kind::Attachment)
                    ApplyAttachments(static_cast<const SpineAttachmentTimeline&>(t), skeleton, time,
                                     blend, attachments);
                else
                    t.Apply(skeleton, animationLast, time, alpha, timelineBlend,
                            SpineDirection::In);
            }
        }
        current.nextAnimationLast = time;
        current.nextTrackLast = current.trackTime;
        current.applied = true;
    }
    // Slots whose attachment only an animation mixing out (or nothing) keyed this frame
    // go back to their setup attachment.
    const int setupState = unkeyedState + 1;
    for (size_t i = 0; i < skeleton.Slots().size(); ++i)
        if (skeleton.Slots()[i].attachmentState == setupState)
        {
            const SpineSlotData& slot = *skeleton.Slots()[i].data;
            skeleton.SetAttachment(static_cast<int>(i),
                                   slot.hasAttachment ? std::optional<std::string>(slot.attachment)
                                                      : std::nullopt);
        }
    // Stepping by two makes all of this frame's marks old without touching the slots. From 4, a
    // frame marks with 5 or 6; the next starts at 6 and counts both as unmarked.
    unkeyedState += 2;
}

// Poses the entry being left, after any that it was itself fading from, and returns how far the
// fade has come, from 0 to 1.
float SpineAnimationState::ApplyMixingFrom(Entry& to, SpineSkeleton& skeleton, SpineBlend blend)
{
    Entry& from = *to.mixingFrom;
    if (from.mixingFrom)
        ApplyMixingFrom(from, skeleton, blend);
    float mix;
    if (to.mixDuration == 0)
    {
        // Switching at once: one frame that takes back what the old animation set.
        mix = 1;
        if (blend == SpineBlend::First)
            blend = SpineBlend::Setup;
    }
    else
    {
        mix = std::min(1.0f, to.mixTime / to.mixDuration);
        if (blend != SpineBlend::First)
            blend = SpineBlend::Replace;
    }
    const auto& timelines = from.animation->timelines;
    // With interruptAlpha 0.5 and the fade at 0.4, held timelines weigh 0.5 and fading ones 0.3.
    const float alphaHold = to.interruptAlpha, alphaMix = alphaHold * (1 - mix);
    const float animationLast = from.animationLast, time = from.AnimationTime();
    const bool firstFrame = from.timelinesRotation.size() != timelines.size() * 2;
    if (firstFrame)
        from.timelinesRotation.assign(timelines.size() * 2, 0.0f);
    from.totalAlpha = 0;
    for (size_t i = 0; i < timelines.size(); ++i)
    {
        const SpineTimeline& t = *timelines[i];
        SpineBlend timelineBlend;
        float alpha;
        switch (from.timelineMode[i])
        {
        case Subsequent:
            // Skipping also keeps it out of totalAlpha, so a draw order alone doesn't keep the
            // entry in the chain.
            if (t.kind == SpineTimeline::Kind::DrawOrder)
                continue; // the new animation's draw order shows from the start
            timelineBlend = blend;
            alpha = alphaMix;
            break;
        case First:
            timelineBlend = SpineBlend::Setup;
            alpha = alphaMix;
            break;
        case HoldSubsequent:
            timelineBlend = blend;
            alpha = alphaHold;
            break;
        case HoldFirst:
            timelineBlend = SpineBlend::Setup;
            alpha = alphaHold;
            break;
        default:
        {
            timelineBlend = SpineBlend::Setup;
            const Entry& holdMix = *from.timelineHoldMix[i];
            // ComputeHold picks only entries with a mixDuration above zero, so the division holds.
            // At 0.05 of 0.2 the weight is 0.75 of alphaHold.
            alpha = alphaHold * std::max(0.0f, 1 - holdMix.mixTime / holdMix.mixDuration);
            break;
        }
        }
        from.totalAlpha += alpha;
        if (t.kind == SpineTimeline::Kind::Values &&
            static_cast<const SpineCurveTimeline&>(t).IsRotate())
            ApplyRotate(static_cast<const SpineCurveTimeline&>(t), skeleton, time, alpha,
                        timelineBlend, from.timelinesRotation, i * 2, firstFrame);
        else if (t.kind == SpineTimeline::Kind::Attachment)
            ApplyAttachments(static_cast<const SpineAttachmentTimeline&>(t), skeleton, time,
                             timelineBlend, false);
        else
            t.Apply(skeleton, animationLast, time, alpha, timelineBlend, SpineDirection::Out);
    }
    from.nextAnimationLast = time;
    from.nextTrackLast = from.trackTime;
    from.applied = true;
    return mix;
}

// Adds a weighted turn to the bone. rotations[i] keeps the whole turn, which may pass 180 degrees
// or a full circle, and rotations[i + 1] the last short difference.
void SpineAnimationState::ApplyRotate(const SpineCurveTimeline& timeline, SpineSkeleton& skeleton,
                                      float time, float alpha, SpineBlend blend,
                                      std::vector<float>& rotations, size_t i,
                                      bool firstFrame) const
{
    if (firstFrame)
        rotations[i] = 0;
    if (alpha == 1)
    {
        timeline.Apply(skeleton, 0, time, 1, blend, SpineDirection::In);
        return;
    }
    SpineBone& bone = skeleton.Bones()[static_cast<size_t>(timeline.target)];
    if (!bone.active)
        return;
    const float setup = bone.data->rotation;
    float r1, r2;
    if (time < timeline.times.front())
    {
        if (blend == SpineBlend::Setup)
            bone.rotation = setup;
        // Before the first key only First goes on, easing the bone from its present angle towards
        // setup; Replace leaves it alone.
        if (blend != SpineBlend::First)
            return;
        r1 = bone.rotation;
        r2 = setup;
    }
    else
    {
        r1 = blend == SpineBlend::Setup ? setup : bone.rotation;
        r2 = setup + timeline.Value(0, time);
    }
    // Mix the short way round as seen on the first frame, and keep turning that way when
    // the difference later crosses half a turn.
    float total, diff = r2 - r1;
    // Brings the difference above -180 and up to 180: 350 becomes -10, while 180 stays.
    diff -= std::ceil(diff / 360 - 0.5f) * 360;
    if (diff == 0)
        total = rotations[i];
    else
    {
        const float lastTotal = firstFrame ? 0 : rotations[i];
        const float lastDiff = firstFrame ? diff : rotations[i + 1];
        const float loops = lastTotal - std::fmod(lastTotal, 360.0f);
        total = diff + loops;
        bool current = diff >= 0, dir = lastTotal >= 0;
        // A sign change from a small difference is a real pass through zero: 10 then -5 simply
        // gives -5. From a large one it is the wrap at half a turn, left to the last test below.
        if (std::fabs(lastDiff) <= 90 && SpineMath::Sign(lastDiff) != SpineMath::Sign(diff))
        {
            // Passing zero near a full circle completes it: a total of 350 followed by a
            // difference of 5 becomes 365, not 5.
            if (std::fabs(lastTotal - loops) > 180)
            {
                total += 360 * SpineMath::Sign(lastTotal);
                dir = current;
            }
            else if (loops != 0)
                total -= 360 * SpineMath::Sign(lastTotal);
            else
                dir = current;
        }
        // Keeps the turn going the same way past 180: after 170, a difference of -170 becomes 190.
        if (dir != current)
            total += 360 * SpineMath::Sign(lastTotal);
        rotations[i] = total;
    }
    rotations[i + 1] = diff;
    bone.rotation = r1 + total * alpha;
}

// Attachments can't be blended, so there is no weight: the key's name is shown outright. The
// attachments flag says whether this counts as keyed for the frame or may be undone at the end of
// Apply.
void SpineAnimationState::ApplyAttachments(const SpineAttachmentTimeline& timeline,
                                           SpineSkeleton& skeleton, float time, SpineBlend blend,
                                           bool attachments) const
{
    SpineSlot& slot = skeleton.Slots()[static_cast<size_t>(timeline.slot)];
    if (!skeleton.Bones()[static_cast<size_t>(slot.bone)].active)
        return;
    const int key = timeline.KeyBefore(time);
    if (key < 0)
    {
        if (blend == SpineBlend::Setup || blend == SpineBlend::First)
            ShowAttachment(skeleton, timeline.slot,
                           slot.data->hasAttachment ? &slot.data->attachment : nullptr,
                           attachments);
    }
    else
    {
        const std::optional<std::string>& name = timeline.names[static_cast<size_t>(key)];
        ShowAttachment(skeleton, timeline.slot, name ? &*name : nullptr, attachments);
    }
    // Not set by an animation coming in: the setup attachment, unless one sets it later.
    if (slot.attachmentState <= unkeyedState)
        slot.attachmentState = unkeyedState + 1;
}

// A null name empties the slot. The higher mark outranks the one set in ApplyAttachments, so a
// keyed slot isn't put back to setup.
void SpineAnimationState::ShowAttachment(SpineSkeleton& skeleton, int slot, const std::string* name,
                                         bool attachments) const
{
    skeleton.SetAttachment(slot, name ? std::optional<std::string>(*name) : std::nullopt);
    if (attachments)
        skeleton.Slots()[static_cast<size_t>(slot)].attachmentState = unkeyedState + 2;
}

void SpineAnimationState::AnimationsChanged()
{
    animationsChanged = false;
    propertyIds.clear();
    for (const std::unique_ptr<Entry>& track : tracks)
    {
        Entry* entry = track.get();
        if (!entry)
            continue;
        // Goes down to the oldest entry and back up, matching the order in Apply. propertyIds is
        // shared by all tracks, so a higher track counts as later than a lower one.
        while (entry->mixingFrom)
            entry = entry->mixingFrom.get();
        for (; entry; entry = entry->mixingTo)
            ComputeHold(*entry);
    }
}

void SpineAnimationState::ComputeHold(Entry& entry)
{
    const Entry* to = entry.mixingTo;
    const auto& timelines = entry.animation->timelines;
    entry.timelineMode.assign(timelines.size(), Subsequent);
    entry.timelineHoldMix.assign(timelines.size(), nullptr);
    for (size_t i = 0; i < timelines.size(); ++i)
    {
        const SpineTimeline& t = *timelines[i];
        bool added = false;
        // The insert stands before the || so that every id is recorded, even after one was found
        // to be new.
        for (uint64_t id : t.propertyIds)
            added = propertyIds.insert(id).second || added;
        if (!added)
        {
            entry.timelineMode[i] = Subsequent;
            continue;
        }
        if (!to || t.kind == SpineTimeline::Kind::Attachment ||
            t.kind == SpineTimeline::Kind::DrawOrder || !to->animation->HasProperty(t.propertyIds))
        {
            entry.timelineMode[i] = First;
            continue;
        }
        // Holding avoids a dip when both set the same value. With setup 0 and both at 30, fading
        // out to 15 and blending in at half gives 22.5; held, it stays 30.
        entry.timelineMode[i] = HoldFirst;
        // Looks for the first later entry that doesn't set the property. If A and B turn a bone
        // and C doesn't, A's hold has to fade as C comes in; if all of them set it, it stays
        // HoldFirst.
        for (Entry* next = to->mixingTo; next; next = next->mixingTo)
        {
            if (next->animation->HasProperty(t.propertyIds))
                continue;
            if (next->mixDuration > 0)
            {
                entry.timelineMode[i] = HoldMix;
                entry.timelineHoldMix[i] = next;
            }
            break;
        }
    }
}

const SpineAnimation* SpineAnimationState::Current(int track) const
{
    if (track < 0 || static_cast<size_t>(track) >= tracks.size() ||
        !tracks[static_cast<size_t>(track)])
        return nullptr;
    return tracks[static_cast<size_t>(track)]->animation;
}

// Gives 0 for an empty or unknown track as well as at the start; Current tells them apart.
float SpineAnimationState::AnimationTime(int track) const
{
    if (!Current(track))
        return 0.0f;
    return tracks[static_cast<size_t>(track)]->AnimationTime();
}

const SpineAnimation* SpineAnimationState::MixingFrom(int track) const
{
    if (!Current(track))
        return nullptr;
    // Only the entry directly before the current one is reported, and none once Update has dropped
    // it.
    const Entry* from = tracks[static_cast<size_t>(track)]->mixingFrom.get();
    return from ? from->animation : nullptr;
}
