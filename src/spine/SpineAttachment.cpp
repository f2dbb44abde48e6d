/*
 * Turns an attachment's setup values into page texture coordinates and, for each pose, into
 * world-space vertices. UpdateUVs has to run before a region is posed, because it also builds the
 * quad that ComputeWorldVertices then only transforms; a change to size, offset, scale or region
 * needs it again. Mesh vertices stay as they were read and are posed either through the slot's
 * bone or as a weighted blend of several bones. Other kinds write no vertices at all.
 */
#include "SpineAttachment.h"

#include "SpineAtlas.h"
#include "SpineSkeleton.h"

#include <cmath>

namespace
{
constexpr float degToRad = 3.14159265358979323846f / 180.0f;

// Columns (a, c) and (b, d) are where the bone's x and y axes land in the world, so with a = d = 1
// and b = c = 0 the point is only shifted by worldX, worldY.
void ToWorld(const SpineBone& b, float lx, float ly, float* out)
{
    out[0] = b.a * lx + b.b * ly + b.worldX;
    out[1] = b.c * lx + b.d * ly + b.worldY;
}

// Where whitespace stripping left a region's packed part inside its original image, in pixels.
struct Packing
{
    float originalWidth, originalHeight, width, height, offsetX, offsetY;
};

Packing PackingOf(const SpineAtlasRegion& r)
{
    return {static_cast<float>(r.originalWidth), static_cast<float>(r.originalHeight),
            static_cast<float>(r.width),         static_cast<float>(r.height),
            static_cast<float>(r.offsetX),       static_cast<float>(r.offsetY)};
}
} // namespace

bool SpineAttachment::IsDrawn() const
{
    return type == SpineAttachmentType::Region || type == SpineAttachmentType::Mesh;
}

// Buffers for ComputeWorldVertices are sized from this, so it must agree with what that method
// writes.
int SpineAttachment::WorldVertexCount() const
{
    if (type == SpineAttachmentType::Region)
        return 4;
    return type == SpineAttachmentType::Mesh ? vertexCount : 0;
}

void SpineAttachment::UpdateRegionQuad()
{
    // The packed part of the original image, placed where whitespace stripping left it.
    Packing packing{width, height, width, height, 0.0f, 0.0f};
    if (region && region->originalWidth > 0 && region->originalHeight > 0)
        packing = PackingOf(*region);
    const auto [ow, oh, pw, ph, ox, oy] = packing;
    // An attachment of no size has no original to scale against.
    const float rsx = ow != 0.0f ? width / ow * scaleX : scaleX;
    const float rsy = oh != 0.0f ? height / oh * scaleY : scaleY;
    // With width 100, original width 200 and scaleX 1, rsx is 0.5; an offset of 20 and a packed
    // width of 120 then give left = -50 + 10 = -40 and right = -40 + 60 = 20.
    const float left = -width / 2.0f * scaleX + ox * rsx;
    const float bottom = -height / 2.0f * scaleY + oy * rsy;
    const float right = left + pw * rsx, top = bottom + ph * rsy;
    const float corners[8] = {left, bottom, left, top, right, top, right, bottom};
    // Scale is already in the corners, so the turn comes after it and the x, y shift last; another
    // order would skew or misplace the quad.
    const float c = std::cos(rotation * degToRad), s = std::sin(rotation * degToRad);
    for (int i = 0; i < 4; ++i)
    {
        const float px = corners[2 * i], py = corners[2 * i + 1];
        quad[2 * i] = px * c - py * s + x;
        quad[2 * i + 1] = px * s + py * c + y;
    }
}

void SpineAttachment::UpdateUVs(int pageWidth, int pageHeight)
{
    auto map = [&](float s, float t, float& u, float& v)
    {
        if (region)
            region->PageUV(s, t, pageWidth, pageHeight, u, v);
        else
            u = s, v = t;
    };
    if (type == SpineAttachmentType::Region)
    {
        UpdateRegionQuad();
        uvs.resize(8);
        // t runs down, so the bottom left corner is (0, 1). The order must match the corners in
        // UpdateRegionQuad.
        const float corners[8] = {0, 1, 0, 0, 1, 0, 1, 1};
        for (int i = 0; i < 4; ++i)
            map(corners[2 * i], corners[2 * i + 1], uvs[2 * i], uvs[2 * i + 1]);
        return;
    }
    if (type != SpineAttachmentType::Mesh)
        return;
    // Mesh coordinates cover the original image; the packed part may be smaller.
    Packing packing{1, 1, 1, 1, 0, 0};
    // The packed size is a divisor below, so a region with a zero size falls back to the unit
    // square.
    if (region && region->width > 0 && region->height > 0 && region->originalWidth > 0 &&
        region->originalHeight > 0)
        packing = PackingOf(*region);
    const auto [ow, oh, pw, ph, ox, oy] = packing;
    // The offset counts from the bottom but v runs down. With original height 100, offset 10 and
    // packed height 60 the top is 30, so v = 0.3 gives t = 0 and v = 0.9 gives t = 1.
    const float packedTop = oh - oy - ph;
    uvs.resize(regionUVs.size());
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2)
    {
        const float s = (regionUVs[i] * ow - ox) / pw;
        const float t = (regionUVs[i + 1] * oh - packedTop) / ph;
        map(s, t, uvs[i], uvs[i + 1]);
    }
}

// The texture coordinates in uvs are not copied, as they depend on this attachment's own region;
// UpdateUVs has to follow.
void SpineAttachment::CopyGeometryFrom(const SpineAttachment& parent)
{
    weighted = parent.weighted;
    vertexCount = parent.vertexCount;
    bones = parent.bones;
    vertices = parent.vertices;
    regionUVs = parent.regionUVs;
    triangles = parent.triangles;
    type = SpineAttachmentType::Mesh;
}

void SpineAttachment::ComputeWorldVertices(const SpineSkeleton& skeleton, const SpineBone& bone,
                                           float* out) const
{
    if (type == SpineAttachmentType::Region)
        RegionVertices(bone, out);
    else if (type == SpineAttachmentType::Mesh)
        MeshVertices(skeleton, bone, out);
}

void SpineAttachment::RegionVertices(const SpineBone& bone, float* out) const
{
    for (int i = 0; i < 4; ++i)
        ToWorld(bone, quad[2 * i], quad[2 * i + 1], out + 2 * i);
}

void SpineAttachment::MeshVertices(const SpineSkeleton& skeleton, const SpineBone& bone,
                                   float* out) const
{
    if (!weighted)
    {
        for (int i = 0; i < vertexCount; ++i)
            ToWorld(bone, vertices[2 * i], vertices[2 * i + 1], out + 2 * i);
        return;
    }
    const std::vector<SpineBone>& all = skeleton.Bones();
    // b walks the counts and bone indices, v the x, y, weight triples. Bones {2, 0, 3} with six
    // floats make one vertex blended from bones 0 and 3. The weights are used as they stand,
    // without being normalised.
    size_t b = 0, v = 0;
    for (int i = 0; i < vertexCount; ++i)
    {
        float wx = 0.0f, wy = 0.0f;
        const int count = bones[b++];
        for (int k = 0; k < count; ++k, v += 3)
        {
            const SpineBone& influence = all[static_cast<size_t>(bones[b++])];
            const float vx = vertices[v], vy = vertices[v + 1], weight = vertices[v + 2];
            wx += (influence.a * vx + influence.b * vy + influence.worldX) * weight;
            wy += (influence.c * vx + influence.d * vy + influence.worldY) * weight;
        }
        out[2 * i] = wx;
        out[2 * i + 1] = wy;
    }
}
