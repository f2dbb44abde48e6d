/*
 * Holds one posed instance of a skeleton over shared data and works out the order in which its
 * bones and constraints are updated. UpdateCache turns the bone tree and the constraints into a
 * flat list of steps, and UpdateWorldTransform walks that list once per call. The Sort methods
 * build the list through each bone's sorted flag: set means its transform is up to date at this
 * point of the list, cleared means it must be queued again. The list depends on the skin, so
 * SetSkin rebuilds it.
 */
#include "SpineSkeleton.h"

#include "SpineSkeletonData.h"

#include <algorithm>

// Bones, slots and constraints keep pointers into the caller's data, which must outlive the
// skeleton and whose vectors must not be resized meanwhile. The pointers are set before
// UpdateCache and the setup pose, since both read through them.
SpineSkeleton::SpineSkeleton(const SpineSkeletonData& data) : data(data)
{
    bones.resize(data.bones.size());
    for (size_t i = 0; i < bones.size(); ++i)
    {
        bones[i].data = &data.bones[i];
        bones[i].parent = data.bones[i].parent;
        if (bones[i].parent >= 0)
            bones[static_cast<size_t>(bones[i].parent)].children.push_back(static_cast<int>(i));
    }
    slotList.resize(data.slotList.size());
    for (size_t i = 0; i < slotList.size(); ++i)
    {
        slotList[i].data = &data.slotList[i];
        slotList[i].bone = data.slotList[i].bone;
    }
    ik.resize(data.ikConstraints.size());
    for (size_t i = 0; i < ik.size(); ++i)
        ik[i].data = &data.ikConstraints[i];
    transform.resize(data.transformConstraints.size());
    for (size_t i = 0; i < transform.size(); ++i)
        transform[i].data = &data.transformConstraints[i];
    path.resize(data.pathConstraints.size());
    for (size_t i = 0; i < path.size(); ++i)
        path[i].data = &data.pathConstraints[i];
    physics.resize(data.physicsConstraints.size());
    for (size_t i = 0; i < physics.size(); ++i)
        physics[i].data = &data.physicsConstraints[i];
    UpdateCache();
    SetToSetupPose();
    UpdateWorldTransform();
}

