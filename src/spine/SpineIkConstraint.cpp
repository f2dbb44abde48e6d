/*
 * Rotates one bone, or a parent and its child, so that the chain points at or reaches a target
 * bone. Apply picks the solver by the number of bones and passes the target's world position. Both
 * solvers bring the target into the space where the first bone's rotation is measured, find the
 * change of angle needed, and apply the share of it given by the mix through UpdateWorldTransform.
 * They read the bones' applied values and world transforms, so the bones and the target must have
 * been posed beforehand.
 */
#include "SpineIkConstraint.h"

#include "SpineBone.h"
#include "SpineSkeleton.h"

#include <algorithm>
#include <cmath>

using namespace SpineMath;

namespace
{
// Takes off or adds a single turn, so that a mix goes the short way round: 270 becomes -90. Input
// beyond 540 either way would stay out of range.
float WrapDegrees(float r)
{
    if (r > 180.0f)
        return r - 360.0f;
    if (r < -180.0f)
        return r + 360.0f;
    return r;
}
} // namespace

// Uniform scaling is not reset here, since it has no copy in the constraint and is read straight
// from the data.
void SpineIkConstraint::SetToSetupPose()
{
    mix = data->mix;
    softness = data->softness;
    bendDirection = data->bendDirection;
    compress = data->compress;
    stretch = data->stretch;
}

void SpineIkConstraint::Apply(SpineSkeleton& skeleton) const
{
    // Without this, a mix of zero would still recompute the bones from their applied values.
    if (mix == 0.0f)
        return;
    std::vector<SpineBone>& bones = skeleton.Bones();
    const SpineBone& target = bones[static_cast<size_t>(data->target)];
    if (data->bones.size() == 1)
        AimOne(skeleton, bones[static_cast<size_t>(data->bones[0])], target.worldX, target.worldY,
               compress, stretch, data->uniform, mix);
    else if (data->bones.size() == 2)
        AimTwo(skeleton, bones[static_cast<size_t>(data->bones[0])],
               bones[static_cast<size_t>(data->bones[1])], target.worldX, target.worldY,
               bendDirection, stretch, data->uniform, softness, mix);
}

// Finds the angle from the bone's origin to the target, subtracts the rotation the bone already
// has, and adds alpha of the difference. With the target at 50 degrees, the bone at 20, no shear
// and alpha 0.5, the bone ends at 35.
void SpineIkConstraint::AimOne(SpineSkeleton& skeleton, SpineBone& bone, float targetX,
                               float targetY, bool compress, bool stretch, bool uniform,
                               float alpha)
{
    if (bone.parent < 0)
        return; // the reader gives every constrained bone a parent
    const SpineBone& p = skeleton.Bones()[static_cast<size_t>(bone.parent)];
    float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
    float rotationIk = -bone.ashearX - bone.arotation, tx = 0.0f, ty = 0.0f;
    switch (bone.inherit)
    {
    // This bone takes no rotation or scale from its parent, so the offset stays in world axes,
    // mirrored only where the skeleton is flipped.
    case SpineInherit::OnlyTranslation:
        tx = (targetX - bone.worldX) * Sign(skeleton.scaleX);
        ty = (targetY - bone.worldY) * Sign(skeleton.scaleY);
        break;
    case SpineInherit::NoRotationOrReflection:
    {
        // Replaces the parent's y axis with one at right angles to its x axis, keeping the size of
        // the determinant but dropping reflection. The parent's own angle is then added to the
        // correction, and the default case solves with the changed axes.
        const float s = std::fabs(pa * pd - pb * pc) / std::max(0.0001f, pa * pa + pc * pc);
        const float sa = pa / skeleton.scaleX, sc = pc / skeleton.scaleY;
        pb = -sc * s * skeleton.scaleX;
        pd = sa * s * skeleton.scaleY;
        rotationIk += Atan2Deg(sc, sa);
        [[fallthrough]];
    }
    default:
    {
        const float x = targetX - p.worldX, y = targetY - p.worldY;
        const float det = pa * pd - pb * pc;
        // Inverts the parent's matrix. A parent flattened to nearly nothing has no inverse, so tx
        // and ty stay zero instead of dividing by almost zero.
        if (std::fabs(det) > 0.0001f)
        {
            tx = (x * pd - y * pb) / det - bone.ax;
            ty = (y * pa - x * pc) / det - bone.ay;
        }
    }
    }
    rotationIk += Atan2Deg(ty, tx);
    // A negative x scale makes the bone point backwards, so it needs another half turn.
    if (bone.ascaleX < 0.0f)
        rotationIk += 180.0f;
    rotationIk = WrapDegrees(rotationIk);
    float sx = bone.ascaleX, sy = bone.ascaleY;
    if (compress || stretch)
    {
        // The parent's scale does not reach this bone's length, so the distance is measured in
        // world units instead of parent units.
        if (bone.inherit == SpineInherit::NoScale ||
            bone.inherit == SpineInherit::NoScaleOrReflection)
        {
            tx = targetX - bone.worldX;
            ty = targetY - bone.worldY;
        }
        const float length = bone.data->length * sx;
        // Also leaves out bones with a negative x scale, whose length comes out negative here.
        if (length > 0.0001f)
        {
            const float dd = tx * tx + ty * ty;
            if ((compress && dd < length * length) || (stretch && dd > length * length))
            {
                // With length 100, a target 150 away and alpha 0.5, the scale grows by 1.25, half
                // of the way to 1.5.
                const float s = (std::sqrt(dd) / length - 1.0f) * alpha + 1.0f;
                sx *= s;
                if (uniform)
                    sy *= s;
            }
        }
    }
    bone.UpdateWorldTransform(skeleton, bone.ax, bone.ay, bone.arotation + rotationIk * alpha, sx,
                              sy, bone.ashearX, bone.ashearY);
}

