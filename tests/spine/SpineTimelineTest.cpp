// Deform, draw-order and sequence keys, and the animation state crossing over from one
// animation to the next.
#include "SpineTestRig.h"

#include "SpineAnimationState.h"
#include "SpineData.h"
#include "SpineDrawList.h"
#include "SpineSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace
{
const char* squareAtlas = "page.png\nsize: 64, 64\nr\nbounds: 0, 0, 64, 64\n";

SpineSkeleton PosedAt(const SpineSkeletonData& data, float time)
{
    SpineSkeleton skeleton(data);
    data.animations[0].Apply(skeleton, time);
    skeleton.UpdateWorldTransform();
    return skeleton;
}

float Rotation(const SpineBone& bone)
{
    return std::atan2(bone.c, bone.a) * 180 / 3.14159265f;
}

} // namespace

// Deform keys move a mesh's own vertices (unweighted) or add offsets in each bone's space
// (weighted: a bone turned 90 degrees moves an offset of (4, 0) up by 4); a linked mesh
// follows its parent's keys unless it says not to.
TEST(SpineTimelineTest, DeformKeysMoveMeshVertices)
{
    const std::string mesh = R"({"type": "mesh", "path": "r", "uvs": [0, 0, 1, 0, 0, 1],
                                 "triangles": [0, 1, 2], "vertices": [0, 0, 10, 0, 0, 10]})";
    const std::string keys = R"({"deform": [{"time": 0}, {"time": 1, "offset": 2,
                                                         "vertices": [4, 0]}]})";
    const std::string json = R"({"skeleton": {"spine": "4.2.22"},
      "bones": [{"name": "root"}, {"name": "up", "parent": "root", "rotation": 90}],
      "slots": [{"name": "plain", "bone": "root", "attachment": "m"},
                {"name": "weighted", "bone": "root", "attachment": "w"},
                {"name": "follows", "bone": "root", "attachment": "l"},
                {"name": "own", "bone": "root", "attachment": "o"}],
      "skins": [{"name": "default", "attachments": {
        "plain": {"m": )" + mesh +
                             R"(},
        "weighted": {"w": {"type": "mesh", "path": "r", "uvs": [0, 0, 1, 0, 0, 1],
                           "triangles": [0, 1, 2],
                           "vertices": [1, 1, 0, 0, 1, 1, 1, 10, 0, 1, 1, 1, 0, 10, 1]}},
        "follows": {"m": )" + mesh +
                             R"(, "l": {"type": "linkedmesh", "parent": "m", "path": "r"}},
        "own": {"m": )" + mesh +
                             R"(, "o": {"type": "linkedmesh", "parent": "m", "path": "r",
                                            "timelines": false}}}}],
      "animations": {"a": {"attachments": {"default": {
        "plain": {"m": )" + keys +
                             R"(}, "follows": {"m": )" + keys + R"(},
        "own": {"m": )" + keys +
                             R"(}, "weighted": {"w": )" + keys + "}}}}}}";
    const TestRig rig = ReadRig(json, squareAtlas);
    ASSERT_TRUE(rig.data) << rig.error;
    const struct
    {
        int slot;
        float time, x, y; // of the second vertex
    } cases[] = {{0, 0.5f, 12, 0}, {0, 1, 14, 0}, {1, 0.5f, 0, 12},
                 {1, 1, 0, 14},    {2, 1, 14, 0}, {3, 1, 10, 0}};
    for (const auto& c : cases)
    {
        const SpineSkeleton skeleton = PosedAt(*rig.data, c.time);
        const SpineSlot& slot = skeleton.Slots()[static_cast<size_t>(c.slot)];
        float world[6];
        slot.attachment->ComputeWorldVertices(skeleton, slot, world);
        EXPECT_NEAR(world[2], c.x, 1e-4f) << "slot " << c.slot << " at " << c.time;
        EXPECT_NEAR(world[3], c.y, 1e-4f) << "slot " << c.slot << " at " << c.time;
    }
}

// A key moving slot a two places on draws b, c, a; a key without offsets restores the
// setup order.
TEST(SpineTimelineTest, DrawOrderKeysReorderSlots)
{
    const char* json = R"({"skeleton": {"spine": "4.2.22"}, "bones": [{"name": "root"}],
      "slots": [{"name": "a", "bone": "root", "attachment": "r"},
                {"name": "b", "bone": "root", "attachment": "r"},
                {"name": "c", "bone": "root", "attachment": "r"}],
      "skins": [{"name": "default", "attachments": {"a": {"r": {}}, "b": {"r": {}},
                                                     "c": {"r": {}}}}],
      "animations": {"o": {"drawOrder": [
        {"time": 0.5, "offsets": [{"slot": "a", "offset": 2}]},
        {"time": 1, "offsets": [{"slot": "b", "offset": 1}, {"slot": "c", "offset": -2}]},
        {"time": 2}]}}})";
    const TestRig rig = ReadRig(json, squareAtlas);
    ASSERT_TRUE(rig.data) << rig.error;
    const struct
    {
        float time;
        std::vector<int> order;
    } cases[] = {{0, {0, 1, 2}}, {0.5f, {1, 2, 0}}, {1.5f, {2, 0, 1}}, {2, {0, 1, 2}}};
    for (const auto& c : cases)
    {
        const SpineSkeleton skeleton = PosedAt(*rig.data, c.time);
        EXPECT_EQ(skeleton.DrawOrder(), c.order) << c.time;
        SpineDrawList list;
        list.Collect(skeleton);
        ASSERT_EQ(list.items.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(list.items[i].slot, c.order[i]) << c.time;
    }
}

// A sequence of three frames (f1 to f3) keyed in each mode with 0.1 s per frame from 0.
TEST(SpineTimelineTest, SequenceKeysStepThroughTheFrames)
{
    const struct
    {
        const char* mode;
        float time;
        int frame;
    } cases[] = {{"hold", 0.35f, 0},           {"once", 0.15f, 1},        {"once", 0.95f, 2},
                 {"loop", 0.25f, 2},           {"loop", 0.35f, 0},        {"pingpong", 0.35f, 1},
                 {"pingpong", 0.45f, 0},       {"onceReverse", 0.15f, 1}, {"loopReverse", 0.05f, 2},
                 {"pingpongReverse", 0.15f, 1}};
    for (const auto& c : cases)
    {
        const std::string json =
            std::string(R"({"skeleton": {"spine": "4.2.22"}, "bones": [{"name": "root"}],
              "slots": [{"name": "s", "bone": "root", "attachment": "f"}],
              "skins": [{"name": "default", "attachments": {"s": {"f": {"width": 8,
                "height": 8, "sequence": {"count": 3}}}}}],
              "animations": {"a": {"attachments": {"default": {"s": {"f": {"sequence": [
                {"mode": ")") +
            c.mode + R"(", "delay": 0.1}]}}}}}}})";
        const TestRig rig = ReadRig(json, "page.png\nsize: 24, 8\nf1\nbounds: 0, 0, 8, 8\n"
                                          "f2\nbounds: 8, 0, 8, 8\nf3\nbounds: 16, 0, 8, 8\n");
        ASSERT_TRUE(rig.data) << rig.error;
        const SpineSkeleton skeleton = PosedAt(*rig.data, c.time);
        SpineDrawList list;
        list.Collect(skeleton);
        ASSERT_EQ(list.items.size(), 1u);
        EXPECT_EQ(list.items[0].frame, c.frame) << c.mode << " at " << c.time;
        // Each frame's own region: its bottom-left corner's u.
        EXPECT_NEAR(list.items[0].uvs[0], c.frame / 3.0f, 1e-6f) << c.mode << " at " << c.time;
    }
}

