/*
 * Computes where an attachment's corners or vertices lie in the world and which page coordinates
 * they use. FrameGeometry does the texture side ahead of time: UpdateUVs stores its result for the
 * attachment's own region, SetFrameRegion for one frame of a sequence. The ComputeWorldVertices
 * overloads then pose the stored corners by one bone, or pass vertices to VertexWorld, which adds
 * deform keys and bone weights. Texture coordinates and region corners are therefore stale until
 * one of those two setters runs again after a change of region, size or placement.
 */
#include "SpineAttachment.h"

#include "SpineAtlas.h"
#include "SpineBone.h"
#include "SpineSkeleton.h"

#include <cmath>

namespace
{
// Applies the bone's 2 by 2 matrix and then its world position, writing two floats.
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

// The order must match Packing's fields, which FrameGeometry unpacks by position.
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

bool SpineAttachment::IsVertexAttachment() const
{
    return type == SpineAttachmentType::Mesh || type == SpineAttachmentType::Path ||
           type == SpineAttachmentType::Clipping || type == SpineAttachmentType::BoundingBox;
}

int SpineAttachment::WorldVertexCount() const
{
    if (type == SpineAttachmentType::Region)
        return 4;
    return IsVertexAttachment() ? vertexCount : 0;
}

// Weighted vertices hold x, y and weight per influence, and a key holds just x and y for each. Two
// vertices with 2 and 1 bones have 9 floats, so a key has 6.
int SpineAttachment::DeformLength() const
{
    return weighted ? static_cast<int>(vertices.size() / 3 * 2) : static_cast<int>(vertices.size());
}

// Fills frameUVs for regions and meshes but frameQuad for regions alone; other types leave both as
// they were.
void SpineAttachment::FrameGeometry(const SpineAtlasRegion* r, int pageWidth, int pageHeight,
                                    std::vector<float>& frameUVs, float* frameQuad) const
{
    auto map = [&](float s, float t, float& u, float& v)
    {
        if (r)
            r->PageUV(s, t, pageWidth, pageHeight, u, v);
        else
            u = s, v = t;
    };
    if (type == SpineAttachmentType::Region)
    {
        // The packed part of the original image, placed where whitespace stripping left it.
        Packing packing{width, height, width, height, 0.0f, 0.0f};
        if (r && r->originalWidth > 0 && r->originalHeight > 0)
            packing = PackingOf(*r);
        // rsx and rsy turn original pixels into skeleton units. With width and height 100, scale
        // 1, a 50 by 50 original and a 40 by 30 part at offset (5, 10), both are 2, so left is -50
        // + 10 = -40, right 40, bottom -30 and top 30.
        const auto [ow, oh, pw, ph, ox, oy] = packing;
        // An attachment of no size has no original to scale against.
        const float rsx = ow != 0.0f ? width / ow * scaleX : scaleX;
        const float rsy = oh != 0.0f ? height / oh * scaleY : scaleY;
        const float left = -width / 2.0f * scaleX + ox * rsx;
        const float bottom = -height / 2.0f * scaleY + oy * rsy;
        const float right = left + pw * rsx, top = bottom + ph * rsy;
        const float corners[8] = {left, bottom, left, top, right, top, right, bottom};
        const float radians = rotation * SpineMath::degRad;
        const float c = std::cos(radians), s = std::sin(radians);
        for (int i = 0; i < 4; ++i)
        {
            const float px = corners[2 * i], py = corners[2 * i + 1];
            frameQuad[2 * i] = px * c - py * s + x;
            frameQuad[2 * i + 1] = px * s + py * c + y;
        }
        frameUVs.resize(8);
        // Same corner order as corners: bottom left, top left, top right, bottom right, with t
        // running down. The two lists must change together.
        const float unit[8] = {0, 1, 0, 0, 1, 0, 1, 1};
        for (int i = 0; i < 4; ++i)
            map(unit[2 * i], unit[2 * i + 1], frameUVs[2 * i], frameUVs[2 * i + 1]);
        return;
    }
    if (type != SpineAttachmentType::Mesh)
        return;
    // Mesh coordinates cover the original image; the packed part may be smaller.
    Packing packing{1, 1, 1, 1, 0, 0};
    // All four sizes must be positive because the packed size is a divisor below. The unit packing
    // otherwise leaves the mesh's own coordinates unchanged.
    if (r && r->width > 0 && r->height > 0 && r->originalWidth > 0 && r->originalHeight > 0)
        packing = PackingOf(*r);
    const auto [ow, oh, pw, ph, ox, oy] = packing;
    // The offset counts from the bottom but v runs down, so it is turned into a distance from the
    // top. With a 100 high original, offset 10 and a 60 high part, packedTop is 30: v 0.3 maps to
    // t 0 and v 0.9 to t 1. Vertices in the stripped margin fall outside 0..1.
    const float packedTop = oh - oy - ph;
    frameUVs.resize(regionUVs.size());
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2)
    {
        const float s = (regionUVs[i] * ow - ox) / pw;
        const float t = (regionUVs[i + 1] * oh - packedTop) / ph;
        map(s, t, frameUVs[i], frameUVs[i + 1]);
    }
}

