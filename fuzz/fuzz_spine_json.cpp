// The skeleton reader: any bytes either fail with a reason or give data that poses (every
// constraint, timeline, skin and crossfade, physics reset and stepped) and yields world
// vertices and a draw list, clipped or not, without reading outside any array.
#include "SpineAnimationState.h"
#include "SpineAtlas.h"
#include "SpineDrawList.h"
#include "SpineJsonReader.h"
#include "SpineSkeleton.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Every region lies on the one 128 by 64 page, so an attachment can be matched against just these
// six names; the area of "r" overlaps that of "body".
const char* atlasText = "ExampleRig.png\nsize: 128, 64\nbody\nbounds: 0, 0, 64, 64\n"
                        "tail\nbounds: 64, 0, 64, 32\nr\nbounds: 0, 0, 8, 8\n"
                        "f1\nbounds: 8, 0, 8, 8\nf2\nbounds: 16, 0, 8, 8\n"
                        "f3\nbounds: 24, 0, 8, 8\n";

// Collects a fresh list for the pose as it stands and aborts if a triangle index is not below the
// vertex count of its own item.
void CheckDrawList(const SpineSkeleton& skeleton)
{
    SpineDrawList list;
    list.Collect(skeleton);
    for (const SpineDrawItem& item : list.items)
        for (int i = 0; i < item.triangleIndexCount; ++i)
            if (item.triangles[i] >= static_cast<uint32_t>(item.vertexCount))
                std::abort();
}

// Takes attachments first, then animations, then skins, all on one skeleton, so each pose starts
// from what the previous one left unless the setup pose is restored.
void PoseEverything(const SpineSkeletonData& data)
{
    SpineSkeleton skeleton(data);
    std::vector<float> world;
    for (const auto& skin : data.skins)
        for (const auto& [key, attachment] : skin->attachments)
        {
            // Two floats per world vertex, zeroed again for each attachment.
            world.assign(2 * static_cast<size_t>(attachment->WorldVertexCount()), 0.0f);
            // The first part of a skin's key is a slot index; that slot names the bone.
            const SpineBone& bone = skeleton.Bones()[static_cast<size_t>(
                data.slotList[static_cast<size_t>(key.first)].bone)];
            attachment->ComputeWorldVertices(skeleton, bone, world.data());
            for (uint32_t index : attachment->triangles)
                if (index >= static_cast<uint32_t>(attachment->vertexCount))
                    std::abort();
        }
    SpineAnimationState state(data);
    // A short default mix makes each change of animation in the loop below a crossfade.
    state.SetDefaultMix(0.1f);
    const SpinePhysics modes[] = {SpinePhysics::Reset, SpinePhysics::Update, SpinePhysics::Pose,
                                  SpinePhysics::None};
    int frame = 0;
    for (const SpineAnimation& animation : data.animations)
    {
        state.SetAnimation(0, &animation, true);
        for (float step : {0.0f, 0.3f, -0.7f, 5.0f, 1.0f / 60})
        {
            state.Update(step);
            state.Apply(skeleton);
            // The state takes negative steps, the skeleton does not: for -0.7 it is given 0.
            skeleton.Update(step > 0 ? step : 0);
            // Five steps against four modes shift the pairing: the first animation uses modes 0,
            // 1, 2, 3, 0 and the second 1, 2, 3, 0, 1.
            skeleton.UpdateWorldTransform(modes[frame++ % 4]);
            CheckDrawList(skeleton);
        }
        for (float t : {0.0f, animation.duration / 2, animation.duration})
        {
            skeleton.SetToSetupPose();
            // With a duration of 2 the time pairs are 0 and 0, 0.5 and 1, 1 and 2.
            animation.Apply(skeleton, t / 2, t, true, 0.5f, SpineBlend::Replace,
                            SpineDirection::Out);
            skeleton.UpdateWorldTransform();
            CheckDrawList(skeleton);
        }
    }
    for (const auto& skin : data.skins)
    {
        // The state still holds the last animation, which is now applied over each skin in turn.
        skeleton.SetSkin(skin->name);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform(SpinePhysics::Reset);
        CheckDrawList(skeleton);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    static std::string error;
    // Built once per process and kept, since each reader is handed a plain pointer to it.
    static const auto atlas = SpineAtlas::FromText(atlasText, "", SpineHost(), error);
    const std::string json(reinterpret_cast<const char*>(bytes), size);
    // The same bytes are read strictly at full scale, then leniently at a thousandth of it.
    for (const bool lenient : {false, true})
    {
        SpineJsonReader reader(atlas.get());
        reader.SetLenientRegions(lenient);
        reader.SetScale(lenient ? 0.001f : 1.0f);
        const auto data = reader.Read(json);
        if (!data && reader.Error().empty())
            std::abort(); // a failure must say why
        if (data)
            PoseEverything(*data);
    }
    return 0;
}
