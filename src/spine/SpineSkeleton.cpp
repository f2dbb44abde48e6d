/*
 * Holds the live pose of one skeleton: bones and slots that start from the setup values in shared,
 * read-only data and can then be changed. UpdateWorldTransform turns the local bone values into
 * world matrices and must run again after they change. Attachments are looked up in the chosen
 * skin and then in the default one, and those of the setup pose are cached until the skin changes.
 */
#include "SpineSkeleton.h"

#include "SpineSkeletonData.h"

#include <cmath>

namespace
{
constexpr double degToRad = 3.14159265358979323846 / 180.0;
}

SpineSkeleton::SpineSkeleton(const SpineSkeletonData& data) : data(data)
{
    bones.resize(data.bones.size());
    for (size_t i = 0; i < bones.size(); ++i)
    {
        // Bones and slots point into data, so it must outlive the skeleton and its lists must not
        // be resized.
        bones[i].data = &data.bones[i];
        bones[i].parent = data.bones[i].parent;
    }
    slotList.resize(data.slotList.size());
    for (size_t i = 0; i < slotList.size(); ++i)
    {
        slotList[i].data = &data.slotList[i];
        slotList[i].bone = data.slotList[i].bone;
    }
    // The slots need their data pointers before this lookup, and SetToSetupPose copies what it
    // finds.
    FindSetupAttachments();
    SetToSetupPose();
    UpdateWorldTransform();
}

void SpineSkeleton::SetToSetupPose()
{
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

// Resets local values only; the world matrices stay as they were until UpdateWorldTransform runs.
void SpineSkeleton::SetBonesToSetupPose()
{
    for (SpineBone& bone : bones)
    {
        const SpineBoneData& s = *bone.data;
        bone.x = s.x, bone.y = s.y, bone.rotation = s.rotation;
        bone.scaleX = s.scaleX, bone.scaleY = s.scaleY;
        bone.shearX = s.shearX, bone.shearY = s.shearY;
    }
}

void SpineSkeleton::SetSlotsToSetupPose()
{
    for (size_t i = 0; i < slotList.size(); ++i)
    {
        for (int k = 0; k < 4; ++k)
            slotList[i].colour[k] = slotList[i].data->colour[k];
        slotList[i].attachment = setupAttachments[i];
    }
}

void SpineSkeleton::UpdateWorldTransform()
{
    // Parents always come before their children, so one pass in order suffices.
    for (SpineBone& bone : bones)
    {
        // Double trigonometry keeps right angles exact to float precision.
        const double rx = (static_cast<double>(bone.rotation) + bone.shearX) * degToRad;
        // The y axis is the x axis turned by 90 degrees, and each axis adds its own shear.
        const double ry = (static_cast<double>(bone.rotation) + 90.0 + bone.shearY) * degToRad;
        const float la = static_cast<float>(std::cos(rx)) * bone.scaleX;
        const float lb = static_cast<float>(std::cos(ry)) * bone.scaleY;
        const float lc = static_cast<float>(std::sin(rx)) * bone.scaleX;
        const float ld = static_cast<float>(std::sin(ry)) * bone.scaleY;
        // The skeleton's own scale and offset enter only at root bones; children get them through
        // the parent's matrix. With scaleX 2 and x 10, a root at 5 lands at 20.
        if (bone.parent < 0)
        {
            bone.a = la * scaleX, bone.b = lb * scaleX;
            bone.c = lc * scaleY, bone.d = ld * scaleY;
            bone.worldX = bone.x * scaleX + x;
            bone.worldY = bone.y * scaleY + y;
            continue;
        }
        // The parent already holds this pass's values. Under a parent at the origin turned by 90
        // degrees, a child at (10, 0) lands at about (0, 10).
        const SpineBone& p = bones[static_cast<size_t>(bone.parent)];
        bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
        bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
        bone.a = p.a * la + p.b * lc, bone.b = p.a * lb + p.b * ld;
        bone.c = p.c * la + p.d * lc, bone.d = p.c * lb + p.d * ld;
    }
}

bool SpineSkeleton::SetSkin(const std::string& name)
{
    const SpineSkin* found = data.FindSkin(name);
    // An unknown name changes nothing: skin and slots stay as they are.
    if (!found)
        return false;
    skin = found;
    // This lookup reads skin, so it follows the assignment. Slot colours and attachments then
    // return to setup, while the bones keep their pose.
    FindSetupAttachments();
    SetSlotsToSetupPose();
    return true;
}

const SpineAttachment* SpineSkeleton::GetAttachment(int slot, const std::string& name) const
{
    if (skin)
        if (const SpineAttachment* a = skin->Find(slot, name))
            return a;
    if (data.defaultSkin >= 0)
        return data.skins[static_cast<size_t>(data.defaultSkin)]->Find(slot, name);
    return nullptr;
}

// No name empties the slot, and so does a name that neither skin has. The slot index is not
// checked and must be valid.
void SpineSkeleton::SetAttachment(int slot, const std::optional<std::string>& name)
{
    slotList[static_cast<size_t>(slot)].attachment = name ? GetAttachment(slot, *name) : nullptr;
}

void SpineSkeleton::FindSetupAttachments()
{
    // Slots without a setup attachment, or whose name is not found, stay null.
    setupAttachments.assign(slotList.size(), nullptr);
    for (size_t i = 0; i < slotList.size(); ++i)
        if (slotList[i].data->hasAttachment)
            setupAttachments[i] = GetAttachment(static_cast<int>(i), slotList[i].data->attachment);
}