// "still" holds the bone at 0 and shows the setup attachment; "turn" holds it at 90 and
// shows "other". Crossing over at mix 0.2 s the bone is half way after 0.1 s and turned
// after 0.2 s; at 0 it turns at once. The attachment switches with the first frame, and
// the old animation is let go on the frame after the mix is complete. Playing backwards
// crosses over the same way.
TEST(SpineTimelineTest, ChoosingAnotherAnimationCrossesOver)
{
    const char* json = R"({"skeleton": {"spine": "4.2.22"},
      "bones": [{"name": "root"}, {"name": "bone", "parent": "root"}],
      "slots": [{"name": "s", "bone": "bone", "attachment": "r"}],
      "skins": [{"name": "default", "attachments": {"s": {"r": {}, "other": {"path": "r"}}}}],
      "animations": {
        "still": {"bones": {"bone": {"rotate": [{"value": 0}]}}},
        "turn": {"bones": {"bone": {"rotate": [{"value": 90}]}},
                 "slots": {"s": {"attachment": [{"name": "other"}]}}}}})";
    RigFolder folder;
    const std::string path = folder.WriteRig("rig", json, squareAtlas);
    const struct
    {
        float mix;
        float after;    // milliseconds after choosing "turn"
        float rotation; // of the bone
        bool mixing;    // still holding the animation it came from
        bool backwards = false;
    } cases[] = {{0.2f, 100, 45, true},        {0.2f, 200, 90, true},
                 {0.2f, 400, 90, false},       {0, 1000 / 60.0f, 90, true},
                 {0, 2000 / 60.0f, 90, false}, {0.2f, 100, 45, true, true},
                 {0.2f, 400, 90, false, true}};
    for (const auto& c : cases)
    {
        std::ostringstream log;
        SpineData spine(path, {}, log);
        ASSERT_TRUE(spine.IsLoaded()) << spine.Error();
        spine.SetMixDuration(c.mix);
        spine.SetPlayingBackwards(c.backwards);
        spine.Update(100);
        spine.SetAnimation("turn");
        spine.Update(c.after);
        const SpineSkeleton& skeleton = *spine.Skeleton();
        EXPECT_NEAR(Rotation(skeleton.Bones()[1]), c.rotation, 1e-3f)
            << "mix " << c.mix << " after " << c.after;
        EXPECT_EQ(skeleton.Slots()[0].attachment->name, "other");
        EXPECT_EQ(spine.AnimationState()->MixingFrom(0) != nullptr, c.mixing)
            << "mix " << c.mix << " after " << c.after;
    }
}

