/*
 * Computes a bone's world matrix and position from local values and its parent, and works back
 * from a changed world matrix to local values. UpdateWorldTransform reads the parent's world
 * matrix as it stands, so parents must be updated before their children. The values it is given
 * become the applied pose. RotateWorld changes only the matrix, so the applied pose is out of date
 * until UpdateAppliedTransform derives it again. In each matrix (a, c) is the x axis and (b, d)
 * the y axis.
 */
#include "SpineBone.h"

#include "SpineSkeleton.h"
#include "SpineSkeletonData.h"

#include <cmath>

using namespace SpineMath;

float SpineMath::Atan2Deg(float y, float x)
{
    return std::atan2(y, x) * radDeg;
}

// One turn is enough for an input within -3 pi..3 pi, such as the difference of two angles already
// in range; 5 pi would come out as 3 pi.
float SpineMath::WrapOnce(float r)
{
    if (r > pi)
        return r - 2.0f * pi;
    if (r < -pi)
        return r + 2.0f * pi;
    return r;
}

float SpineMath::Sign(float v)
{
    return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f;
}

namespace
{
// A local rotation (as the x and y axes' angles, degrees) with its scale, as a matrix.
struct Local
{
    float a, b, c, d;
};

// Each axis has its own angle so that shear can be expressed; without shear yDegrees is xDegrees +
// 90. Angles of 90 and 180 with scales 2 and 1 give a = 0, b = -1, c = 2, d = 0.
Local LocalOf(float xDegrees, float yDegrees, float scaleX, float scaleY)
{
    const float rx = xDegrees * degRad, ry = yDegrees * degRad;
    return {std::cos(rx) * scaleX, std::cos(ry) * scaleY, std::sin(rx) * scaleX,
            std::sin(ry) * scaleY};
}
} // namespace

// Resets the local pose and inherit mode only; the applied and world values stay as they were
// until the next UpdateWorldTransform.
void SpineBone::SetToSetupPose()
{
    const SpineBoneData& s = *data;
    x = s.x, y = s.y, rotation = s.rotation;
    scaleX = s.scaleX, scaleY = s.scaleY;
    shearX = s.shearX, shearY = s.shearY;
    inherit = s.inherit;
}

void SpineBone::UpdateWorldTransform(const SpineSkeleton& skeleton)
{
    UpdateWorldTransform(skeleton, x, y, rotation, scaleX, scaleY, shearX, shearY);
}

