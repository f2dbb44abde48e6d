/*
 * Lays a chain of bones along the path attachment in the target slot. Apply works out the gap
 * before each point, WorldPositions turns the gaps into points on the path, and Apply then moves,
 * stretches and turns each bone towards them by the mix values. A point is three floats: x, y and
 * an angle in radians. The spaces, lengths, positions and world vertices are member buffers
 * refilled on each run, so spaces must be complete before WorldPositions reads it. Bones are
 * handled in list order because the end of one is the start of the next.
 */
#include "SpinePathConstraint.h"

#include "SpineAttachment.h"
#include "SpineBone.h"
#include "SpineSkeleton.h"

#include <cmath>

using namespace SpineMath;

namespace
{
// Lengths, gaps and curve shares below this count as zero, which also guards the divisions by a
// bone's length.
constexpr float epsilon = 0.00001f;

// Lengths of the pieces of a cubic Bezier split evenly in its parameter, by forward
// differences with the editor's constants: 4 or 10 pieces, their running total in out.
void MeasureCurve(const float* p, int steps, float* out)
{
    const float x1 = p[0], y1 = p[1], cx1 = p[2], cy1 = p[3], cx2 = p[4], cy2 = p[5];
    const float x2 = p[6], y2 = p[7];
    const bool quarters = steps == 4;
    // With h as one step of the parameter, these are 3h, 3h² and 6h³. For four pieces h is 0.25,
    // giving 0.75, 0.1875 and 0.09375. Any count other than 4 gets the values for ten pieces, so
    // callers must pass 4 or 10.
    const float k2 = quarters ? 0.1875f : 0.03f, k3 = quarters ? 0.09375f : 0.006f;
    const float k1 = quarters ? 0.75f : 0.3f;
    const float tmpx = (x1 - cx1 * 2 + cx2) * k2, tmpy = (y1 - cy1 * 2 + cy2) * k2;
    const float dddx = ((cx1 - cx2) * 3 - x1 + x2) * k3;
    const float dddy = ((cy1 - cy2) * 3 - y1 + y2) * k3;
    float ddx = tmpx * 2 + dddx, ddy = tmpy * 2 + dddy;
    // The first step from the start point. Its cubic part is h³, a sixth of the 6h³ already in
    // dddx.
    float dx = (cx1 - x1) * k1 + tmpx + dddx * 0.16666667f;
    float dy = (cy1 - y1) * k1 + tmpy + dddy * 0.16666667f;
    // Each piece is measured as a straight line, so the total comes out at or just below the
    // curve's true length.
    float total = std::sqrt(dx * dx + dy * dy);
    out[0] = total;
    for (int i = 1; i < steps; ++i)
    {
        // The step grows by the second difference before that difference is itself updated.
        // Swapping the two would shift every later piece.
        dx += ddx;
        dy += ddy;
        ddx += dddx;
        ddy += dddy;
        total += std::sqrt(dx * dx + dy * dy);
        out[i] = total;
    }
}
// The piece of a run of cumulative lengths that holds p, searching on from piece `at`
// (the last when p lies past them all), and how far into it p lies, 0 to 1.
// A distance along a closed path, brought into its one lap.
float AroundLoop(float p, float length)
{
    // fmod keeps the sign of p, so a negative remainder needs one more lap. On a length of 100,
    // 250 becomes 50 and -30 becomes 70.
    p = std::fmod(p, length);
    return p < 0 ? p + length : p;
}

float Locate(const float* ends, int count, int& at, float p)
{
    // With ends of 10, 30 and 60, a p of 45 stops at piece 2 and gives (45 - 30) / 30 = 0.5. The
    // scan goes only forwards, so a caller whose p may drop back has to reset at first.
    while (at < count - 1 && p > ends[at])
        ++at;
    // The first piece starts at 0 and has no earlier end to subtract.
    if (at == 0)
        return p / ends[0];
    const float start = ends[at - 1];
    return (p - start) / (ends[at] - start);
}
} // namespace

void SpinePathConstraint::SetToSetupPose()
{
    position = data->position;
    spacing = data->spacing;
    mixRotate = data->mixRotate;
    mixX = data->mixX;
    mixY = data->mixY;
}