// A bone springing behind its parent: 0.1 s after the parent jumps 300 units the tail
// still lags behind (without physics it would be there), and it moves alike however the
// caller's frames fall, because posing runs in whole frames of 1/60 s.
TEST(SpineTimelineTest, PhysicsMovesAlikeWhateverTheCallersFrames)
{
    const std::string bones = R"({"skeleton": {"spine": "4.2.22"},
      "bones": [{"name": "root"}, {"name": "hand", "parent": "root"},
                {"name": "tail", "parent": "hand", "length": 100}],
      "slots": [{"name": "s", "bone": "tail", "attachment": "r"}],
      "skins": [{"name": "default", "attachments": {"s": {"r": {}}}}],
      "animations": {"jump": {"bones": {"hand": {"translate": [
        {"x": 0, "curve": "stepped"}, {"time": 0.5, "x": 300, "curve": "stepped"},
        {"time": 1, "x": 0}]}}}})";
    const std::string physics =
        R"(, "physics": [{"name": "sway", "bone": "tail", "x": 1, "rotate": 1, "damping": 0.8}]})";
    RigFolder folder;
    const std::string springy = folder.WriteRig("springy", bones + physics, squareAtlas);
    const std::string stiff = folder.WriteRig("stiff", bones + "}", squareAtlas);
    auto tailX = [&](const std::string& path, float chunk, float total)
    {
        std::ostringstream log;
        SpineData spine(path, {}, log);
        for (float t = 0; t < total - 1e-3f; t += chunk)
            spine.Update(chunk);
        return spine.Skeleton()->Bones()[2].worldX;
    };
    const float even = tailX(springy, 1000 / 60.0f, 600);
    EXPECT_EQ(tailX(springy, 7, 600), even);
    EXPECT_EQ(tailX(springy, 150, 600), even);
    EXPECT_FLOAT_EQ(tailX(stiff, 1000 / 60.0f, 600), 0.3f);
    EXPECT_LT(even, 0.3f - 0.01f);
}