void SpineBone::UpdateWorldTransform(const SpineSkeleton& skeleton, float lx, float ly, float r,
                                     float sx, float sy, float hx, float hy)
{
    ax = lx, ay = ly, arotation = r, ascaleX = sx, ascaleY = sy, ashearX = hx, ashearY = hy;
    const float skx = skeleton.scaleX, sky = skeleton.scaleY;
    if (parent < 0)
    {
        // A root has no parent matrix to bring in the skeleton's scale and position, so they enter
        // here and reach the descendants through their parents. The inherit mode plays no part.
        const Local l = LocalOf(r + hx, r + 90.0f + hy, sx, sy);
        a = l.a * skx;
        b = l.b * skx;
        c = l.c * sky;
        d = l.d * sky;
        worldX = lx * skx + skeleton.x;
        worldY = ly * sky + skeleton.y;
        return;
    }
    const SpineBone& p = skeleton.Bones()[static_cast<size_t>(parent)];
    float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
    // The position follows the parent's full matrix in every mode; inherit affects only the axes.
    worldX = pa * lx + pb * ly + p.worldX;
    worldY = pc * lx + pd * ly + p.worldY;
    switch (inherit)
    {
    case SpineInherit::Normal:
    {
        const Local l = LocalOf(r + hx, r + 90.0f + hy, sx, sy);
        a = pa * l.a + pb * l.c;
        b = pa * l.b + pb * l.d;
        c = pc * l.a + pd * l.c;
        d = pc * l.b + pd * l.d;
        // Returns before the scaling at the end, because the parent's matrix already contains the
        // skeleton's scale and it would count twice.
        return;
    }
    case SpineInherit::OnlyTranslation:
    {
        const Local l = LocalOf(r + hx, r + 90.0f + hy, sx, sy);
        a = l.a, b = l.b, c = l.c, d = l.d;
        break;
    }
    case SpineInherit::NoRotationOrReflection:
    {
        // The parent's scale and shear without its rotation or a flip.
        float s = pa * pa + pc * pc, prx;
        if (s > 0.0001f)
        {
            // s becomes the ratio of the y axis to the x axis once shear is squared off. With a
            // skeleton scale of 1, a parent scaled 2 by 3 gives 6 / 4 = 1.5, and pd = 2 * 1.5 = 3.
            // The absolute value drops a flip. prx is the parent's angle, taken off the child's
            // below so that the two cancel.
            s = std::fabs(pa * pd - pb * pc) / s;
            pa /= skx;
            pc /= sky;
            pb = pc * s;
            pd = pa * s;
            prx = Atan2Deg(pc, pa);
        }
        else
        {
            // The x axis is too short to have a usable direction, so the y axis supplies the
            // angle.
            pa = 0, pc = 0;
            prx = 90.0f - Atan2Deg(pd, pb);
        }
        const Local l = LocalOf(r + hx - prx, r + hy - prx + 90.0f, sx, sy);
        a = pa * l.a - pb * l.c;
        b = pa * l.b - pb * l.d;
        c = pc * l.a + pd * l.c;
        d = pc * l.b + pd * l.d;
        break;
    }
    case SpineInherit::NoScale:
    case SpineInherit::NoScaleOrReflection:
    {
        // The parent's rotation (and, for noScale, its flip) with unit scale.
        const float rr = r * degRad, cosine = std::cos(rr), sine = std::sin(rr);
        // The child's rotation carried through the parent, with the skeleton's scale divided out
        // because it is put back at the end.
        float za = (pa * cosine + pb * sine) / skx;
        float zc = (pc * cosine + pd * sine) / sky;
        float s = std::sqrt(za * za + zc * zc);
        // s turns from the length into its reciprocal, to give the axis unit length. A length near
        // zero is left alone, which avoids dividing by it.
        if (s > 0.00001f)
            s = 1.0f / s;
        za *= s;
        zc *= s;
        s = std::sqrt(za * za + zc * zc);
        // The parent counts as flipped when the sign of its determinant is not explained by the
        // skeleton's own flip. A parent with a scaleY of -1 under an unflipped skeleton has a
        // negative determinant, so s and with it the y axis are reversed.
        if (inherit == SpineInherit::NoScale &&
            (pa * pd - pb * pc < 0.0f) != ((skx < 0.0f) != (sky < 0.0f)))
            s = -s;
        const float turn = pi / 2.0f + std::atan2(zc, za);
        const float zb = std::cos(turn) * s, zd = std::sin(turn) * s;
        // r is already in za and zc, so only shear and scale are left to apply.
        const Local l = LocalOf(hx, 90.0f + hy, sx, sy);
        a = za * l.a + zb * l.c;
        b = za * l.b + zb * l.d;
        c = zc * l.a + zd * l.c;
        d = zc * l.b + zd * l.d;
        break;
    }
    }
    a *= skx;
    b *= skx;
    c *= sky;
    d *= sky;
}