// Solves the triangle made by the parent's origin, the child's origin and the target. a1 becomes
// the parent's angle and a2 the child's bend relative to it, both in radians until the end.
void SpineIkConstraint::AimTwo(SpineSkeleton& skeleton, SpineBone& parent, SpineBone& child,
                               float targetX, float targetY, int bendDirection, bool stretch,
                               bool uniform, float softness, float alpha)
{
    // Only plainly inheriting chains can be solved in the parent's space.
    if (parent.inherit != SpineInherit::Normal || child.inherit != SpineInherit::Normal ||
        parent.parent < 0)
        return;
    const float bend = static_cast<float>(bendDirection);
    const float px = parent.ax, py = parent.ay;
    float psx = parent.ascaleX, psy = parent.ascaleY, sx = psx, sy = psy;
    float csx = child.ascaleX;
    float offset1, offset2, s2;
    // The solver works with positive scales. The signs are kept as half-turn offsets and in s2,
    // which reverses the child's turning direction when exactly one parent axis is flipped. sx and
    // sy keep their signs for the final transform.
    if (psx < 0.0f)
        psx = -psx, offset1 = 180.0f, s2 = -1.0f;
    else
        offset1 = 0.0f, s2 = 1.0f;
    if (psy < 0.0f)
        psy = -psy, s2 = -s2;
    if (csx < 0.0f)
        csx = -csx, offset2 = 180.0f;
    else
        offset2 = 0.0f;
    // Where the child sits, in the parent's parent's space.
    const float cx = child.ax;
    float cy, cwx, cwy, a = parent.a, b = parent.b, c = parent.c, d = parent.d;
    const bool uniformParent = std::fabs(psx - psy) <= 0.0001f;
    // Here the child is put on the parent's x axis by dropping its y offset, and that zero is also
    // what goes into its final transform.
    if (!uniformParent || stretch)
    {
        cy = 0.0f;
        cwx = a * cx + parent.worldX;
        cwy = c * cx + parent.worldY;
    }
    else
    {
        cy = child.ay;
        cwx = a * cx + b * cy + parent.worldX;
        cwy = c * cx + d * cy + parent.worldY;
    }
    const SpineBone& pp = skeleton.Bones()[static_cast<size_t>(parent.parent)];
    a = pp.a, b = pp.b, c = pp.c, d = pp.d;
    float id = a * d - b * c, x = cwx - pp.worldX, y = cwy - pp.worldY;
    // A zero in place of the inverse keeps a flattened grandparent from causing a division by
    // zero.
    id = std::fabs(id) <= 0.0001f ? 0.0f : 1.0f / id;
    const float dx = (x * d - y * b) * id - px, dy = (y * a - x * c) * id - py;
    const float l1 = std::sqrt(dx * dx + dy * dy);
    float l2 = child.data->length * csx, a1, a2;
    // The child sits on the parent's origin, so there is no triangle to solve: the parent alone is
    // aimed and the child's rotation is set to zero.
    if (l1 < 0.0001f)
    {
        AimOne(skeleton, parent, targetX, targetY, false, stretch, false, alpha);
        child.UpdateWorldTransform(skeleton, cx, cy, 0.0f, child.ascaleX, child.ascaleY,
                                   child.ashearX, child.ashearY);
        return;
    }
    x = targetX - pp.worldX;
    y = targetY - pp.worldY;
    float tx = (x * d - y * b) * id - px, ty = (y * a - x * c) * id - py;
    float dd = tx * tx + ty * ty;
    if (softness != 0.0f)
    {
        // Ease the target in as the chain nears its full reach.
        softness *= psx * (csx + 1.0f) * 0.5f;
        // sd is how far the target has come into the soft zone. With both lengths 100 and softness
        // 20, a target at 190 gives sd 10 and is drawn in to 188.75; at 220 it is drawn in to 200,
        // the full reach.
        const float td = std::sqrt(dd), sd = td - l1 - l2 * psx + softness;
        if (sd > 0.0f)
        {
            float p = std::min(1.0f, sd / (softness * 2.0f)) - 1.0f;
            p = (sd - softness * (1.0f - p * p)) / td;
            tx -= p * tx;
            ty -= p * ty;
            dd = tx * tx + ty * ty;
        }
    }
    if (uniformParent)
    {
        l2 *= psx;
        // Law of cosines for the bend, where 0 degrees is a straight chain. Lengths of 100 and a
        // squared distance of 20000 give cosine 0, a bend of 90 degrees.
        float cosine = (dd - l1 * l1 - l2 * l2) / (2.0f * l1 * l2);
        // The target is too near to reach, so the child folds straight back.
        if (cosine < -1.0f)
        {
            cosine = -1.0f;
            a2 = pi * bend;
        }
        else if (cosine > 1.0f)
        {
            // The target is beyond reach, so the chain is straight. Stretching then lengthens the
            // parent: reach 200, distance 250 and alpha 1 give a scale of 1.25.
            cosine = 1.0f;
            a2 = 0.0f;
            if (stretch)
            {
                const float s = (std::sqrt(dd) / (l1 + l2) - 1.0f) * alpha + 1.0f;
                sx *= s;
                if (uniform)
                    sy *= s;
            }
        }
        else
            a2 = std::acos(cosine) * bend;
        a = l1 + l2 * cosine;
        b = l2 * std::sin(a2);
        a1 = std::atan2(ty * a - tx * b, tx * a + ty * b);
    }
    else
    {
        // A parent scaled unevenly: the child's reach is an ellipse.
        a = psx * l2;
        b = psy * l2;
        const float aa = a * a, bb = b * b, ta = std::atan2(ty, tx);
        // Coefficients of a quadratic for the tip's position along the parent's x axis, from
        // crossing the ellipse around the child's origin with the circle through the target.
        float c0 = bb * l1 * l1 + aa * dd - aa * bb;
        const float c1 = -2.0f * bb * l1, c2 = bb - aa;
        d = c1 * c1 - 4.0f * c2 * c0;
        bool solved = false;
        if (d >= 0.0f)
        {
            float q = std::sqrt(d);
            // Giving the root the sign of c1 avoids subtracting nearly equal numbers; the second
            // solution then follows as c0 / q.
            if (c1 < 0.0f)
                q = -q;
            q = -(c1 + q) * 0.5f;
            const float r0 = q / c2, r1 = c0 / q;
            const float r = std::fabs(r0) < std::fabs(r1) ? r0 : r1;
            if (dd - r * r >= 0.0f)
            {
                y = std::sqrt(dd - r * r) * bend;
                a1 = ta - std::atan2(y, r);
                // Dividing by the parent's scales turns the point on the ellipse back into the
                // child's own angle.
                a2 = std::atan2(y / psy, (r - l1) / psx);
                solved = true;
            }
        }
        if (!solved)
        {
            // No crossing exists, so the nearest and farthest points of the ellipse are sought.
            // The two ends on the x axis are the first candidates, and the angle where the
            // distance has another extreme is tried next.
            float minAngle = pi, minX = l1 - a, minDist = minX * minX, minY = 0.0f;
            float maxAngle = 0.0f, maxX = l1 + a, maxDist = maxX * maxX, maxY = 0.0f;
            c0 = -a * l1 / (aa - bb);
            if (c0 >= -1.0f && c0 <= 1.0f)
            {
                c0 = std::acos(c0);
                x = a * std::cos(c0) + l1;
                y = b * std::sin(c0);
                d = x * x + y * y;
                if (d < minDist)
                    minAngle = c0, minDist = d, minX = x, minY = y;
                if (d > maxDist)
                    maxAngle = c0, maxDist = d, maxX = x, maxY = y;
            }
            // Whichever extreme is closer to the target in squared distance is used.
            if (dd <= (minDist + maxDist) * 0.5f)
            {
                a1 = ta - std::atan2(minY * bend, minX);
                a2 = minAngle * bend;
            }
            else
            {
                a1 = ta - std::atan2(maxY * bend, maxX);
                a2 = maxAngle * bend;
            }
        }
    }
    // The child's origin may lie off the parent's x axis. That angle is taken from the parent's
    // rotation and given back to the child's.
    const float os = std::atan2(cy, cx) * s2;
    float rotation = parent.arotation;
    a1 = WrapDegrees((a1 - os) * radDeg + offset1 - rotation);
    // The parent goes first, because the child inherits from its new world transform.
    parent.UpdateWorldTransform(skeleton, px, py, rotation + a1 * alpha, sx, sy, 0.0f, 0.0f);
    rotation = child.arotation;
    a2 = WrapDegrees(((a2 + os) * radDeg - child.ashearX) * s2 + offset2 - rotation);
    child.UpdateWorldTransform(skeleton, cx, cy, rotation + a2 * alpha, child.ascaleX,
                               child.ascaleY, child.ashearX, child.ashearY);
}
