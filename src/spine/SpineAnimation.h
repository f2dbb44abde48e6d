#pragma once

#include "SpineCurve.h"
#include "SpineInherit.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class SpineAttachment;
class SpineSkeleton;

// How a timeline's value meets what the skeleton holds: Setup replaces the setup pose,
// First and Replace blend from the current pose (First also before the first key), Add
// adds to it.
enum class SpineBlend
{
    Setup,
    First,
    Replace,
    Add
};

// In: the animation is coming in (or playing); Out: it is being mixed away.
enum class SpineDirection
{
    In,
    Out
};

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
    Alpha,
    DarkRed,
    DarkGreen,
    DarkBlue,
    IkMix,
    IkSoftness,
    TransformRotate,
    TransformX,
    TransformY,
    TransformScaleX,
    TransformScaleY,
    TransformShearY,
    PathPosition,
    PathSpacing,
    PathRotate,
    PathX,
    PathY,
    PhysicsInertia,
    PhysicsStrength,
    PhysicsDamping,
    PhysicsMass,
    PhysicsWind,
    PhysicsGravity,
    PhysicsMix
};

// What a timeline sets, for telling which timelines of two animations overlap.
enum class SpineProperty : uint32_t
{
    Rotate,
    X,
    Y,
    ScaleX,
    ScaleY,
    ShearX,
    ShearY,
    Inherit,
    Rgb,
    Alpha,
    Rgb2,
    Attachment,
    Deform,
    DrawOrder,
    Ik,
    Transform,
    PathPosition,
    PathSpacing,
    PathMix,
    PhysicsInertia,
    PhysicsStrength,
    PhysicsDamping,
    PhysicsMass,
    PhysicsWind,
    PhysicsGravity,
    PhysicsMix,
    PhysicsReset,
    Sequence
};

uint64_t SpinePropertyId(SpineProperty property, uint32_t index);

// Keys of one kind for one bone, slot, attachment or constraint.
class SpineTimeline
{
public:
    enum class Kind
    {
        Values,
        Attachment,
        DrawOrder,
        Deform,
        Sequence,
        Inherit,
        PhysicsReset
    };

    explicit SpineTimeline(Kind kind) : kind(kind) {}
    virtual ~SpineTimeline() = default;
    // Poses the skeleton at time; lastTime is the time of the frame before, for keys that
    // fire once when passed.
    virtual void Apply(SpineSkeleton& skeleton, float lastTime, float time, float alpha,
                       SpineBlend blend, SpineDirection direction) const = 0;

    const Kind kind;
    std::vector<float> times;
    std::vector<uint64_t> propertyIds;

    // Index of the last key at or before time; -1 when time is before the first key.
    int KeyBefore(float time) const;
};

// Keys of one or more numeric channels of one bone, slot or constraint. Channel c of key k
// is values[k * channels.size() + c]; curves[k * channels.size() + c] leads from key k to
// k+1. A target of -1 with physics channels means every physics constraint the file marks
// as taking the shared value.
class SpineCurveTimeline : public SpineTimeline
{
public:
    SpineCurveTimeline() : SpineTimeline(Kind::Values) {}
    int target = 0;
    std::vector<SpineChannel> channels;
    std::vector<float> values;
    std::vector<SpineCurve> curves;

    bool IsRotate() const { return channels.size() == 1 && channels[0] == SpineChannel::Rotate; }
    // Channel c's value at time, which is at or after the first key.
    float Value(size_t c, float time) const;
    void Apply(SpineSkeleton& skeleton, float lastTime, float time, float alpha, SpineBlend blend,
               SpineDirection direction) const override;
    void FillPropertyIds();
};

// IK keys also switch the bend direction, compression and stretching, held to the next key.
class SpineIkTimeline : public SpineCurveTimeline
{
public:
    std::vector<int> bendDirections;
    std::vector<bool> compress, stretch;
    void Apply(SpineSkeleton& skeleton, float lastTime, float time, float alpha, SpineBlend blend,
               SpineDirection direction) const override;
};