void SpineBone::UpdateAppliedTransform(const SpineSkeleton& skeleton)
{
    const float skx = skeleton.scaleX, sky = skeleton.scaleY;
    if (parent < 0)
    {
        ax = worldX - skeleton.x;
        ay = worldY - skeleton.y;
        arotation = Atan2Deg(c, a);
        ascaleX = std::sqrt(a * a + c * c);
        ascaleY = std::sqrt(b * b + d * d);
        ashearX = 0;
        ashearY = Atan2Deg(a * b + c * d, a * d - b * c);
        return;
    }
    const SpineBone& p = skeleton.Bones()[static_cast<size_t>(parent)];
    float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
    // ia to id are the parent's inverse, with the minus signs of ib and ic left to the expressions
    // that use them. A bone 6 to the right of an unrotated parent scaled by 2 gets ax = 6 * 0.5 =
    // 3. The position is solved before the branches below replace the parent's axes.
    float pid = 1.0f / (pa * pd - pb * pc);
    float ia = pd * pid, ib = pb * pid, ic = pc * pid, id = pa * pid;
    const float dx = worldX - p.worldX, dy = worldY - p.worldY;
    ax = dx * ia - dy * ib;
    ay = dy * id - dx * ic;
    float ra, rb, rc, rd;
    if (inherit == SpineInherit::OnlyTranslation)
        ra = a, rb = b, rc = c, rd = d;
    else
    {
        if (inherit == SpineInherit::NoRotationOrReflection)
        {
            const float s = std::fabs(pa * pd - pb * pc) / (pa * pa + pc * pc);
            const float sa = pa / skx, sc = pc / sky;
            pb = -sc * s * skx;
            pd = sa * s * sky;
            pid = 1.0f / (pa * pd - pb * pc);
            ia = pd * pid;
            ib = pb * pid;
        }
        else if (inherit == SpineInherit::NoScale || inherit == SpineInherit::NoScaleOrReflection)
        {
            const float rr = rotation * degRad, cosine = std::cos(rr), sine = std::sin(rr);
            pa = (pa * cosine + pb * sine) / skx;
            pc = (pc * cosine + pd * sine) / sky;
            float s = std::sqrt(pa * pa + pc * pc);
            if (s > 0.00001f)
                s = 1.0f / s;
            pa *= s;
            pc *= s;
            s = std::sqrt(pa * pa + pc * pc);
            // pid is still one over the parent's own determinant here, so its sign shows a flip.
            // The test has to come before pid is computed again.
            if (inherit == SpineInherit::NoScale && (pid < 0.0f) != ((skx < 0.0f) != (sky < 0.0f)))
                s = -s;
            const float turn = pi / 2.0f + std::atan2(pc, pa);
            pb = std::cos(turn) * s;
            pd = std::sin(turn) * s;
            pid = 1.0f / (pa * pd - pb * pc);
            ia = pd * pid;
            ib = pb * pid;
            ic = pc * pid;
            id = pa * pid;
        }
        ra = ia * a - ib * c;
        rb = ia * b - ib * d;
        rc = id * c - ic * a;
        rd = id * d - ic * b;
    }
    // The matrix has four values but rotation, scale and shear are five, so shearX is fixed at 0
    // and the rotation takes up the x axis's whole angle.
    ashearX = 0;
    ascaleX = std::sqrt(ra * ra + rc * rc);
    if (ascaleX > 0.0001f)
    {
        const float det = ra * rd - rb * rc;
        ascaleY = det / ascaleX;
        ashearY = -Atan2Deg(ra * rb + rc * rd, det);
        arotation = Atan2Deg(rc, ra);
    }
    else
    {
        ascaleX = 0;
        ascaleY = std::sqrt(rb * rb + rd * rd);
        ashearY = 0;
        arotation = 90.0f - Atan2Deg(rd, rb);
    }
}

// The length of the world x axis, with the scale of parents and skeleton in it as far as
// inherited. It is never negative, so a flip does not show.
float SpineBone::WorldScaleX() const
{
    return std::sqrt(a * a + c * c);
}

void SpineBone::RotateWorld(float radians)
{
    const float cosine = std::cos(radians), sine = std::sin(radians);
    // Copied because a and b are overwritten before c and d need their old values. A quarter turn
    // of the identity gives a = 0, b = -1, c = 1, d = 0.
    const float ra = a, rb = b;
    a = cosine * ra - sine * c;
    b = cosine * rb - sine * d;
    c = sine * ra + cosine * c;
    d = sine * rb + cosine * d;
}
