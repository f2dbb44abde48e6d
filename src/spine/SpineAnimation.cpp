/*
 * Poses a skeleton from animation keys. An animation wraps the time and runs its timelines in
 * their stored order; a curve timeline evaluates each channel at that time, resolves the channel
 * to a number on the skeleton and writes back a mix of current, setup and key value. Timelines are
 * not changed by playing: the outcome rests on the arguments and on what the skeleton holds, so
 * the order of calls matters. Property ids, indexed once the timelines are filled, tell which
 * animations touch the same things.
 */
#include "SpineAnimation.h"

#include "SpineSkeleton.h"
#include "SpineSkeletonData.h"

#include <algorithm>
#include <cmath>

// The property takes the upper 32 bits and the index the lower, so two different pairs never give
// the same id: ScaleX (3) on bone 5 is 0x300000005.
uint64_t SpinePropertyId(SpineProperty property, uint32_t index)
{
    return (static_cast<uint64_t>(property) << 32) | index;
}

// Finds the first key later than time and steps back one, so a key exactly at time counts as
// reached, and of several keys at one time the last is taken. Times 0, 1, 1, 2 at time 1 give
// index 2. The search needs ascending times.
int SpineTimeline::KeyBefore(float time) const
{
    const auto after = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<int>(after - times.begin()) - 1;
}

