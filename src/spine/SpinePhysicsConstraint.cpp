/*
 * Adds springy lag to one bone whose world transform is already known. Unless only a pose is
 * wanted, Apply runs Simulate, which turns the bone's movement since the last call into offsets
 * and lets springs, wind and gravity work on them in fixed steps. Apply then turns, shears and
 * stretches the bone's axes by those offsets. Offsets, velocities and unspent time last between
 * calls, so each call depends on the one before.
 */
#include "SpinePhysicsConstraint.h"

#include "SpineBone.h"
#include "SpineSkeleton.h"

#include <algorithm>
#include <cmath>

using namespace SpineMath;

namespace
{
// v held within -limit..limit, for any limit the file gives.
float Limit(float v, float limit)
{
    // A negative limit still gives a defined result here, which std::clamp does not promise.
    return v > limit ? limit : v < -limit ? -limit : v;
}
} // namespace

// Restores only the tunable values; offsets, velocities and leftover time stay, so motion carries
// on through a return to the setup pose.
void SpinePhysicsConstraint::SetToSetupPose()
{
    inertia = data->inertia;
    strength = data->strength;
    damping = data->damping;
    massInverse = data->massInverse;
    wind = data->wind;
    gravity = data->gravity;
    mix = data->mix;
}

void SpinePhysicsConstraint::Reset(const SpineSkeleton& skeleton)
{
    remaining = 0;
    lastTime = skeleton.time;
    reset = true;
    xOffset = xVelocity = yOffset = yVelocity = 0;
    rotateOffset = rotateVelocity = scaleOffset = scaleVelocity = 0;
}

void SpinePhysicsConstraint::Apply(SpineSkeleton& skeleton, SpinePhysics physics)
{
    if (mix == 0 || physics == SpinePhysics::None)
        return;
    const SpinePhysicsConstraintData& d = *data;
    const bool rotateOrShearX = d.rotate > 0 || d.shearX > 0, scaleX = d.scaleX > 0;
    SpineBone& bone = skeleton.Bones()[static_cast<size_t>(d.bone)];
    const float length = bone.data->length;
    if (physics == SpinePhysics::Pose)
    {
        if (d.x > 0)
            bone.worldX += xOffset * mix * d.x;
        if (d.y > 0)
            bone.worldY += yOffset * mix * d.y;
    }
    else
    {
        if (physics == SpinePhysics::Reset)
            Reset(skeleton);
        Simulate(skeleton);
    }
    if (rotateOrShearX)
    {
        const float o = rotateOffset * mix;
        if (d.shearX > 0)
        {
            // The y axis turns by the rotate share alone, the x axis by rotate and shear together:
            // with o = 0.2, rotate 1 and shearX 0.5 they turn by 0.2 and 0.3 radians.
            float r = 0;
            if (d.rotate > 0)
            {
                r = o * d.rotate;
                const float s = std::sin(r), c = std::cos(r), b = bone.b;
                bone.b = c * b - s * bone.d;
                bone.d = s * b + c * bone.d;
            }
            r += o * d.shearX;
            const float s = std::sin(r), c = std::cos(r), a = bone.a;
            bone.a = c * a - s * bone.c;
            bone.c = s * a + c * bone.c;
        }
        else
            bone.RotateWorld(o * d.rotate);
    }
    if (scaleX)
    {
        const float s = 1 + scaleOffset * mix * d.scaleX;
        bone.a *= s;
        bone.c *= s;
    }
    if (physics != SpinePhysics::Pose)
    {
        // The vector from the bone's origin to its tip, kept for the next Simulate. Pose mode
        // simulates nothing, so it must not move it.
        tx = length * bone.a;
        ty = length * bone.c;
    }
    bone.UpdateAppliedTransform(skeleton);
}

