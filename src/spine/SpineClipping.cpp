/*
 * Clips textured triangles to a polygon that may be concave. Begin stores the outline
 * counter-clockwise (with y up) and divides it into triangular pieces; Clip then copies the
 * triangles lying wholly inside and cuts the others against each piece. Begin must run first,
 * since Clip works from the outline and pieces it leaves. The scratch and cut buffers are members
 * reused from call to call, so one clipper cannot run two Clip calls at once.
 */
#include "SpineClipping.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace
{
// Twice the signed area of triangle abc, positive when c lies left of the line from a to b. (0,0),
// (1,0), (0,1) give 1.
float Cross(float ax, float ay, float bx, float by, float cx, float cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Needs a counter-clockwise triangle. Points on an edge count as inside.
bool InTriangle(const float* t, float x, float y)
{
    return Cross(t[0], t[1], t[2], t[3], x, y) >= 0 && Cross(t[2], t[3], t[4], t[5], x, y) >= 0 &&
           Cross(t[4], t[5], t[0], t[1], x, y) >= 0;
}

// Whether segments pq and rs cross at a point inside both.
bool Cross(const float* p, const float* q, const float* r, const float* s)
{
    // Each pair of values tells which sides of one segment's line the other's ends lie on. The
    // signs must strictly differ, so segments that only touch or lie on one line do not count.
    const float d1 = Cross(r[0], r[1], s[0], s[1], p[0], p[1]);
    const float d2 = Cross(r[0], r[1], s[0], s[1], q[0], q[1]);
    const float d3 = Cross(p[0], p[1], q[0], q[1], r[0], r[1]);
    const float d4 = Cross(p[0], p[1], q[0], q[1], s[0], s[1]);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}
} // namespace

void SpineClipper::Begin(const float* polygon, int vertexCount, int end)
{
    active = true;
    endSlot = end;
    // A negative count is taken as 0. With fewer than three corners no pieces are made, and Clip
    // then has nothing to cut against.
    outline.assign(polygon, polygon + 2 * static_cast<size_t>(std::max(vertexCount, 0)));
    pieces.clear();
    const size_t n = outline.size() / 2;
    if (n < 3)
        return;
    double area = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const size_t j = (i + 1) % n;
        // The shoelace sum, twice the signed area, taken in double to limit rounding. A negative
        // sum means clockwise, and the corners are reversed because the tests below take the left
        // of each edge as inside.
        area += static_cast<double>(outline[2 * i]) * outline[2 * j + 1] -
                static_cast<double>(outline[2 * j]) * outline[2 * i + 1];
    }
    if (area < 0)
        for (size_t i = 0, j = n - 1; i < j; ++i, --j)
        {
            std::swap(outline[2 * i], outline[2 * j]);
            std::swap(outline[2 * i + 1], outline[2 * j + 1]);
        }
    // Ear clipping: cut off a convex corner holding no other corner, until three remain.
    std::vector<size_t> left(n);
    for (size_t i = 0; i < n; ++i)
        left[i] = i;
    // Gives the corner at a position among those left. The pointers lead into outline, not left,
    // so erasing from left does not invalidate them.
    auto at = [&](size_t i) { return &outline[2 * left[i]]; };
    while (left.size() > 3)
    {
        const size_t m = left.size();
        bool cutOne = false;
        for (size_t i = 0; i < m && !cutOne; ++i)
        {
            // Adding m before subtracting 1 keeps the unsigned index from wrapping at i = 0.
            const float* a = at((i + m - 1) % m);
            const float* b = at(i);
            const float* c = at((i + 1) % m);
            // A corner that is straight or bends inward cannot be an ear.
            if (Cross(a[0], a[1], b[0], b[1], c[0], c[1]) <= 0)
                continue;
            const float ear[6] = {a[0], a[1], b[0], b[1], c[0], c[1]};
            bool empty = true;
            for (size_t k = 0; k < m && empty; ++k)
            {
                // The ear's own corners lie on its border and InTriangle would count them as
                // inside, so no ear would ever be found.
                if (k == i || k == (i + 1) % m || k == (i + m - 1) % m)
                    continue;
                const float* p = at(k);
                empty = !InTriangle(ear, p[0], p[1]);
            }
            if (!empty)
                continue;
            pieces.insert(pieces.end(), ear, ear + 6);
            // Each cut removes one corner, so the loop ends: five corners give two ears and a last
            // triangle, 18 floats in all.
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            cutOne = true;
        }
        if (!cutOne)
            break; // a polygon crossing itself: keep the rest as a fan
    }
    for (size_t i = 1; i + 1 < left.size(); ++i)
    {
        const float* a = at(0);
        const float* b = at(i);
        const float* c = at(i + 1);
        // Flat or reversed triangles are left out, since Clip needs counter-clockwise pieces with
        // an inside.
        if (Cross(a[0], a[1], b[0], b[1], c[0], c[1]) > 0)
            pieces.insert(pieces.end(), {a[0], a[1], b[0], b[1], c[0], c[1]});
    }
}