void SpinePathConstraint::Apply(SpineSkeleton& skeleton)
{
    // The attachment now in the slot decides. If it is not a path, the bones keep the pose they
    // have.
    const SpineSlot& slot = skeleton.Slots()[static_cast<size_t>(data->target)];
    const SpineAttachment* path = slot.attachment;
    if (!path || path->type != SpineAttachmentType::Path)
        return;
    if (mixRotate == 0 && mixX == 0 && mixY == 0)
        return;
    using Mode = SpinePathConstraintData;
    const bool tangents = data->rotateMode == Mode::Rotate::Tangent;
    const bool scale = data->rotateMode == Mode::Rotate::ChainScale;
    const size_t boneCount = data->bones.size();
    // Tangent mode takes each bone's angle from the curve, so one point per bone is enough. The
    // chain modes aim a bone at the next point, so three bones need four.
    const size_t spaceCount = tangents ? boneCount : boneCount + 1;
    std::vector<SpineBone>& bones = skeleton.Bones();
    // spaces[0] stays 0, which puts the first point at the start position itself.
    spaces.assign(spaceCount, 0.0f);
    if (scale)
        lengths.assign(boneCount, 0.0f);
    // The gap before each bone, and each bone's length where it is scaled to fit.
    auto boneLength = [&](size_t i)
    {
        const SpineBone& bone = bones[static_cast<size_t>(data->bones[i])];
        // (a, c) is the bone's x axis in world space, so this is its length with the current world
        // scale included.
        const float x = bone.data->length * bone.a, y = bone.data->length * bone.c;
        return std::sqrt(x * x + y * y);
    };
    switch (data->spacingMode)
    {
    case Mode::Spacing::Percent:
        if (scale)
            for (size_t i = 0; i + 1 < spaceCount; ++i)
                lengths[i] = boneLength(i);
        // These are shares of the path. Start's multiplier later makes them distances: 0.25 on a
        // path of 200 is a gap of 50.
        for (size_t i = 1; i < spaceCount; ++i)
            spaces[i] = spacing;
        break;
    default:
    {
        // By each bone's length (plus the spacing), by the spacing alone, or shares of
        // the path in proportion to the bones' lengths.
        const bool proportional = data->spacingMode == Mode::Spacing::Proportional;
        const bool lengthSpacing = data->spacingMode == Mode::Spacing::Length;
        float sum = 0;
        for (size_t i = 0; i + 1 < spaceCount; ++i)
        {
            const float setupLength = bones[static_cast<size_t>(data->bones[i])].data->length;
            // Such a bone gives no usable ratio of world to setup length, so the plain spacing is
            // used instead of dividing by almost zero.
            if (setupLength < epsilon)
            {
                if (scale)
                    lengths[i] = 0;
                spaces[i + 1] = spacing;
                continue;
            }
            const float length = boneLength(i);
            if (scale)
                lengths[i] = length;
            // Outside proportional mode the gap grows with the bone. With length spacing, a setup
            // length of 50, a spacing of 10 and a world length of 100 give 60 * 100 / 50 = 120.
            if (proportional)
            {
                spaces[i + 1] = length;
                sum += length;
            }
            else
                spaces[i + 1] =
                    (lengthSpacing ? setupLength + spacing : spacing) * length / setupLength;
        }
        // Two bones of 100 and 300 with three points and a spacing of 1 get 0.75 and 2.25. Start's
        // multiplier divides the path length by the same three, so on a path of 600 the gaps are
        // 150 and 450, which sum to the whole path.
        if (proportional && sum > 0)
        {
            sum = static_cast<float>(spaceCount) / sum * spacing;
            for (size_t i = 1; i < spaceCount; ++i)
                spaces[i] *= sum;
        }
    }
    }

    const std::vector<float>& at =
        WorldPositions(skeleton, *path, static_cast<int>(spaceCount), tangents);
    float boneX = at[0], boneY = at[1], offsetRotation = data->offsetRotation;
    bool tip;
    // Without an offset, Chain mode corrects each next start to where the bone's tip really lands.
    // With one, tip stays off and the offset is added to each turn instead.
    if (offsetRotation == 0)
        tip = data->rotateMode == Mode::Rotate::Chain;
    else
    {
        tip = false;
        const SpineBone& p = bones[static_cast<size_t>(slot.bone)];
        // A negative determinant means the slot's bone is mirrored, so the offset has to turn the
        // other way.
        offsetRotation *= p.a * p.d - p.b * p.c > 0 ? degRad : -degRad;
    }
    // p is the index of the point after the bone's own, so at[p] and at[p + 1] are where the bone
    // should end and at[p - 1] is the angle at its start.
    for (size_t i = 0, p = 3; i < boneCount; ++i, p += 3)
    {
        SpineBone& bone = bones[static_cast<size_t>(data->bones[i])];
        bone.worldX += (boneX - bone.worldX) * mixX;
        bone.worldY += (boneY - bone.worldY) * mixY;
        const float x = at[p], y = at[p + 1], dx = x - boneX, dy = y - boneY;
        if (scale)
        {
            const float length = lengths[i];
            // Only the x axis is stretched, so the bone's thickness stays. A length of 50 spanning
            // 75 gives a factor of 1.5 at full mix and 1.25 at half. A bone of no length is left
            // as it is.
            if (length >= epsilon)
            {
                const float s = (std::sqrt(dx * dx + dy * dy) / length - 1) * mixRotate + 1;
                bone.a *= s;
                bone.c *= s;
            }
        }
        // The next bone starts from this path point, unless the tip correction below moves it.
        boneX = x;
        boneY = y;
        if (mixRotate > 0)
        {
            // The wanted angle comes from the curve in tangent mode. When the gap is close to zero
            // dx and dy give no direction, so the angle stored with the next point is used.
            // Otherwise it is the direction from this point to the next.
            const float a = bone.a, c = bone.c;
            float r;
            if (tangents)
                r = at[p - 1];
            else if (spaces[i + 1] < epsilon)
                r = at[p + 2];
            else
                r = std::atan2(dy, dx);
            // From here r is the turn still needed from the bone's current direction, not an angle
            // in the world.
            r -= std::atan2(c, a);
            if (tip)
            {
                // The rotated axis times the length is where the tip lands after the full turn.
                // The next bone's start moves by the difference from the path point, weighted by
                // the mix: a tip at 40 with dx at 30 moves it by 10 at full mix, which keeps the
                // joint closed.
                const float cosine = std::cos(r), sine = std::sin(r);
                const float length = bone.data->length;
                boneX += (length * (cosine * a - sine * c) - dx) * mixRotate;
                boneY += (length * (sine * a + cosine * c) - dy) * mixRotate;
            }
            else
                r += offsetRotation;
            // Wrapped before the mix is applied, since a partial turn depends on which equivalent
            // angle is being scaled.
            bone.RotateWorld(WrapOnce(r) * mixRotate);
        }
        bone.UpdateAppliedTransform(skeleton);
    }
}