namespace
{
using C = SpineChannel;

// How a channel's keys meet the current value.
enum class Semantic
{
    Relative, // keys are offsets from the setup value
    Scale,    // keys multiply the setup value
    Absolute, // keys are the value
    Colour    // absolute, held within 0..1
};

Semantic SemanticOf(SpineChannel c)
{
    switch (c)
    {
    case C::Rotate:
    case C::TranslateX:
    case C::TranslateY:
    case C::ShearX:
    case C::ShearY:
        return Semantic::Relative;
    case C::ScaleX:
    case C::ScaleY:
        return Semantic::Scale;
    case C::Red:
    case C::Green:
    case C::Blue:
    case C::Alpha:
    case C::DarkRed:
    case C::DarkGreen:
    case C::DarkBlue:
        return Semantic::Colour;
    default:
        return Semantic::Absolute;
    }
}

// The value a channel drives on one target, and its setup value. Mass is driven through
// its inverse, which is what the simulation keeps.
struct Target
{
    float* value = nullptr;
    float setup = 0;
    bool inverse = false;
    // A stored inverse of 0.25 reads as a mass of 4, and setting 2 stores 0.5. Blending thus works
    // on the mass, not on its inverse.
    float Get() const { return inverse ? 1.0f / *value : *value; }
    void Set(float v) const { *value = inverse ? 1.0f / v : v; }
};

Target Physics(SpinePhysicsConstraint& p, SpineChannel c)
{
    const SpinePhysicsConstraintData& d = *p.data;
    switch (c)
    {
    case C::PhysicsInertia:
        return {&p.inertia, d.inertia};
    case C::PhysicsStrength:
        return {&p.strength, d.strength};
    case C::PhysicsDamping:
        return {&p.damping, d.damping};
    case C::PhysicsMass:
        // The setup value is turned into a mass too, so that it can be mixed with what Get
        // returns.
        return {&p.massInverse, 1.0f / d.massInverse, true};
    case C::PhysicsWind:
        return {&p.wind, d.wind};
    case C::PhysicsGravity:
        return {&p.gravity, d.gravity};
    default:
        return {&p.mix, d.mix};
    }
}

bool TakesSharedValue(const SpinePhysicsConstraintData& d, SpineChannel c)
{
    switch (c)
    {
    case C::PhysicsInertia:
        return d.inertiaGlobal;
    case C::PhysicsStrength:
        return d.strengthGlobal;
    case C::PhysicsDamping:
        return d.dampingGlobal;
    case C::PhysicsMass:
        return d.massGlobal;
    case C::PhysicsWind:
        return d.windGlobal;
    case C::PhysicsGravity:
        return d.gravityGlobal;
    default:
        return d.mixGlobal;
    }
}

// No value for a target that is switched off by the skin.
Target Resolve(SpineSkeleton& skeleton, SpineChannel c, int index)
{
    const size_t i = static_cast<size_t>(index);
    // These range tests rely on the order in which SpineChannel is declared: the channels of each
    // kind of target stand together, and earlier groups have already returned. A channel added in
    // the wrong place would be looked up in the wrong list.
    if (c <= C::ShearY)
    {
        SpineBone& b = skeleton.Bones()[i];
        if (!b.active)
            return {};
        const SpineBoneData& s = *b.data;
        switch (c)
        {
        case C::Rotate:
            return {&b.rotation, s.rotation};
        case C::TranslateX:
            return {&b.x, s.x};
        case C::TranslateY:
            return {&b.y, s.y};
        case C::ScaleX:
            return {&b.scaleX, s.scaleX};
        case C::ScaleY:
            return {&b.scaleY, s.scaleY};
        case C::ShearX:
            return {&b.shearX, s.shearX};
        default:
            return {&b.shearY, s.shearY};
        }
    }
    if (c <= C::DarkBlue)
    {
        SpineSlot& slot = skeleton.Slots()[i];
        // A slot counts as switched off when its bone is.
        if (!skeleton.Bones()[static_cast<size_t>(slot.bone)].active)
            return {};
        // Red to Alpha give 0 to 3, the dark channels 4 to 6. DarkGreen is 5 and so drives
        // dark[1].
        const int k = static_cast<int>(c) - static_cast<int>(C::Red);
        if (k < 4)
            return {&slot.colour[k], slot.data->colour[k]};
        return {&slot.dark[k - 4], slot.data->dark[k - 4]};
    }
    if (c <= C::IkSoftness)
    {
        SpineIkConstraint& ik = skeleton.IkConstraints()[i];
        if (!ik.active)
            return {};
        return c == C::IkMix ? Target{&ik.mix, ik.data->mix}
                             : Target{&ik.softness, ik.data->softness};
    }
    if (c <= C::TransformShearY)
    {
        SpineTransformConstraint& t = skeleton.TransformConstraints()[i];
        if (!t.active)
            return {};
        const SpineTransformConstraintData& d = *t.data;
        switch (c)
        {
        case C::TransformRotate:
            return {&t.mixRotate, d.mixRotate};
        case C::TransformX:
            return {&t.mixX, d.mixX};
        case C::TransformY:
            return {&t.mixY, d.mixY};
        case C::TransformScaleX:
            return {&t.mixScaleX, d.mixScaleX};
        case C::TransformScaleY:
            return {&t.mixScaleY, d.mixScaleY};
        default:
            return {&t.mixShearY, d.mixShearY};
        }
    }
    if (c <= C::PathY)
    {
        SpinePathConstraint& p = skeleton.PathConstraints()[i];
        if (!p.active)
            return {};
        const SpinePathConstraintData& d = *p.data;
        switch (c)
        {
        case C::PathPosition:
            return {&p.position, d.position};
        case C::PathSpacing:
            return {&p.spacing, d.spacing};
        case C::PathRotate:
            return {&p.mixRotate, d.mixRotate};
        case C::PathX:
            return {&p.mixX, d.mixX};
        default:
            return {&p.mixY, d.mixY};
        }
    }
    SpinePhysicsConstraint& p = skeleton.PhysicsConstraints()[i];
    if (!p.active)
        return {};
    return Physics(p, c);
}

// Works out a channel's new value without touching the skeleton. First and Replace are treated
// alike here, both starting from the current value; they part only before the first key.
float Blended(Semantic semantic, float current, float setup, float value, float alpha,
              SpineBlend blend, SpineDirection direction)
{
    using B = SpineBlend;
    switch (semantic)
    {
    case Semantic::Relative:
        if (blend == B::Setup)
            return setup + value * alpha;
        if (blend == B::Add)
            return current + value * alpha;
        // The goal is setup plus key, approached from the current value. With setup 10, key 20,
        // current 50 and alpha 0.5 the result is 50 + (30 - 50) * 0.5 = 40.
        return current + (value + setup - current) * alpha;
    case Semantic::Scale:
    {
        // From here on value is the whole scale, key times setup. Add brings in only its distance
        // from setup: setup 2, key 1.5 and current 2.5 give 2.5 + 3 - 2 = 3.5 at full alpha.
        value *= setup;
        if (alpha == 1)
            return blend == B::Add ? current + value - setup : value;
        if (blend == B::Add)
            return current + (value - setup) * alpha;
        const float from = blend == B::Setup ? setup : current;
        // Mixing out keeps the sign of the pose left; mixing in takes the key's sign.
        if (direction == SpineDirection::Out)
            return from + (std::fabs(value) * SpineMath::Sign(from) - from) * alpha;
        // Flipping the start to the key's sign keeps the mix from passing through zero. From -2 to
        // 3 at alpha 0.5 it starts at 2 and gives 2.5, where a plain mix would give 0.5.
        const float s = std::fabs(from) * SpineMath::Sign(value);
        return s + (value - s) * alpha;
    }
    case Semantic::Absolute:
        if (blend == B::Setup)
            return setup + (value - setup) * alpha;
        // Add ends up here as well, so on absolute channels it mixes toward the key and sums
        // nothing.
        return current + (value - current) * alpha;
    case Semantic::Colour:
        // At full alpha the blend makes no difference: even Add yields the key's colour.
        if (alpha == 1)
            return std::clamp(value, 0.0f, 1.0f);
        if (blend == B::Setup)
            current = setup;
        return std::clamp(current + (value - current) * alpha, 0.0f, 1.0f);
    }
    return current;
}

// Before a timeline's first key: Setup goes back to the setup value, First mixes toward
// it, the others leave the value be. False when the value is left alone.
bool BeforeFirst(float& current, float setup, float alpha, SpineBlend blend)
{
    // Setup takes no notice of alpha and goes back at once. First with current 4, setup 2 and
    // alpha 0.25 gives 3.5.
    if (blend == SpineBlend::Setup)
        current = setup;
    else if (blend == SpineBlend::First)
        current += (setup - current) * alpha;
    else
        return false;
    return true;
}
} // namespace

