/*
 * Turns a posed skeleton into a flat list of drawable items, walking the slots in draw order and
 * cutting attachments by the active clipping polygon. Vertex data goes into buffers shared by the
 * whole list, and each item first records only offsets into them. A second pass turns the offsets
 * into pointers once the buffers have stopped growing. Attachments that are hidden or wholly cut
 * away are listed apart, with the reason.
 */
#include "SpineDrawList.h"

#include "SpineAtlas.h"
#include "SpineAttachment.h"
#include "SpineSkeleton.h"
#include "SpineSkeletonData.h"

namespace
{
// A region's two triangles share the diagonal from its top-left to its bottom-right
// corner, which decides how a clipping cut splits it.
const uint32_t quadTriangles[6] = {3, 0, 1, 1, 2, 3};
} // namespace

void SpineDrawList::Collect(const SpineSkeleton& skeleton)
{
    items.clear();
    omitted.clear();
    clippedPositions.clear();
    clippedUVs.clear();
    clippedTriangles.clear();
    clipper.End();
    const std::vector<SpineSlot>& slotList = skeleton.Slots();
    size_t floats = 0;
    // An upper bound, as it also counts attachments that turn out hidden. Sizing once means the
    // buffer never moves while vertices are written to it and read by the clipper.
    for (const SpineSlot& slot : slotList)
        if (slot.attachment &&
            (slot.attachment->IsDrawn() || slot.attachment->type == SpineAttachmentType::Clipping))
            floats += 2 * static_cast<size_t>(slot.attachment->WorldVertexCount());
    positions.resize(floats);
    std::vector<float> polygon;
    // Offsets into the buffers, made pointers once they stop growing.
    struct Offsets
    {
        size_t posed, clippedVertex, clippedTriangle;
    };
    std::vector<Offsets> offsets;
    size_t at = 0;
    // Clipping covers its end slot too, so this runs after that slot is dealt with. The paths for
    // empty, undrawn and hidden slots call it as well; otherwise an end slot with nothing to draw
    // would let the clip run on over later slots.
    auto endClipping = [&](int slot)
    {
        if (clipper.Active() && clipper.EndSlot() == slot)
            clipper.End();
    };
    for (int index : skeleton.DrawOrder())
    {
        const SpineSlot& slot = slotList[static_cast<size_t>(index)];
        const SpineAttachment* a = slot.attachment;
        if (!a)
        {
            endClipping(index);
            continue;
        }
        const bool active = skeleton.Bones()[static_cast<size_t>(slot.bone)].active;
        if (a->type == SpineAttachmentType::Clipping)
        {
            // One clip at a time: a clipping attachment met while another is active is ignored.
            if (!clipper.Active())
            {
                polygon.resize(2 * static_cast<size_t>(a->vertexCount));
                a->ComputeWorldVertices(skeleton, slot, polygon.data());
                clipper.Begin(polygon.data(), a->vertexCount, a->endSlot);
            }
            continue;
        }
        if (!a->IsDrawn())
        {
            endClipping(index);
            continue;
        }
        SpineOmittedItem::Reason reason = SpineOmittedItem::ClippedAway;
        bool skip = true;
        // The first reason that fits is reported, so a transparent slot on an inactive bone counts
        // as InactiveBone.
        if (!active)
            reason = SpineOmittedItem::InactiveBone;
        else if (slot.colour[3] == 0)
            reason = SpineOmittedItem::SlotAlphaZero;
        else if (a->colour[3] == 0)
            reason = SpineOmittedItem::AttachmentAlphaZero;
        else
            skip = false;
        if (skip)
        {
            omitted.push_back({index, a, reason});
            endClipping(index);
            continue;
        }
        SpineDrawItem item;
        item.slot = index;
        item.attachment = a;
        item.vertexCount = a->WorldVertexCount();
        a->ComputeWorldVertices(skeleton, slot, positions.data() + at);
        item.frame = a->FrameIndex(slot.sequenceIndex);
        item.uvs = a->FrameUVs(slot.sequenceIndex);
        item.quad = a->type == SpineAttachmentType::Region;
        // Regions share one constant index table, while meshes lend their own, so the attachment
        // must outlive the list's use.
        item.triangles = item.quad ? quadTriangles : a->triangles.data();
        item.triangleIndexCount = item.quad ? 6 : static_cast<int>(a->triangles.size());
        // Slot and attachment tints multiply: alpha 0.5 on both gives 0.25.
        for (int k = 0; k < 4; ++k)
            item.colour[k] = slot.colour[k] * a->colour[k];
        item.hasDark = slot.data->hasDark;
        for (int k = 0; k < 3; ++k)
            item.dark[k] = slot.dark[k];
        const SpineAtlasRegion* region = a->FrameRegion(slot.sequenceIndex);
        item.page = region ? region->page : 0;
        item.posedVertexCount = item.vertexCount;
        item.posedUVs = item.uvs;
        // Taken before clipping, so the clipped offsets mark where this item's output begins.
        Offsets o{at, clippedPositions.size(), clippedTriangles.size()};
        at += 2 * static_cast<size_t>(item.vertexCount);
        if (clipper.Active())
        {
            item.clipped = clipper.Clip(positions.data() + o.posed, item.uvs, item.triangles,
                                        item.triangleIndexCount, clippedPositions, clippedUVs,
                                        clippedTriangles);
            // Cut, yet no triangle was added: nothing is left to draw. The item is dropped before
            // it reaches items or offsets, which keeps the two vectors in step.
            if (item.clipped && clippedTriangles.size() == o.clippedTriangle)
            {
                omitted.push_back({index, a, SpineOmittedItem::ClippedAway});
                endClipping(index);
                continue;
            }
        }
        items.push_back(item);
        offsets.push_back(o);
        endClipping(index);
    }
    for (size_t i = 0; i < items.size(); ++i)
    {
        SpineDrawItem& item = items[i];
        const Offsets& o = offsets[i];
        item.positions = item.posedPositions = positions.data() + o.posed;
        if (!item.clipped)
            continue;
        // An item's clipped data ends where the next item's begins, or at the end of the buffer
        // for the last. Offsets count floats: from 8 to 22 is 14 floats, so 7 vertices.
        const size_t end =
            i + 1 < items.size() ? offsets[i + 1].clippedVertex : clippedPositions.size();
        const size_t triangleEnd =
            i + 1 < items.size() ? offsets[i + 1].clippedTriangle : clippedTriangles.size();
        item.positions = clippedPositions.data() + o.clippedVertex;
        // Positions and texture coordinates both hold two floats per vertex, so one offset serves
        // both.
        item.uvs = clippedUVs.data() + o.clippedVertex;
        item.vertexCount = static_cast<int>((end - o.clippedVertex) / 2);
        item.triangles = clippedTriangles.data() + o.clippedTriangle;
        item.triangleIndexCount = static_cast<int>(triangleEnd - o.clippedTriangle);
    }
}