// Gives the distance at which the first point lies and the factor that makes the gaps distances. A
// position of 0.5 in percent mode on a path of 200 starts at 100. For the remaining spacing modes
// the gaps are distances already and the factor stays 1.
float SpinePathConstraint::Start(float pathLength, int spaceCount, float& multiplier) const
{
    using Mode = SpinePathConstraintData;
    multiplier = 1;
    if (data->spacingMode == Mode::Spacing::Percent)
        multiplier = pathLength;
    else if (data->spacingMode == Mode::Spacing::Proportional)
        multiplier = pathLength / static_cast<float>(spaceCount);
    return data->positionMode == Mode::Position::Percent ? position * pathLength : position;
}

const std::vector<float>& SpinePathConstraint::WorldPositions(const SpineSkeleton& skeleton,
                                                              const SpineAttachment& path,
                                                              int spaceCount, bool tangents)
{
    // The two extra floats are for Apply, which reads x and y of the point after each bone. In
    // tangent mode with three bones the last read is of elements 9 and 10, past the three computed
    // points.
    positions.assign(static_cast<size_t>(spaceCount) * 3 + 2, 0.0f);
    if (path.constantSpeed)
    {
        ConstantSpeedPositions(skeleton, path, spaceCount, tangents);
        return positions;
    }
    const SpineSlot& target = skeleton.Slots()[static_cast<size_t>(data->target)];
    const bool closed = path.closed;
    const int verticesLength = path.WorldVertexCount() * 2;
    // This is the index of the last curve, one less than their number. An open path of 24 floats
    // has an unused handle at each end and 10 points between, so 3 curves and a value of 2.
    // Closed, the same floats make 4 curves and a value of 3.
    int curveCount = verticesLength / 6 - (closed ? 1 : 2);
    const std::vector<float>& pathLengths = path.lengths;
    // The stored lengths are running totals, so the last curve's entry is the whole path. They
    // come from the attachment and are not measured again in world space here.
    const float pathLength = pathLengths[static_cast<size_t>(curveCount)];
    float multiplier;
    float at = Start(pathLength, spaceCount, multiplier);
    world.assign(8, 0.0f);
    enum
    {
        none = -1,
        before = -2,
        after = -3
    };
    // Says what world now holds: a curve's index or one of the negative marks. Vertices are
    // computed again only when it changes.
    int previous = none;
    for (int i = 0, o = 0, curve = 0; i < spaceCount; ++i, o += 3)
    {
        const float space = spaces[static_cast<size_t>(i)] * multiplier;
        // The gaps add up, so at is the distance from the start of the path even after p has been
        // wrapped.
        at += space;
        float p = at;
        if (closed)
        {
            p = AroundLoop(p, pathLength);
            // Wrapping can take p back to an earlier curve, so the search starts over.
            curve = 0;
        }
        else if (p < 0)
        {
            if (previous != before)
            {
                previous = before;
                // Offset 2 skips the leading handle, leaving the first point and its control
                // point, which give the direction of the line before the path.
                path.ComputeWorldVertices(skeleton, target, 2, 4, world.data());
            }
            Before(p, world.data(), positions.data() + o);
            continue;
        }
        else if (p > pathLength)
        {
            if (previous != after)
            {
                previous = after;
                // The last six floats are a control point, the end point and an unused handle. The
                // first four of them give the direction beyond the end.
                path.ComputeWorldVertices(skeleton, target, verticesLength - 6, 4, world.data());
            }
            After(p - pathLength, world.data(), positions.data() + o);
            continue;
        }
        // The curve holding p, and p as a share of it.
        p = Locate(pathLengths.data(), curveCount + 1, curve, p);
        if (curve != previous)
        {
            previous = curve;
            // The closing curve runs from the last point back to the first, so its points lie at
            // both ends of the vertex list and are fetched in two parts. Other curves lie
            // together, curve 1 starting at float 8.
            if (closed && curve == curveCount)
            {
                path.ComputeWorldVertices(skeleton, target, verticesLength - 4, 4, world.data());
                path.ComputeWorldVertices(skeleton, target, 0, 4, world.data() + 4);
            }
            else
                path.ComputeWorldVertices(skeleton, target, curve * 6 + 2, 8, world.data());
        }
        // The chain modes need an angle only where the gap is close to zero. The first point has
        // no bone leading to it, so it is left out.
        OnCurve(p, world.data(), positions.data() + o, tangents || (i > 0 && space < epsilon));
    }
    return positions;
}