// With two channels, the second value of key 3 is values[7] and the one it runs toward is
// values[9]. From the last key on its value is held, as there is no next key to run to. The max
// turns the -1 of KeyBefore into key 0, since as a size_t it would be a huge index.
float SpineCurveTimeline::Value(size_t c, float time) const
{
    const size_t n = channels.size();
    const size_t k = static_cast<size_t>(std::max(KeyBefore(time), 0));
    const float v1 = values[k * n + c];
    if (k + 1 >= times.size())
        return v1;
    return curves[k * n + c].Evaluate(times[k], v1, times[k + 1], values[(k + 1) * n + c], time);
}

// The unnamed parameter is lastTime, which numeric keys have no use for. The timeline must hold at
// least one key, because the first time is read straight away.
void SpineCurveTimeline::Apply(SpineSkeleton& skeleton, float, float time, float alpha,
                               SpineBlend blend, SpineDirection direction) const
{
    const bool before = time < times.front();
    // Only the first channel is used for a shared value.
    if (target < 0)
    {
        // One value for every physics constraint that takes the shared one.
        const float value = before ? 0.0f : Value(0, time);
        for (SpinePhysicsConstraint& p : skeleton.PhysicsConstraints())
        {
            // The flag is looked up for this channel alone, so a constraint may share the wind and
            // still keep its own gravity.
            if (!p.active || !TakesSharedValue(*p.data, channels[0]))
                continue;
            const Target t = Physics(p, channels[0]);
            float current = t.Get();
            if (before ? BeforeFirst(current, t.setup, alpha, blend) : true)
                t.Set(before ? current
                             : Blended(Semantic::Absolute, current, t.setup, value, alpha, blend,
                                       direction));
        }
        return;
    }
    for (size_t c = 0; c < channels.size(); ++c)
    {
        const Target t = Resolve(skeleton, channels[c], target);
        // All channels have the one target, so an inactive target ends the loop for the rest as
        // well.
        if (!t.value)
            return;
        const Semantic semantic = SemanticOf(channels[c]);
        float current = t.Get();
        if (before)
        {
            if (BeforeFirst(current, t.setup, alpha, blend))
                t.Set(semantic == Semantic::Colour ? std::clamp(current, 0.0f, 1.0f) : current);
            continue;
        }
        t.Set(Blended(semantic, current, t.setup, Value(c, time), alpha, blend, direction));
    }
}

