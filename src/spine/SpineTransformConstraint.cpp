/*
 * Pulls the constrained bones toward a target bone, each channel by its own mix. Apply chooses the
 * space: the world path edits the bones' matrices and world positions directly, while the two
 * local paths combine applied local values and have the bone build its world transform from them.
 * All paths read the target as it stands at that moment, so it must be posed first. Bones are
 * handled in list order, and each one's result is finished before the next is begun.
 */
#include "SpineTransformConstraint.h"

#include "SpineBone.h"
#include "SpineSkeleton.h"

#include <cmath>

using namespace SpineMath;

namespace
{
// A difference of angles in degrees, the short way round.
float ShortWay(float degrees)
{
    // The result lies above -180 and up to 180: 270 gives ceil(0.25) = 1 turn off, so -90, while
    // 180 stays 180.
    return degrees - std::ceil(degrees / 360.0f - 0.5f) * 360.0f;
}
} // namespace

// Overwrites mixes changed since, and needs data to be set; active is left alone.
void SpineTransformConstraint::SetToSetupPose()
{
    mixRotate = data->mixRotate;
    mixX = data->mixX;
    mixY = data->mixY;
    mixScaleX = data->mixScaleX;
    mixScaleY = data->mixScaleY;
    mixShearY = data->mixShearY;
}

void SpineTransformConstraint::Apply(SpineSkeleton& skeleton) const
{
    // With every mix at 0 the bones keep their pose exactly, and the local paths do not rebuild
    // their world transforms.
    if (mixRotate == 0 && mixX == 0 && mixY == 0 && mixScaleX == 0 && mixScaleY == 0 &&
        mixShearY == 0)
        return;
    if (data->local)
        data->relative ? RelativeLocal(skeleton) : AbsoluteLocal(skeleton);
    else
        World(skeleton, data->relative);
}

void SpineTransformConstraint::World(SpineSkeleton& skeleton, bool relative) const
{
    const SpineBone& target = skeleton.Bones()[static_cast<size_t>(data->target)];
    const float ta = target.a, tb = target.b, tc = target.c, td = target.d;
    // Converts degrees to radians and, by the sign of the determinant, turns the offsets the other
    // way for a mirrored target: with a = 1, d = -1 and b = c = 0, an offset of 30 degrees acts as
    // -30.
    const float reflect = ta * td - tb * tc > 0 ? degRad : -degRad;
    const float offsetRotation = data->offsetRotation * reflect;
    const float offsetShearY = data->offsetShearY * reflect;
    // The x axis is the column (a, c) and the y axis (b, d), so their lengths are the world
    // scales.
    const float targetScaleX = std::sqrt(ta * ta + tc * tc);
    const float targetScaleY = std::sqrt(tb * tb + td * td);
    // Absolutely, each value moves from the bone's toward the target's; relatively, the
    // target's is added to the bone's.
    auto scaled = [&](float own, float targetScale, float offset, float mix)
    {
        // Gives a factor to multiply by, not a scale: a target scale of 1.5 with mix 0.5 gives
        // 1.25, and a target of scale 1 changes nothing.
        if (relative)
            return (targetScale - 1 + offset) * mix + 1;
        // Also a factor: own 2, target 3 and mix 0.5 give 2.5 / 2 = 1.25, which brings the axis to
        // 2.5. An axis of length 0 cannot be divided by and stays 0.
        return own != 0 ? (own + (targetScale - own + offset) * mix) / own : own;
    };
    for (int index : data->bones)
    {
        SpineBone& bone = skeleton.Bones()[static_cast<size_t>(index)];
        if (mixRotate != 0)
        {
            const float r = relative
                                ? std::atan2(tc, ta) + offsetRotation
                                : std::atan2(tc, ta) - std::atan2(bone.c, bone.a) + offsetRotation;
            // The wrap must come before the mix. Turns of -340 and 20 degrees end in the same
            // place, but half of each, -170 and 10, do not.
            bone.RotateWorld(WrapOnce(r) * mixRotate);
        }
        if (mixX != 0 || mixY != 0)
        {
            float tx, ty;
            // The offset is a point in the target's space, so it follows the target's rotation and
            // scale.
            target.LocalToWorld(data->offsetX, data->offsetY, tx, ty);
            bone.worldX += (relative ? tx : tx - bone.worldX) * mixX;
            bone.worldY += (relative ? ty : ty - bone.worldY) * mixY;
        }
        if (mixScaleX != 0)
        {
            const float s = scaled(std::sqrt(bone.a * bone.a + bone.c * bone.c), targetScaleX,
                                   data->offsetScaleX, mixScaleX);
            bone.a *= s;
            bone.c *= s;
        }
        if (mixScaleY != 0)
        {
            const float s = scaled(std::sqrt(bone.b * bone.b + bone.d * bone.d), targetScaleY,
                                   data->offsetScaleY, mixScaleY);
            bone.b *= s;
            bone.d *= s;
        }
        if (mixShearY > 0)
        {
            // Read after the rotation and scale steps, so the shear builds on their result. Only
            // the y axis is turned; its length is kept through s.
            const float b = bone.b, d = bone.d, by = std::atan2(d, b);
            const float targetShear = std::atan2(td, tb) - std::atan2(tc, ta);
            // Without shear the y axis stands a quarter turn from the x axis, hence the pi / 2: a
            // target with 100 degrees between its axes adds 10 times the mix. The absolute form
            // compares that angle with the bone's own.
            const float r = relative
                                ? by + (WrapOnce(targetShear) - pi / 2 + offsetShearY) * mixShearY
                                : by + (WrapOnce(targetShear - (by - std::atan2(bone.c, bone.a))) +
                                        offsetShearY) *
                                           mixShearY;
            const float s = std::sqrt(b * b + d * d);
            bone.b = std::cos(r) * s;
            bone.d = std::sin(r) * s;
        }
        // The steps above wrote world values directly, so the bone's applied local values have to
        // be brought in line before later steps read them.
        bone.UpdateAppliedTransform(skeleton);
    }
}