// Counts the edges crossed going right from the point; an odd number means inside. In a square
// from 0 to 10 the point (5,5) has only the right edge ahead of it. Comparing yi > y with yj > y
// counts a shared corner once and skips level edges, so yj - yi is not zero in the division.
bool SpineClipper::PointInside(float x, float y) const
{
    bool inside = false;
    const size_t n = outline.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
    {
        const float xi = outline[2 * i], yi = outline[2 * i + 1];
        const float xj = outline[2 * j], yj = outline[2 * j + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// Corners alone do not settle it: in a concave outline an edge can leave and come back between two
// inside corners, so crossings are checked too.
bool SpineClipper::Inside(const float* a, const float* b, const float* c) const
{
    if (!PointInside(a[0], a[1]) || !PointInside(b[0], b[1]) || !PointInside(c[0], c[1]))
        return false;
    const size_t n = outline.size() / 2;
    const float* corners[3] = {a, b, c};
    for (size_t i = 0, j = n - 1; i < n; j = i++)
    {
        const float* p = &outline[2 * j];
        const float* q = &outline[2 * i];
        for (int e = 0; e < 3; ++e)
            if (Cross(p, q, corners[e], corners[(e + 1) % 3]))
                return false;
    }
    return true;
}

// Appends to the output vectors, which may already hold other items, and returns whether anything
// was cut or dropped. On false they are back at their old sizes and the caller can use its own
// triangles. outUVs must match outPositions in length on entry, because both are rolled back to
// the same size.
bool SpineClipper::Clip(const float* positions, const float* uvs, const uint32_t* triangles,
                        int indexCount, std::vector<float>& outPositions,
                        std::vector<float>& outUVs, std::vector<uint32_t>& outTriangles)
{
    // Indices count from this item's first vertex.
    const size_t firstVertex = outPositions.size() / 2, firstTriangle = outTriangles.size();
    auto nextIndex = [&] { return static_cast<uint32_t>(outPositions.size() / 2 - firstVertex); };
    bool changed = false;
    for (int t = 0; t + 2 < indexCount; t += 3)
    {
        const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        const float* p0 = positions + 2 * i0;
        const float* p1 = positions + 2 * i1;
        const float* p2 = positions + 2 * i2;
        // Copying the triangle whole avoids splitting it along the borders between pieces.
        if (Inside(p0, p1, p2))
        {
            const uint32_t base = nextIndex();
            for (const uint32_t i : {i0, i1, i2})
            {
                outPositions.insert(outPositions.end(), {positions[2 * i], positions[2 * i + 1]});
                outUVs.insert(outUVs.end(), {uvs[2 * i], uvs[2 * i + 1]});
            }
            outTriangles.insert(outTriangles.end(), {base, base + 1, base + 2});
            continue;
        }
        // Also set for a triangle wholly outside, which then adds no output.
        changed = true;
        // Barycentric weights recover the texture coordinates of each cut point.
        const float det = Cross(p0[0], p0[1], p1[0], p1[1], p2[0], p2[1]);
        for (size_t piece = 0; piece + 6 <= pieces.size(); piece += 6)
        {
            // Starts from the whole triangle and trims it by each edge of the piece in turn,
            // keeping the left side. Both shapes are convex, so what remains is convex too.
            scratch.assign({p0[0], p0[1], p1[0], p1[1], p2[0], p2[1]});
            const float* edge = &pieces[piece];
            for (int e = 0; e < 3 && scratch.size() >= 6; ++e)
            {
                const float ax = edge[2 * e], ay = edge[2 * e + 1];
                // The remainder wraps the last edge back to the piece's first corner.
                const float bx = edge[(2 * e + 2) % 6], by = edge[(2 * e + 3) % 6];
                cut.clear();
                const size_t m = scratch.size() / 2;
                for (size_t k = 0; k < m; ++k)
                {
                    const float* s = &scratch[2 * k];
                    const float* u = &scratch[2 * ((k + 1) % m)];
                    const float ds = Cross(ax, ay, bx, by, s[0], s[1]);
                    const float du = Cross(ax, ay, bx, by, u[0], u[1]);
                    if (ds >= 0)
                        cut.insert(cut.end(), {s[0], s[1]});
                    if ((ds >= 0) != (du >= 0))
                    {
                        // One of ds and du is negative and the other is not, so the difference is
                        // never zero. With ds = 3 and du = -1 the cut lies at 3 / 4 of the way
                        // from s to u.
                        const float f = ds / (ds - du);
                        cut.insert(cut.end(), {s[0] + (u[0] - s[0]) * f, s[1] + (u[1] - s[1]) * f});
                    }
                }
                // The trimmed shape becomes the input for the next edge, and both buffers keep
                // their storage.
                scratch.swap(cut);
            }
            if (scratch.size() < 6)
                continue;
            const uint32_t base = nextIndex();
            const size_t m = scratch.size() / 2;
            for (size_t k = 0; k < m; ++k)
            {
                const float x = scratch[2 * k], y = scratch[2 * k + 1];
                // A triangle without area has no usable weights, so its cut points get the average
                // of the three texture coordinates.
                float w0 = 1.0f / 3, w1 = 1.0f / 3;
                if (det != 0)
                {
                    // The sign of det cancels out, so either winding works. At p0 itself w0 is 1
                    // and w1 is 0.
                    w0 = Cross(x, y, p1[0], p1[1], p2[0], p2[1]) / det;
                    w1 = Cross(p0[0], p0[1], x, y, p2[0], p2[1]) / det;
                }
                const float w2 = 1 - w0 - w1;
                outPositions.insert(outPositions.end(), {x, y});
                outUVs.insert(outUVs.end(),
                              {uvs[2 * i0] * w0 + uvs[2 * i1] * w1 + uvs[2 * i2] * w2,
                               uvs[2 * i0 + 1] * w0 + uvs[2 * i1 + 1] * w1 + uvs[2 * i2 + 1] * w2});
            }
            // A fan is enough for a convex shape: five corners give the triangles 0 1 2, 0 2 3 and
            // 0 3 4, counted from base.
            for (size_t k = 1; k + 1 < m; ++k)
                outTriangles.insert(outTriangles.end(), {base, base + static_cast<uint32_t>(k),
                                                         base + static_cast<uint32_t>(k + 1)});
        }
    }
    if (!changed)
    {
        outPositions.resize(firstVertex * 2);
        outUVs.resize(firstVertex * 2);
        outTriangles.resize(firstTriangle);
    }
    return changed;
}