// Translates channels into properties, storing each id once. An rgba timeline gets two ids, Rgb
// and Alpha, and so overlaps both an rgb and an alpha timeline, which do not overlap each other.
// Target and channels must be set first.
void SpineCurveTimeline::FillPropertyIds()
{
    propertyIds.clear();
    // A shared target of -1 becomes 0xFFFFFFFF, so its id differs from that of any single
    // constraint.
    const uint32_t index = static_cast<uint32_t>(target);
    for (SpineChannel c : channels)
    {
        SpineProperty p = SpineProperty::Rotate;
        switch (c)
        {
        case C::Rotate:
            p = SpineProperty::Rotate;
            break;
        case C::TranslateX:
            p = SpineProperty::X;
            break;
        case C::TranslateY:
            p = SpineProperty::Y;
            break;
        case C::ScaleX:
            p = SpineProperty::ScaleX;
            break;
        case C::ScaleY:
            p = SpineProperty::ScaleY;
            break;
        case C::ShearX:
            p = SpineProperty::ShearX;
            break;
        case C::ShearY:
            p = SpineProperty::ShearY;
            break;
        case C::Red:
        case C::Green:
        case C::Blue:
            p = SpineProperty::Rgb;
            break;
        case C::Alpha:
            p = SpineProperty::Alpha;
            break;
        case C::DarkRed:
        case C::DarkGreen:
        case C::DarkBlue:
            p = SpineProperty::Rgb2;
            break;
        case C::IkMix:
        case C::IkSoftness:
            p = SpineProperty::Ik;
            break;
        case C::PathPosition:
            p = SpineProperty::PathPosition;
            break;
        case C::PathSpacing:
            p = SpineProperty::PathSpacing;
            break;
        case C::PathRotate:
        case C::PathX:
        case C::PathY:
            p = SpineProperty::PathMix;
            break;
        case C::PhysicsInertia:
            p = SpineProperty::PhysicsInertia;
            break;
        case C::PhysicsStrength:
            p = SpineProperty::PhysicsStrength;
            break;
        case C::PhysicsDamping:
            p = SpineProperty::PhysicsDamping;
            break;
        case C::PhysicsMass:
            p = SpineProperty::PhysicsMass;
            break;
        case C::PhysicsWind:
            p = SpineProperty::PhysicsWind;
            break;
        case C::PhysicsGravity:
            p = SpineProperty::PhysicsGravity;
            break;
        case C::PhysicsMix:
            p = SpineProperty::PhysicsMix;
            break;
        default:
            // The transform constraint channels are what is left; all of them count as one
            // property.
            p = SpineProperty::Transform;
            break;
        }
        const uint64_t id = SpinePropertyId(p, index);
        if (std::find(propertyIds.begin(), propertyIds.end(), id) == propertyIds.end())
            propertyIds.push_back(id);
    }
}

void SpineIkTimeline::Apply(SpineSkeleton& skeleton, float lastTime, float time, float alpha,
                            SpineBlend blend, SpineDirection direction) const
{
    SpineIkConstraint& ik = skeleton.IkConstraints()[static_cast<size_t>(target)];
    if (!ik.active)
        return;
    // Mix and softness are blended by the base class. The three switches below cannot be blended,
    // so alpha plays no part in them.
    SpineCurveTimeline::Apply(skeleton, lastTime, time, alpha, blend, direction);
    const SpineIkConstraintData& d = *ik.data;
    if (time < times.front())
    {
        if (blend == SpineBlend::Setup || blend == SpineBlend::First)
            ik.bendDirection = d.bendDirection, ik.compress = d.compress, ik.stretch = d.stretch;
        return;
    }
    const size_t k = static_cast<size_t>(KeyBefore(time));
    // While mixing out, the key's switches are not taken: Setup puts back those of the data, the
    // other blends leave them as they stand. Each list needs one entry per key.
    if (direction == SpineDirection::In)
        ik.bendDirection = bendDirections[k], ik.compress = compress[k], ik.stretch = stretch[k];
    else if (blend == SpineBlend::Setup)
        ik.bendDirection = d.bendDirection, ik.compress = d.compress, ik.stretch = d.stretch;
}

void SpineAnimation::Apply(SpineSkeleton& skeleton, float lastTime, float time, bool loop,
                           float alpha, SpineBlend blend, SpineDirection direction) const
{
    // fmod with a zero duration would give NaN, which no key search could use.
    if (loop && duration != 0)
    {
        // With a duration of 2, time 5 becomes 1, and time 4 becomes 0, the start and not the end.
        time = std::fmod(time, duration);
        // Wrapped by itself, so it can end up later than time when a loop has just ended: 3.9 and
        // 4.1 become 1.9 and 0.1.
        if (lastTime > 0)
            lastTime = std::fmod(lastTime, duration);
    }
    for (const auto& timeline : timelines)
        timeline->Apply(skeleton, lastTime, time, alpha, blend, direction);
}

void SpineAnimation::Apply(SpineSkeleton& skeleton, float time) const
{
    // Passing the same time twice leaves no stretch of time between the frame before and this one.
    Apply(skeleton, time, time, false, 1.0f, SpineBlend::Setup, SpineDirection::In);
}

bool SpineAnimation::HasProperty(const std::vector<uint64_t>& ids) const
{
    // Searches the index, not the timelines, so it finds nothing until IndexProperties has run.
    for (uint64_t id : ids)
        if (properties.count(id))
            return true;
    return false;
}

void SpineAnimation::IndexProperties()
{
    // Clearing first lets this be run again after the timelines have changed.
    properties.clear();
    for (const auto& timeline : timelines)
        properties.insert(timeline->propertyIds.begin(), timeline->propertyIds.end());
}