void SpineTransformConstraint::AbsoluteLocal(SpineSkeleton& skeleton) const
{
    const SpineBone& target = skeleton.Bones()[static_cast<size_t>(data->target)];
    for (int index : data->bones)
    {
        SpineBone& bone = skeleton.Bones()[static_cast<size_t>(index)];
        float rotation = bone.arotation;
        // With the bone at 170, the target at -170 and no offset, the difference of -340 becomes
        // 20, so half a mix gives 180 rather than 0.
        if (mixRotate != 0)
            rotation += ShortWay(target.arotation - rotation + data->offsetRotation) * mixRotate;
        // Needs no test for a zero mix, which simply leaves the bone's own value.
        const float x = bone.ax + (target.ax - bone.ax + data->offsetX) * mixX;
        const float y = bone.ay + (target.ay - bone.ay + data->offsetY) * mixY;
        float scaleX = bone.ascaleX, scaleY = bone.ascaleY;
        // As the editor computes it: the mixed scale is divided by the bone's own.
        if (mixScaleX != 0 && scaleX != 0)
            scaleX = (scaleX + (target.ascaleX - scaleX + data->offsetScaleX) * mixScaleX) / scaleX;
        if (mixScaleY != 0 && scaleY != 0)
            scaleY = (scaleY + (target.ascaleY - scaleY + data->offsetScaleY) * mixScaleY) / scaleY;
        float shearY = bone.ashearY;
        if (mixShearY != 0)
            shearY += ShortWay(target.ashearY - shearY + data->offsetShearY) * mixShearY;
        bone.UpdateWorldTransform(skeleton, x, y, rotation, scaleX, scaleY, bone.ashearX, shearY);
    }
}

void SpineTransformConstraint::RelativeLocal(SpineSkeleton& skeleton) const
{
    const SpineBone& target = skeleton.Bones()[static_cast<size_t>(data->target)];
    for (int index : data->bones)
    {
        SpineBone& bone = skeleton.Bones()[static_cast<size_t>(index)];
        // Adds the target's own angle, not a difference, so there is no short way to choose.
        const float rotation =
            bone.arotation + (target.arotation + data->offsetRotation) * mixRotate;
        const float x = bone.ax + (target.ax + data->offsetX) * mixX;
        const float y = bone.ay + (target.ay + data->offsetY) * mixY;
        // The target's departure from 1 scales the bone: a target of 1.5 at mix 0.5 multiplies by
        // 1.25.
        const float scaleX =
            bone.ascaleX * (((target.ascaleX - 1 + data->offsetScaleX) * mixScaleX) + 1);
        const float scaleY =
            bone.ascaleY * (((target.ascaleY - 1 + data->offsetScaleY) * mixScaleY) + 1);
        const float shearY = bone.ashearY + (target.ashearY + data->offsetShearY) * mixShearY;
        bone.UpdateWorldTransform(skeleton, x, y, rotation, scaleX, scaleY, bone.ashearX, shearY);
    }
}