// Measures the path as it stands in world space instead of using the stored lengths, so bones that
// stretch the path also change the spacing along it.
void SpinePathConstraint::ConstantSpeedPositions(const SpineSkeleton& skeleton,
                                                 const SpineAttachment& path, int spaceCount,
                                                 bool tangents)
{
    const SpineSlot& target = skeleton.Slots()[static_cast<size_t>(data->target)];
    const bool closed = path.closed;
    int verticesLength = path.WorldVertexCount() * 2;
    int curveCount = verticesLength / 6;
    // The path's points in world space, closed by repeating the first.
    if (closed)
    {
        // 24 floats become 26, the 13 points of 4 curves. The leading handle is moved to the end
        // as the closing curve's second control point, and the first point is repeated after it.
        verticesLength += 2;
        world.assign(static_cast<size_t>(verticesLength), 0.0f);
        path.ComputeWorldVertices(skeleton, target, 2, verticesLength - 4, world.data());
        path.ComputeWorldVertices(skeleton, target, 0, 2, world.data() + verticesLength - 4);
        world[static_cast<size_t>(verticesLength - 2)] = world[0];
        world[static_cast<size_t>(verticesLength - 1)] = world[1];
    }
    else
    {
        // Both outer handles are dropped: 24 floats leave 20, the 10 points of 3 curves that share
        // their end points.
        --curveCount;
        verticesLength -= 4;
        world.assign(static_cast<size_t>(verticesLength), 0.0f);
        path.ComputeWorldVertices(skeleton, target, 2, verticesLength, world.data());
    }
    curves.assign(static_cast<size_t>(curveCount), 0.0f);
    float pathLength = 0;
    // Four pieces per curve are enough to find the right curve. A curve that gets a point is
    // measured again in ten.
    for (int i = 0; i < curveCount; ++i)
    {
        float quarters[4];
        MeasureCurve(world.data() + 6 * i, 4, quarters);
        pathLength += quarters[3];
        curves[static_cast<size_t>(i)] = pathLength;
    }
    float multiplier;
    float at = Start(pathLength, spaceCount, multiplier);
    const float* points = world.data();
    float curveLength = 0;
    for (int i = 0, o = 0, curve = 0, segment = 0, previous = -1; i < spaceCount; ++i, o += 3)
    {
        const float space = spaces[static_cast<size_t>(i)] * multiplier;
        at += space;
        float p = at;
        if (closed)
        {
            p = AroundLoop(p, pathLength);
            curve = 0;
        }
        else if (p < 0)
        {
            Before(p, world.data(), positions.data() + o);
            continue;
        }
        else if (p > pathLength)
        {
            After(p - pathLength, world.data() + verticesLength - 4, positions.data() + o);
            continue;
        }
        p = Locate(curves.data(), curveCount, curve, p);
        // Consecutive points often share a curve, so the finer measure is made only on a change.
        // The piece search then starts over, as the old piece belongs to another curve.
        if (curve != previous)
        {
            previous = curve;
            points = world.data() + curve * 6;
            MeasureCurve(points, 10, segments);
            curveLength = segments[9];
            segment = 0;
        }
        // Walk the curve's ten pieces by length, so equal spaces are equal distances.
        const float into = Locate(segments, 10, segment, p * curveLength);
        // Piece 3 with half of it covered is 3.5, and so a curve parameter of 0.35.
        p = static_cast<float>(segment) + into;
        OnCurve(p * 0.1f, points, positions.data() + o, tangents || (i > 0 && space < epsilon));
    }
}

