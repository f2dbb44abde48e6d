// The skeleton reader: any bytes either fail with a reason or give data that poses and
// yields world vertices without reading outside any array.
#include "SpineAnimationState.h"
#include "SpineAtlas.h"
#include "SpineJsonReader.h"
#include "SpineSkeleton.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// One page of 128 by 64 with three regions inside it; tail starts at x 64 and is 64 wide, so it
// ends exactly at the page's right edge.
const char* atlasText = "ExampleRig.png\nsize: 128, 64\nbody\nbounds: 0, 0, 64, 64\n"
                        "tail\nbounds: 64, 0, 64, 32\nr\nbounds: 0, 0, 8, 8\n";

void PoseEverything(const SpineSkeletonData& data)
{
    SpineSkeleton skeleton(data);
    std::vector<float> world;
    for (const auto& skin : data.skins)
        for (const auto& [key, attachment] : skin->attachments)
        {
            // Two floats a vertex, so 4 vertices get 8 floats: the count an attachment reports
            // must cover all it writes.
            world.assign(2 * static_cast<size_t>(attachment->WorldVertexCount()), 0.0f);
            // The key's first part is a slot index, and the slot gives the bone index; the reader
            // must have refused either if out of range.
            const SpineBone& bone = skeleton.Bones()[static_cast<size_t>(
                data.slotList[static_cast<size_t>(key.first)].bone)];
            attachment->ComputeWorldVertices(skeleton, bone, world.data());
            for (uint32_t index : attachment->triangles)
                if (index >= static_cast<uint32_t>(attachment->vertexCount))
                    std::abort();
        }
    SpineAnimationState state(data);
    for (const SpineAnimation& animation : data.animations)
    {
        state.SetAnimation(0, &animation, true);
        // The steps add up to 0, 0.3, -0.4 and 4.6, so they stand still, go back below zero and
        // jump far ahead.
        for (float step : {0.0f, 0.3f, -0.7f, 5.0f})
        {
            state.Update(step);
            state.Apply(skeleton);
            skeleton.UpdateWorldTransform();
        }
    }
    for (const auto& skin : data.skins)
        skeleton.SetSkin(skin->name);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    static std::string error;
    // Built on the first input and kept, as each reader only points to it.
    static const auto atlas = SpineAtlas::FromText(atlasText, "", SpineHost(), error);
    const std::string json(reinterpret_cast<const char*>(bytes), size);
    for (const bool lenient : {false, true})
    {
        // A new reader for each mode, so no error or setting carries over from the strict pass to
        // the lenient one.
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