void SpinePhysicsConstraint::Simulate(SpineSkeleton& skeleton)
{
    const SpinePhysicsConstraintData& d = *data;
    const bool x = d.x > 0, y = d.y > 0, rotateOrShearX = d.rotate > 0 || d.shearX > 0;
    const bool scaleX = d.scaleX > 0;
    SpineBone& bone = skeleton.Bones()[static_cast<size_t>(d.bone)];
    const float length = bone.data->length;
    const float delta = std::max(skeleton.time - lastTime, 0.0f);
    remaining += delta;
    lastTime = skeleton.time;
    const float bx = bone.worldX, by = bone.worldY;
    if (reset)
    {
        reset = false;
        ux = bx;
        uy = by;
    }
    else
    {
        float a = remaining, damp = -1;
        // The limit is per second, so q is this call's share: 5000 over 1/60 s allows about 83
        // units.
        const float i = inertia, q = d.limit * delta, t = d.step;
        const float f = skeleton.Data().referenceScale;
        if (x || y)
        {
            // Inertia: the bone is dragged back toward where it was, by at most the limit.
            if (x)
            {
                // With inertia 0.5, a bone that moved from 100 to 110 gets -5 and so trails its
                // animated place. ux holds the place before the offset is added; otherwise the lag
                // would feed back into itself.
                xOffset += Limit((ux - bx) * i, q);
                ux = bx;
            }
            if (y)
            {
                yOffset += Limit((uy - by) * i, q);
                uy = by;
            }
            if (a >= t)
            {
                // Damping is stated per 1/60 s: 0.9 with a step of 1/30 gives 0.9 squared, 0.81.
                damp = std::pow(damping, 60 * t);
                const float m = massInverse * t, e = strength, w = wind * f, g = gravity * f;
                do
                {
                    if (x)
                    {
                        xVelocity += (w - xOffset * e) * m;
                        xOffset += xVelocity * t;
                        xVelocity *= damp;
                    }
                    if (y)
                    {
                        yVelocity -= (g + yOffset * e) * m;
                        yOffset += yVelocity * t;
                        yVelocity *= damp;
                    }
                    a -= t;
                } while (a >= t);
            }
            if (x)
                bone.worldX += xOffset * mix * d.x;
            if (y)
                bone.worldY += yOffset * mix * d.y;
        }
        if (rotateOrShearX || scaleX)
        {
            const float ca = std::atan2(bone.c, bone.a);
            float c, s, mr = 0;
            // dx and dy point from the new origin back to the old one; with tx and ty added they
            // reach the old tip.
            const float dx = Limit(cx - bone.worldX, q);
            const float dy = Limit(cy - bone.worldY, q);
            if (rotateOrShearX)
            {
                mr = (d.rotate + d.shearX) * mix;
                float r = std::atan2(dy + ty, dx + tx) - ca - rotateOffset * mr;
                // Wraps the angle to within half a turn so the bone swings the short way: 3.5
                // becomes about -2.78 radians.
                rotateOffset += (r - std::ceil(r / (2 * pi) - 0.5f) * (2 * pi)) * i;
                r = rotateOffset * mr + ca;
                c = std::cos(r);
                s = std::sin(r);
                if (scaleX)
                {
                    // Movement along the bone becomes a share of its world length: 6 units on a
                    // length of 60 with inertia 1 add 0.1.
                    r = length * bone.WorldScaleX();
                    if (r > 0)
                        scaleOffset += (dx * c + dy * s) * i / r;
                }
            }
            else
            {
                c = std::cos(ca);
                s = std::sin(ca);
                const float r = length * bone.WorldScaleX();
                if (r > 0)
                    scaleOffset += (dx * c + dy * s) * i / r;
            }
            // Starts from the full time again, since the x and y loop has spent its own copy.
            a = remaining;
            if (a >= t)
            {
                if (damp == -1)
                    damp = std::pow(damping, 60 * t);
                const float m = massInverse * t, e = strength, w = wind, g = gravity;
                const float h = length / f;
                while (true)
                {
                    a -= t;
                    if (scaleX)
                    {
                        scaleVelocity += (w * c - g * s - scaleOffset * e) * m;
                        scaleOffset += scaleVelocity * t;
                        scaleVelocity *= damp;
                    }
                    if (rotateOrShearX)
                    {
                        rotateVelocity -= ((w * s + g * c) * h + rotateOffset * e) * m;
                        rotateOffset += rotateVelocity * t;
                        rotateVelocity *= damp;
                        if (a < t)
                            break;
                        const float r = rotateOffset * mr + ca;
                        c = std::cos(r);
                        s = std::sin(r);
                    }
                    else if (a < t)
                        break;
                }
            }
        }
        remaining = a;
    }
    // Taken after the x and y offsets, unlike ux and uy, so rotation and scale also react to the
    // springing of the origin.
    cx = bone.worldX;
    cy = bone.worldY;
}