void SpineAttachment::UpdateUVs(int pageWidth, int pageHeight)
{
    FrameGeometry(region, pageWidth, pageHeight, uvs, quad);
}

void SpineAttachment::SetFrameRegion(int frame, const SpineAtlasRegion* r, int pageWidth,
                                     int pageHeight)
{
    if (frame < 0)
        return;
    // Frames may arrive in any order; skipped ones are created with no region. The reference below
    // is taken after the resize, which may move the frames.
    if (frames.size() <= static_cast<size_t>(frame))
        frames.resize(static_cast<size_t>(frame) + 1);
    Frame& f = frames[static_cast<size_t>(frame)];
    f.region = r;
    FrameGeometry(r, pageWidth, pageHeight, f.uvs, f.quad);
}

// -1 means two things: as input, the setup frame; as result, no frames, so callers fall back to
// the attachment's own region, uvs and quad. Other values are clamped: with 5 frames, 9 gives 4
// and -3 gives 0.
int SpineAttachment::FrameIndex(int sequenceIndex) const
{
    if (!hasSequence || frames.empty())
        return -1;
    int index = sequenceIndex == -1 ? sequence.setupIndex : sequenceIndex;
    if (index >= static_cast<int>(frames.size()))
        index = static_cast<int>(frames.size()) - 1;
    return index < 0 ? 0 : index;
}

const SpineAtlasRegion* SpineAttachment::FrameRegion(int sequenceIndex) const
{
    const int frame = FrameIndex(sequenceIndex);
    return frame < 0 ? region : frames[static_cast<size_t>(frame)].region;
}

const float* SpineAttachment::FrameUVs(int sequenceIndex) const
{
    const int frame = FrameIndex(sequenceIndex);
    return frame < 0 ? uvs.data() : frames[static_cast<size_t>(frame)].uvs.data();
}

// Pads with zeros up to digits and leaves longer numbers whole: path "run", start 9, count 2 and
// digits 2 give run09 and run10.
std::vector<std::string> SpineAttachment::FramePaths() const
{
    std::vector<std::string> names;
    if (!hasSequence)
        return names;
    for (int i = 0; i < sequence.count; ++i)
    {
        std::string number = std::to_string(sequence.start + i);
        while (static_cast<int>(number.size()) < sequence.digits)
            number.insert(number.begin(), '0');
        names.push_back(path + number);
    }
    return names;
}

// Sharing the parent's vertex layout gives both the same DeformLength, so the parent's deform keys
// fit. The uvs are not copied: this mesh may use another region and needs UpdateUVs afterwards.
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