void SpineSkeleton::SetToSetupPose()
{
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

// Constraint settings go back along with the bones. For physics this covers only the settings; its
// motion is kept until a reset.
void SpineSkeleton::SetBonesToSetupPose()
{
    for (SpineBone& bone : bones)
        bone.SetToSetupPose();
    for (SpineIkConstraint& c : ik)
        c.SetToSetupPose();
    for (SpineTransformConstraint& c : transform)
        c.SetToSetupPose();
    for (SpinePathConstraint& c : path)
        c.SetToSetupPose();
    for (SpinePhysicsConstraint& c : physics)
        c.SetToSetupPose();
}

void SpineSkeleton::SetSlotsToSetupPose()
{
    drawOrder.resize(slotList.size());
    for (size_t i = 0; i < slotList.size(); ++i)
    {
        SpineSlot& slot = slotList[i];
        drawOrder[i] = static_cast<int>(i);
        const SpineSlotData& setup = *slot.data;
        for (int k = 0; k < 4; ++k)
            slot.colour[k] = setup.colour[k];
        for (int k = 0; k < 3; ++k)
            slot.dark[k] = setup.dark[k];
        if (setup.hasAttachment)
        {
            // Always anew: the setup pose has no deform keys and the setup frame.
            slot.attachment = nullptr;
            // With the slot emptied first, ShowAttachment cannot take its early return for an
            // unchanged attachment, so a found one starts with no deform and sequenceIndex -1.
            ShowAttachment(slot, GetAttachment(static_cast<int>(i), setup.attachment));
        }
        else
            ShowAttachment(slot, nullptr);
    }
}

void SpineSkeleton::ShowAttachment(SpineSlot& slot, const SpineAttachment* attachment)
{
    if (slot.attachment == attachment)
        return;
    const SpineAttachment* was = slot.attachment;
    // Deform values belong to one layout of vertices, so they survive only a change between two
    // vertex attachments that share a timelineAttachment.
    if (!attachment || !was || !attachment->IsVertexAttachment() || !was->IsVertexAttachment() ||
        attachment->timelineAttachment != was->timelineAttachment)
        slot.deform.clear();
    slot.attachment = attachment;
    slot.sequenceIndex = -1;
}

void SpineSkeleton::UpdateWorldTransform(SpinePhysics mode)
{
    // Works on copies of the local pose, so what constraints did to the applied values in the last
    // call is dropped and the animated pose stays as it was.
    for (SpineBone& b : bones)
    {
        b.ax = b.x, b.ay = b.y, b.arotation = b.rotation;
        b.ascaleX = b.scaleX, b.ascaleY = b.scaleY;
        b.ashearX = b.shearX, b.ashearY = b.shearY;
    }
    for (const Step& step : updateCache)
    {
        const size_t i = static_cast<size_t>(step.index);
        switch (step.kind)
        {
        // One bone can come up several times in a call: once before a constraint that needs it,
        // and again after a constraint has moved one of its ancestors.
        case Step::Bone:
        {
            SpineBone& b = bones[i];
            b.UpdateWorldTransform(*this, b.ax, b.ay, b.arotation, b.ascaleX, b.ascaleY, b.ashearX,
                                   b.ashearY);
            break;
        }
        case Step::Ik:
            ik[i].Apply(*this);
            break;
        case Step::Transform:
            transform[i].Apply(*this);
            break;
        case Step::Path:
            path[i].Apply(*this);
            break;
        case Step::Physics:
            physics[i].Apply(*this, mode);
            break;
        }
    }
}

// An unknown name changes nothing. Otherwise the skin is set first because both calls after it
// read it; every slot then returns to its setup attachment and the draw order to the setup order.
bool SpineSkeleton::SetSkin(const std::string& name)
{
    const SpineSkin* found = data.FindSkin(name);
    if (!found)
        return false;
    skin = found;
    UpdateCache();
    SetSlotsToSetupPose();
    return true;
}

// The current skin wins, and the default skin fills in whatever it lacks.
const SpineAttachment* SpineSkeleton::GetAttachment(int slot, const std::string& name) const
{
    if (skin)
        if (const SpineAttachment* a = skin->Find(slot, name))
            return a;
    if (data.defaultSkin >= 0)
        return data.skins[static_cast<size_t>(data.defaultSkin)]->Find(slot, name);
    return nullptr;
}

void SpineSkeleton::SetAttachment(int slot, const std::optional<std::string>& name)
{
    ShowAttachment(slotList[static_cast<size_t>(slot)],
                   name && !name->empty() ? GetAttachment(slot, *name) : nullptr);
}

// ---- Update order ---------------------------------------------------------------------

bool SpineSkeleton::ConstraintWanted(SpineConstraintKind kind, int index, bool skinRequired) const
{
    return !skinRequired || (skin && skin->HasConstraint(kind, index));
}

void SpineSkeleton::UpdateCache()
{
    updateCache.clear();
    for (SpineBone& bone : bones)
    {
        // A bone that needs a skin starts as sorted though it is not queued: SortBone then passes
        // over it, which keeps inactive bones out of the list.
        bone.sorted = bone.data->skinRequired;
        bone.active = !bone.sorted;
    }
    // Goes up to the root, as a bone cannot be placed without its parents: for bone 5 under 2
    // under 0, all three become active.
    if (skin)
        for (int index : skin->bones)
            for (int b = index; b >= 0; b = bones[static_cast<size_t>(b)].parent)
            {
                bones[static_cast<size_t>(b)].sorted = false;
                bones[static_cast<size_t>(b)].active = true;
            }
    // Constraints go in the order the file numbers them, one numbering across the kinds.
    // Older files may leave the numbers out or repeat them: those still placed go last.
    struct Entry
    {
        int order;
        SpineConstraintKind kind;
        int index;
        bool placed;
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < ik.size(); ++i)
        entries.push_back({ik[i].data->order, SpineConstraintKind::Ik, static_cast<int>(i), false});
    for (size_t i = 0; i < transform.size(); ++i)
        entries.push_back(
            {transform[i].data->order, SpineConstraintKind::Transform, static_cast<int>(i), false});
    for (size_t i = 0; i < path.size(); ++i)
        entries.push_back(
            {path[i].data->order, SpineConstraintKind::Path, static_cast<int>(i), false});
    for (size_t i = 0; i < physics.size(); ++i)
        entries.push_back(
            {physics[i].data->order, SpineConstraintKind::Physics, static_cast<int>(i), false});
    auto sort = [&](Entry& e)
    {
        e.placed = true;
        switch (e.kind)
        {
        case SpineConstraintKind::Ik:
            return SortIk(e.index);
        case SpineConstraintKind::Transform:
            return SortTransform(e.index);
        case SpineConstraintKind::Path:
            return SortPath(e.index);
        case SpineConstraintKind::Physics:
            return SortPhysics(e.index);
        }
    };
    // Takes one constraint for each number. With orders 0, 1, 1 the second 1 is left over; with 0,
    // 2, 7 the 7 is, as only numbers below the count of three are tried.
    for (size_t order = 0; order < entries.size(); ++order)
        for (Entry& e : entries)
            if (!e.placed && e.order == static_cast<int>(order))
            {
                sort(e);
                break;
            }
    // A stable sort keeps leftovers with equal numbers in the order they were added: by kind, then
    // by index.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (Entry& e : entries)
        if (!e.placed)
            sort(e);
    // Queues the bones no constraint asked for and those whose flag a constraint cleared.
    for (size_t i = 0; i < bones.size(); ++i)
        SortBone(static_cast<int>(i));
}

// Queues the ancestors first, because a bone's world transform is built on its parent's.
void SpineSkeleton::SortBone(int index)
{
    SpineBone& bone = bones[static_cast<size_t>(index)];
    if (bone.sorted)
        return;
    if (bone.parent >= 0)
        SortBone(bone.parent);
    bone.sorted = true;
    updateCache.push_back({Step::Bone, index});
}

// Marks everything below a moved bone as out of date. In a chain 0, 1, 2 with a constraint on 0,
// bones 1 and 2 are queued again after it. An unsorted bone is already due, so the walk stops
// there; inactive bones are skipped, or clearing their flag would get them queued.
void SpineSkeleton::SortReset(const std::vector<int>& children)
{
    for (int index : children)
    {
        SpineBone& bone = bones[static_cast<size_t>(index)];
        if (!bone.active)
            continue;
        if (bone.sorted)
            SortReset(bone.children);
        bone.sorted = false;
    }
}

void SpineSkeleton::SortIk(int index)
{
    SpineIkConstraint& c = ik[static_cast<size_t>(index)];
    const SpineIkConstraintData& d = *c.data;
    // A constraint that is not active gets no step, so its Apply is not called from
    // UpdateWorldTransform.
    c.active = bones[static_cast<size_t>(d.target)].active &&
               ConstraintWanted(SpineConstraintKind::Ik, index, d.skinRequired);
    if (!c.active)
        return;
    SortBone(d.target);
    const int parent = d.bones.front();
    SortBone(parent);
    if (d.bones.size() == 1)
    {
        updateCache.push_back({Step::Ik, index});
        SortReset(bones[static_cast<size_t>(parent)].children);
    }
    else
    {
        const int child = d.bones.back();
        SortBone(child);
        updateCache.push_back({Step::Ik, index});
        SortReset(bones[static_cast<size_t>(parent)].children);
        // The reset just cleared this bone too, being below the parent. Set again, it is not
        // recomputed over the constraint's result, while its own children still are.
        bones[static_cast<size_t>(child)].sorted = true;
    }
}

void SpineSkeleton::SortTransform(int index)
{
    SpineTransformConstraint& c = transform[static_cast<size_t>(index)];
    const SpineTransformConstraintData& d = *c.data;
    c.active = bones[static_cast<size_t>(d.target)].active &&
               ConstraintWanted(SpineConstraintKind::Transform, index, d.skinRequired);
    if (!c.active)
        return;
    SortBone(d.target);
    for (int b : d.bones)
    {
        // In local space the constraint reads the bones' parents too.
        if (d.local && bones[static_cast<size_t>(b)].parent >= 0)
            SortBone(bones[static_cast<size_t>(b)].parent);
        SortBone(b);
    }
    updateCache.push_back({Step::Transform, index});
    for (int b : d.bones)
        SortReset(bones[static_cast<size_t>(b)].children);
    // Needs its own loop after all the resets: with bones listed as 4, 3 and 4 a child of 3,
    // resetting below 3 would clear the flag just set on 4.
    for (int b : d.bones)
        bones[static_cast<size_t>(b)].sorted = true;
}

void SpineSkeleton::SortPathAttachment(const SpineAttachment* attachment, int slotBone)
{
    if (!attachment || attachment->type != SpineAttachmentType::Path)
        return;
    if (!attachment->weighted)
    {
        SortBone(slotBone);
        return;
    }
    // The list runs vertex by vertex, a count and then that many bone indices: 2, 3, 5, 1, 4 means
    // bones 3 and 5, then bone 4.
    for (size_t i = 0; i < attachment->bones.size();)
    {
        const size_t n = static_cast<size_t>(attachment->bones[i++]);
        for (size_t k = 0; k < n; ++k)
            SortBone(attachment->bones[i++]);
    }
}

void SpineSkeleton::SortPath(int index)
{
    SpinePathConstraint& c = path[static_cast<size_t>(index)];
    const SpinePathConstraintData& d = *c.data;
    const SpineSlot& slot = slotList[static_cast<size_t>(d.target)];
    c.active = bones[static_cast<size_t>(slot.bone)].active &&
               ConstraintWanted(SpineConstraintKind::Path, index, d.skinRequired);
    if (!c.active)
        return;
    // Every path the slot could show moves with the bones it is weighted to.
    auto sortSkin = [&](const SpineSkin* s)
    {
        // SetAttachment does not rebuild the list, so the bones of every path it could bring up
        // for this slot must come before the constraint.
        for (const auto& [key, attachment] : s->attachments)
            if (key.first == d.target)
                SortPathAttachment(attachment.get(), slot.bone);
    };
    if (skin)
        sortSkin(skin);
    if (data.defaultSkin >= 0 && data.skins[static_cast<size_t>(data.defaultSkin)].get() != skin)
        sortSkin(data.skins[static_cast<size_t>(data.defaultSkin)].get());
    // The attachment on show may belong to neither skin, since SetSkin rebuilds the list before it
    // resets the slots.
    SortPathAttachment(slot.attachment, slot.bone);
    for (int b : d.bones)
        SortBone(b);
    updateCache.push_back({Step::Path, index});
    for (int b : d.bones)
        SortReset(bones[static_cast<size_t>(b)].children);
    for (int b : d.bones)
        bones[static_cast<size_t>(b)].sorted = true;
}

void SpineSkeleton::SortPhysics(int index)
{
    SpinePhysicsConstraint& c = physics[static_cast<size_t>(index)];
    const SpinePhysicsConstraintData& d = *c.data;
    c.active = bones[static_cast<size_t>(d.bone)].active &&
               ConstraintWanted(SpineConstraintKind::Physics, index, d.skinRequired);
    if (!c.active)
        return;
    // The bone is queued before the step because physics adds to its finished world transform;
    // only its descendants are then queued again, as recomputing the bone itself would lose the
    // sway.
    SortBone(d.bone);
    updateCache.push_back({Step::Physics, index});
    SortReset(bones[static_cast<size_t>(d.bone)].children);
    bones[static_cast<size_t>(d.bone)].sorted = true;
}