class SpineAttachmentTimeline : public SpineTimeline
{
public:
    SpineAttachmentTimeline() : SpineTimeline(Kind::Attachment) {}
    int slot = 0;
    std::vector<std::optional<std::string>> names; // none: the slot shows nothing
    void Apply(SpineSkeleton& skeleton, float lastTime, float time, float alpha, SpineBlend blend,
               SpineDirection direction) const override;
};

class SpineDrawOrderTimeline : public SpineTimeline
{
public:
    SpineDrawOrderTimeline() : SpineTimeline(Kind::DrawOrder) {}
    // Per key, the slot drawn at each place, back to front; empty: the setup order.
    std::vector<std::vector<int>> orders;
    void Apply(SpineSkeleton& skeleton, float lastTime, float time, float alpha, SpineBlend blend,
               SpineDirection direction) const override;
};

// Vertex animation of one mesh (or path, clipping polygon) on one slot. Keys hold the
// vertices themselves for meshes without weights, offsets for weighted ones.
class SpineDeformTimeline : public SpineTimeline
{
public:
    SpineDeformTimeline() : SpineTimeline(Kind::Deform) {}
    int slot = 0;
    const SpineAttachment* attachment = nullptr;
    std::vector<std::vector<float>> vertices;
    std::vector<SpineCurve> curves; // 0 to 1 of the way from key k to k + 1
    void Apply(SpineSkeleton& skeleton, float lastTime, float time, float alpha, SpineBlend blend,
               SpineDirection direction) const override;
};

// Which frame of a sequence attachment shows, and how it steps on from each key.
class SpineSequenceTimeline : public SpineTimeline
{
public:
    enum class Mode
    {
        Hold,
        Once,
        Loop,
        PingPong,
        OnceReverse,
        LoopReverse,
        PingPongReverse
    };
    SpineSequenceTimeline() : SpineTimeline(Kind::Sequence) {}
    int slot = 0;
    const SpineAttachment* attachment = nullptr;
    std::vector<Mode> modes;
    std::vector<int> indices;
    std::vector<float> delays;
    void Apply(SpineSkeleton& skeleton, float lastTime, float time, float alpha, SpineBlend blend,
               SpineDirection direction) const override;
};

class SpineInheritTimeline : public SpineTimeline
{
public:
    SpineInheritTimeline() : SpineTimeline(Kind::Inherit) {}
    int bone = 0;
    std::vector<SpineInherit> modes;
    void Apply(SpineSkeleton& skeleton, float lastTime, float time, float alpha, SpineBlend blend,
               SpineDirection direction) const override;
};

// Restarts a physics constraint's simulation (-1: every one) as each key is passed.
class SpinePhysicsResetTimeline : public SpineTimeline
{
public:
    SpinePhysicsResetTimeline() : SpineTimeline(Kind::PhysicsReset) {}
    int constraint = -1;
    void Apply(SpineSkeleton& skeleton, float lastTime, float time, float alpha, SpineBlend blend,
               SpineDirection direction) const override;
};

// A named animation: its timelines in the order they apply, and its length (the last key
// of any timeline in the file, including the kinds that are read past).
class SpineAnimation
{
public:
    std::string name;
    float duration = 0.0f;
    std::vector<std::unique_ptr<SpineTimeline>> timelines;

    // Poses the skeleton at time, looping time into the duration when asked.
    void Apply(SpineSkeleton& skeleton, float lastTime, float time, bool loop, float alpha,
               SpineBlend blend, SpineDirection direction) const;
    // At time (seconds from the start, already inside the animation), over the setup pose.
    void Apply(SpineSkeleton& skeleton, float time) const;

    // Whether any timeline sets one of these properties.
    bool HasProperty(const std::vector<uint64_t>& ids) const;
    void IndexProperties(); // once the timelines are read

private:
    std::unordered_set<uint64_t> properties;
};