void SpineAttachment::ComputeWorldVertices(const SpineSkeleton& skeleton, const SpineSlot& slot,
                                           float* out) const
{
    const SpineBone& bone = skeleton.Bones()[static_cast<size_t>(slot.bone)];
    if (type == SpineAttachmentType::Region)
    {
        const int frame = FrameIndex(slot.sequenceIndex);
        const float* corners = frame < 0 ? quad : frames[static_cast<size_t>(frame)].quad;
        for (int i = 0; i < 4; ++i)
            ToWorld(bone, corners[2 * i], corners[2 * i + 1], out + 2 * i);
    }
    else if (IsVertexAttachment())
        VertexWorld(skeleton, bone, &slot.deform, 0, 2 * vertexCount, out);
}

// Does not look at the type, so it must not be called for a region. start and count are in floats
// and must be even.
void SpineAttachment::ComputeWorldVertices(const SpineSkeleton& skeleton, const SpineSlot& slot,
                                           int start, int count, float* out) const
{
    VertexWorld(skeleton, skeleton.Bones()[static_cast<size_t>(slot.bone)], &slot.deform, start,
                count, out);
}

// Uses quad directly instead of a frame's corners, as there is no slot to name a frame.
void SpineAttachment::ComputeWorldVertices(const SpineSkeleton& skeleton, const SpineBone& bone,
                                           float* out) const
{
    if (type == SpineAttachmentType::Region)
        for (int i = 0; i < 4; ++i)
            ToWorld(bone, quad[2 * i], quad[2 * i + 1], out + 2 * i);
    else if (IsVertexAttachment())
        VertexWorld(skeleton, bone, nullptr, 0, 2 * vertexCount, out);
}

void SpineAttachment::VertexWorld(const SpineSkeleton& skeleton, const SpineBone& bone,
                                  const std::vector<float>* deform, int start, int count,
                                  float* out) const
{
    // Deform keys of another shape (a slot switched attachments) do not apply.
    if (deform && static_cast<int>(deform->size()) != DeformLength())
        deform = nullptr;
    if (!weighted)
    {
        // Without weights a deform holds whole positions that replace the vertices; with weights,
        // below, it holds offsets added per influence.
        const float* v = deform ? deform->data() : vertices.data();
        for (int i = start, o = 0; o < count; i += 2, o += 2)
            ToWorld(bone, v[i], v[i + 1], out + o);
        return;
    }
    // Skip the vertices before start: each lists its bone count, then its bones.
    size_t b = 0, skip = 0;
    // Bone counts vary, so the start can be found only by walking. If the first two vertices have
    // 2 and 1 bones, start 4 gives b 5 and skip 3, hence v 9 and f 6.
    for (int i = 0; i < start; i += 2)
    {
        const int n = bones[b];
        b += static_cast<size_t>(n) + 1;
        skip += static_cast<size_t>(n);
    }
    const std::vector<SpineBone>& all = skeleton.Bones();
    size_t v = skip * 3, f = skip * 2;
    for (int o = 0; o < count; o += 2)
    {
        float wx = 0.0f, wy = 0.0f;
        const int n = bones[b++];
        // Each influence moves its own bone-space point, and the results are summed by weight. v,
        // f and b must advance even when there is no deform, to stay in step. Weights are not
        // normalised here, and a vertex with no bones ends at the origin.
        for (int k = 0; k < n; ++k, v += 3, f += 2)
        {
            const SpineBone& influence = all[static_cast<size_t>(bones[b++])];
            float vx = vertices[v], vy = vertices[v + 1];
            if (deform)
                vx += (*deform)[f], vy += (*deform)[f + 1];
            const float weight = vertices[v + 2];
            wx += (influence.a * vx + influence.b * vy + influence.worldX) * weight;
            wy += (influence.c * vx + influence.d * vy + influence.worldY) * weight;
        }
        out[o] = wx;
        out[o + 1] = wy;
    }
}