// Continues the path as a straight line through its first point. p is negative here, so adding it
// along the starting direction goes backwards.
void SpinePathConstraint::Before(float p, const float* temp, float* out)
{
    const float x1 = temp[0], y1 = temp[1], r = std::atan2(temp[3] - y1, temp[2] - x1);
    out[0] = x1 + p * std::cos(r);
    out[1] = y1 + p * std::sin(r);
    out[2] = r;
}

// temp holds the last control point and then the end point, the reverse of Before. p is the
// distance past the end.
void SpinePathConstraint::After(float p, const float* temp, float* out)
{
    const float x1 = temp[2], y1 = temp[3], r = std::atan2(y1 - temp[1], x1 - temp[0]);
    out[0] = x1 + p * std::cos(r);
    out[1] = y1 + p * std::sin(r);
    out[2] = r;
}

void SpinePathConstraint::OnCurve(float p, const float* c, float* out, bool tangents)
{
    const float x1 = c[0], y1 = c[1], cx1 = c[2], cy1 = c[3], cx2 = c[4], cy2 = c[5];
    const float x2 = c[6], y2 = c[7];
    // A path of zero length makes p NaN through fmod or 0 / 0. The start point then stands in, so
    // NaN does not reach the bones.
    if (p < epsilon || std::isnan(p))
    {
        out[0] = x1;
        out[1] = y1;
        out[2] = std::atan2(cy1 - y1, cx1 - x1);
        return;
    }
    // The weights of the four points, which sum to 1: at p = 0.5 they are 0.125, 0.375, 0.375 and
    // 0.125.
    const float tt = p * p, ttt = tt * p, u = 1 - p, uu = u * u, uuu = uu * u;
    const float ut = u * p, ut3 = ut * 3, uut3 = u * ut3, utt3 = ut3 * p;
    const float x = x1 * uuu + cx1 * uut3 + cx2 * utt3 + x2 * ttt;
    const float y = y1 * uuu + cy1 * uut3 + cy2 * utt3 + y2 * ttt;
    out[0] = x;
    out[1] = y;
    // Otherwise out[2] keeps the zero it was assigned.
    if (tangents)
    {
        // The tangent is taken from the point on the curve minus the point at p on the quadratic
        // through the first three points. That difference shrinks with p, so near the start the
        // direction to the first control point is used instead.
        if (p < 0.001f)
            out[2] = std::atan2(cy1 - y1, cx1 - x1);
        else
            out[2] = std::atan2(y - (y1 * uu + cy1 * ut * 2 + cy2 * tt),
                                x - (x1 * uu + cx1 * ut * 2 + cx2 * tt));
    }
}
