// The layer's posing against poses worked out by hand.
#include "SpineTestRig.h"

#include "SpineAnimationState.h"
#include "SpineData.h"
#include "SpineSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float tolerance = 1e-4f;

// Expected world transform, with (a, c) as the x axis and (b, d) as the y axis: a local point
// lands at (a * px + b * py + x, c * px + d * py + y). A plain turn by t has a = d = cos t, c =
// sin t, b = -sin t.
struct World
{
    float a, b, c, d, x, y;
};

void ExpectWorld(const SpineBone& bone, const World& w, float positionScale = 1.0f)
{
    EXPECT_NEAR(bone.a, w.a, tolerance);
    EXPECT_NEAR(bone.b, w.b, tolerance);
    EXPECT_NEAR(bone.c, w.c, tolerance);
    EXPECT_NEAR(bone.d, w.d, tolerance);
    EXPECT_NEAR(bone.worldX, w.x * positionScale, tolerance);
    EXPECT_NEAR(bone.worldY, w.y * positionScale, tolerance);
}

const float s3 = std::sqrt(3.0f) / 2.0f; // cos 30

// Upper at 30 degrees from (10, 20); lower 100 along it, turned 60 more: straight up.
const World upperSetup{s3, -0.5f, 0.5f, s3, 10, 20};
// 30 + 60 = 90 degrees, so the cosines are 0 and the sines 1. The origin is 100 along the upper
// bone: (10 + 100 cos 30, 20 + 100 sin 30) = (96.6, 70).
const World lowerSetup{0, -1, 1, 0, 10 + 100 * s3, 70};
// Half way through "bend": upper at 60, lower at 120.
const World upperMid{0.5f, -s3, s3, 0.5f, 10, 20};
const World lowerMid{-0.5f, -s3, s3, -0.5f, 60, 20 + 100 * s3};

} // namespace

TEST(SpinePoseTest, TwoBoneChainAtSetupAndHalfWayThroughAnAnimation)
{
    const TestRig rig = ReadRig(TwoBoneChain());
    ASSERT_TRUE(rig.data) << rig.error;
    SpineSkeleton skeleton(*rig.data);
    // Checked before an animation or an UpdateWorldTransform call, so the constructor alone must
    // leave world transforms for the setup pose.
    ExpectWorld(skeleton.Bones()[0], upperSetup);
    ExpectWorld(skeleton.Bones()[1], lowerSetup);

    SpineAnimationState state(*rig.data);
    ASSERT_TRUE(state.SetAnimationByName(0, "bend", true));
    // The order matters: Update moves the track's clock, Apply writes the local pose at that time,
    // and UpdateWorldTransform turns it into the world values compared below.
    state.Update(0.5f);
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();
    ExpectWorld(skeleton.Bones()[0], upperMid);
    ExpectWorld(skeleton.Bones()[1], lowerMid);
    // A name that isn't found must return false and leave the track playing what it had, so
    // Current(0) can still be dereferenced on the next line.
    EXPECT_FALSE(state.SetAnimationByName(0, "no such", true));
    EXPECT_EQ(state.Current(0)->name, "bend");
}

// A rotate timeline held at 0 until one second, then eased from 90 back to 0 with
// handles a third of the way along in time, so time runs evenly along the curve and the
// value is the plain cubic 90 (1 - u)^2 (1 + 2u) at tenths of the segment, straight
// between them: at 1.25 s half way from 80.64 to 70.56, not the exact 75.94.
TEST(SpinePoseTest, SteppedThenBezierRotationInEveryCurveEncoding)
{
    // One curve in three spellings. The 3.x handles are shares of the segment: a third along in
    // time, still at 90, then two thirds along, already at 0. The 3.8 row leaves out c2 and c4,
    // which then have to count as 0 and 1. The 4.x row gives the same handles as real times and
    // values: 1 + 1/3 at 90 and 1 + 2/3 at 0.
    struct Case
    {
        const char* name;
        const char* version;
        const char* skins;
        const char* keys;
    } cases[] = {
        {"3.x four fractions", "3.6.53", "{}",
         R"([{"time": 0, "angle": 0, "curve": "stepped"},
             {"time": 1, "angle": 90, "curve": [0.3333333, 0, 0.6666667, 1]},
             {"time": 2, "angle": 0}])"},
        {"3.8 curve and c2 to c4", "3.8.99", "[]",
         R"([{"angle": 0, "curve": "stepped"},
             {"time": 1, "angle": 90, "curve": 0.3333333, "c3": 0.6666667},
             {"time": 2, "angle": 0}])"},
        {"4.x absolute handles", "4.1.24", "[]",
         R"([{"value": 0, "curve": "stepped"},
             {"time": 1, "value": 90, "curve": [1.3333333, 90, 1.6666667, 0]},
             {"time": 2}])"},
    };
    // 0.99 s checks that the stepped key holds right up to the next one, and 2.5 s that the last
    // key holds past the end. 1.75 s mirrors 1.25 s: u = 0.7 gives 19.44 and u = 0.8 gives 9.36,
    // and half way between is 14.4.
    const struct
    {
        float time, rotation;
    } expected[] = {{0.0f, 0.0f},  {0.99f, 0.0f},  {1.0f, 90.0f}, {1.25f, 75.6f},
                    {1.5f, 45.0f}, {1.75f, 14.4f}, {2.0f, 0.0f},  {2.5f, 0.0f}};
    for (const Case& c : cases)
    {
        const std::string json = std::string(R"({"skeleton": {"spine": ")") + c.version +
                                 R"("}, "bones": [{"name": "b"}], "skins": )" + c.skins +
                                 R"(, "animations": {"turn": {"bones": {"b": {"rotate": )" +
                                 c.keys + "}}}}}";
        const TestRig rig = ReadRig(json);
        ASSERT_TRUE(rig.data) << c.name << ": " << rig.error;
        ASSERT_EQ(rig.data->animations.size(), 1u);
        EXPECT_FLOAT_EQ(rig.data->animations[0].duration, 2.0f) << c.name;
        SpineSkeleton skeleton(*rig.data);
        for (const auto& e : expected)
        {
            skeleton.SetToSetupPose();
            rig.data->animations[0].Apply(skeleton, e.time);
            // In degrees. Tight enough to tell the expected 75.6 from the exact cubic's 75.94.
            EXPECT_NEAR(skeleton.Bones()[0].rotation, e.rotation, 2e-3f)
                << c.name << " at " << e.time;
        }
    }
}

// Before 4.0 a rotation key turns the short way round to the next; from 4.0 the values
// are taken as written.
TEST(SpinePoseTest, OlderFilesTurnTheShortWayRound)
{
    // Each key carries both spellings, so one text serves both versions: files before 4.0 read
    // angle, later ones read value.
    const char* keys = R"([{"time": 0, "angle": 170, "value": 170},
                           {"time": 1, "angle": -170, "value": -170}])";
    // From 170 to -170 the short way is 20 degrees up through 180, so half way is 180. Taken as
    // written the change is -340, and half of it from 170 gives 0.
    for (const auto& [version, halfWay] : {std::pair{"3.7.94", 180.0f}, {"4.0.64", 0.0f}})
    {
        const std::string json = std::string(R"({"skeleton": {"spine": ")") + version +
                                 R"("}, "bones": [{"name": "b"}], "animations": {"a": {"bones":
                                 {"b": {"rotate": )" +
                                 keys + "}}}}}";
        const TestRig rig = ReadRig(json);
        ASSERT_TRUE(rig.data) << rig.error;
        SpineSkeleton skeleton(*rig.data);
        rig.data->animations[0].Apply(skeleton, 0.5f);
        // remainder folds the difference into -180 to 180, so -180 or 540 would pass for 180 as
        // the same direction.
        EXPECT_NEAR(std::remainder(skeleton.Bones()[0].rotation - halfWay, 360.0f), 0.0f, 1e-3f)
            << version;
    }
}

// One vertex pulled by two bones: (50, 0) on the first with weight 1/4 lands at (50, 0);
// (10, 0) on the second, at (100, 0) turned 90 degrees, lands at (100, 10) with 3/4.
TEST(SpinePoseTest, WeightedVertexSharedByTwoBones)
{
    // A weighted vertex is a bone count, then a bone index, x, y and weight for each bone. The
    // first row is the shared vertex; the other two hang on one bone each. Having 19 numbers here
    // against 6 uvs is what tells a weighted mesh from a plain one.
    const char* json = R"({
     "bones": [{"name": "a"}, {"name": "b", "parent": "a", "x": 100, "rotation": 90}],
     "slots": [{"name": "s", "bone": "a", "attachment": "m"}],
     "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh",
       "uvs": [0, 0, 1, 0, 1, 1],
       "triangles": [0, 1, 2],
       "vertices": [2, 0, 50, 0, 0.25, 1, 10, 0, 0.75,
                    1, 0, 0, 0, 1,
                    1, 1, 0, 20, 1]}}}}]
    })";
    const TestRig rig = ReadRig(json, "page.png\nsize: 64, 64\nm\nbounds: 0, 0, 64, 64\n");
    ASSERT_TRUE(rig.data) << rig.error;
    const SpineSkeleton skeleton(*rig.data);
    const SpineAttachment* mesh = skeleton.Slots()[0].attachment;
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->weighted);
    float world[6];
    mesh->ComputeWorldVertices(skeleton, skeleton.Bones()[0], world);
    // x is 50 * 0.25 + 100 * 0.75 = 87.5 and y is 0 * 0.25 + 10 * 0.75 = 7.5. The third vertex,
    // (0, 20) on the turned bone, becomes (-20, 0) and lands at (80, 0).
    const float expected[6] = {87.5f, 7.5f, 0, 0, 80, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(world[i], expected[i], tolerance) << i;
}

// Regions: the four corners follow the bone; a mesh without weights lies in its bone.
TEST(SpinePoseTest, RegionCornersAndMeshVerticesFollowTheirBone)
{
    const char* json = R"({
     "bones": [{"name": "b", "x": 5, "y": 7, "rotation": 90}],
     "slots": [{"name": "r", "bone": "b", "attachment": "r"},
               {"name": "m", "bone": "b", "attachment": "m"}],
     "skins": [{"name": "default", "attachments": {
       "r": {"r": {"x": 10, "width": 40, "height": 20}},
       "m": {"m": {"type": "mesh", "path": "r", "uvs": [0, 0, 1, 0, 0, 1],
                   "triangles": [0, 1, 2], "vertices": [1, 2, 3, 4, 5, 6]}}}}]
    })";
    const TestRig rig = ReadRig(json, "page.png\nsize: 40, 20\nr\nbounds: 0, 0, 40, 20\n");
    ASSERT_TRUE(rig.data) << rig.error;
    const SpineSkeleton skeleton(*rig.data);
    float region[8], mesh[6];
    skeleton.Slots()[0].attachment->ComputeWorldVertices(skeleton, skeleton.Bones()[0], region);
    skeleton.Slots()[1].attachment->ComputeWorldVertices(skeleton, skeleton.Bones()[0], mesh);
    // Local corners (-10,-10) (-10,10) (30,10) (30,-10), turned 90 and moved to (5, 7).
    const float corners[8] = {15, -3, -5, -3, -5, 37, 15, 37};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(region[i], corners[i], tolerance) << i;
    // Turned 90 degrees, (x, y) becomes (-y, x): (1, 2) goes to (-2, 1) and, moved by (5, 7), to
    // (3, 8).
    const float points[6] = {3, 8, 1, 10, -1, 12};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(mesh[i], points[i], tolerance) << i;
    const float uvs[8] = {0, 1, 0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(skeleton.Slots()[0].attachment->uvs[i], uvs[i]) << i;
}

// The animation lasts one second. A looping time wraps into it even for a negative step or several
// rounds at once (-0.25 gives 0.75, 10.25 gives 0.25), while a held one stops at the nearer end.
TEST(SpinePoseTest, LoopingTrackWrapsPastTheEndAndHeldTrackStops)
{
    const TestRig rig = ReadRig(TwoBoneChain());
    ASSERT_TRUE(rig.data) << rig.error;
    for (const auto& [loop, delta, time] : {std::tuple{true, 1.25f, 0.25f},
                                            {true, 10.25f, 0.25f},
                                            {true, -0.25f, 0.75f},
                                            {false, 1.25f, 1.0f},
                                            {false, -0.25f, 0.0f}})
    {
        SpineAnimationState state(*rig.data);
        state.SetAnimationByName(0, "bend", loop);
        state.Update(delta);
        EXPECT_NEAR(state.AnimationTime(0), time, 1e-5f) << loop << " " << delta;
        SpineSkeleton skeleton(*rig.data);
        state.Apply(skeleton);
        // This is the bone's local rotation, so no world update is needed. Bend adds 60 degrees
        // over its second: at 0.25 s, 30 + 15 = 45.
        EXPECT_NEAR(skeleton.Bones()[0].rotation, 30.0f + 60.0f * time, 1e-3f);
    }
}

// Slot timelines: the attachment shown from each key on (none before the first key means
// the setup one), and the colour blended between keys, in both versions' spellings.
TEST(SpinePoseTest, SlotAttachmentAndColourTimelines)
{
    const char* setup = R"("bones": [{"name": "b"}],
      "slots": [{"name": "s", "bone": "b", "attachment": "one"}],
      "skins": {"default": {"s": {"one": {"path": "r"}, "two": {"path": "r"}}}},)";
    const std::string older = std::string(R"({"skeleton": {"spine": "3.7.94"},)") + setup +
                              R"("animations": {"a": {"slots": {"s": {
        "attachment": [{"time": 0.5, "name": "two"}, {"time": 1, "name": null}],
        "color": [{"time": 0, "color": "ff000080"}, {"time": 1, "color": "0000ffff"}]}}}}})";
    // Same timelines as above, with the key times and the null name left out where 0 and no
    // attachment are meant.
    const std::string newer = std::string(R"({"skeleton": {"spine": "4.0.64"},)") + setup +
                              R"("animations": {"a": {"slots": {"s": {
        "attachment": [{"time": 0.5, "name": "two"}, {"time": 1}],
        "rgba": [{"color": "ff000080"}, {"time": 1, "color": "0000ffff"}]}}}}})";
    for (const std::string& json : {older, newer})
    {
        const TestRig rig = ReadRig(json, "page.png\nsize: 8, 8\nr\nbounds: 0, 0, 8, 8\n");
        ASSERT_TRUE(rig.data) << rig.error;
        SpineSkeleton skeleton(*rig.data);
        const SpineAnimation& a = rig.data->animations[0];
        // At 0.25 s no attachment key has been reached, so the setup one shows. A key takes effect
        // at its own time, and red falls from 1 to 0 over the second.
        const struct
        {
            float time;
            const char* attachment; // null: none shown
            float red;
        } expected[] = {{0.25f, "one", 0.75f}, {0.5f, "two", 0.5f}, {1.0f, nullptr, 0.0f}};
        for (const auto& e : expected)
        {
            skeleton.SetToSetupPose();
            a.Apply(skeleton, e.time);
            const SpineSlot& slot = skeleton.Slots()[0];
            if (e.attachment)
                EXPECT_EQ(slot.attachment, skeleton.GetAttachment(0, e.attachment)) << e.time;
            else
                EXPECT_EQ(slot.attachment, nullptr) << e.time;
            EXPECT_NEAR(slot.colour[0], e.red, 1e-5f) << e.time;
            // 0x80 is 128 of 255, rising to 1: at 0.5 s alpha is 0.502 + 0.498 * 0.5 = 0.751.
            const float alpha = 128 / 255.0f + (1.0f - 128 / 255.0f) * e.time;
            EXPECT_NEAR(slot.colour[3], alpha, 1e-5f) << e.time;
        }
    }
}

// A linked mesh takes its parent's vertices and triangles but its own region.
TEST(SpinePoseTest, LinkedMeshDrawsWithItsParentsGeometry)
{
    const char* json = R"({
     "bones": [{"name": "b", "x": 1}],
     "slots": [{"name": "s", "bone": "b", "attachment": "copy"}],
     "skins": [{"name": "default", "attachments": {"s": {
        "base": {"type": "mesh", "path": "left", "uvs": [0, 0, 1, 0, 0, 1],
                 "triangles": [0, 1, 2], "vertices": [0, 0, 4, 0, 0, 4]}}}},
       {"name": "alt", "attachments": {"s": {
        "copy": {"type": "linkedmesh", "parent": "base", "skin": "default", "path": "right"}}}}]
    })";
    const TestRig rig = ReadRig(
        json, "page.png\nsize: 8, 4\nleft\nbounds: 0, 0, 4, 4\nright\nbounds: 4, 0, 4, 4\n");
    ASSERT_TRUE(rig.data) << rig.error;
    SpineSkeleton skeleton(*rig.data);
    // The slot is read straight after this, so SetSkin itself must fill a slot whose setup
    // attachment the new skin supplies.
    ASSERT_TRUE(skeleton.SetSkin("alt"));
    const SpineAttachment* copy = skeleton.Slots()[0].attachment;
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->linked);
    EXPECT_EQ(copy->triangles, (std::vector<uint32_t>{0, 1, 2}));
    float world[6];
    copy->ComputeWorldVertices(skeleton, skeleton.Bones()[0], world);
    const float positions[6] = {1, 0, 5, 0, 1, 4};
    // The region right covers x 4 to 8 of the 8 wide page, so base's u of 0 to 1 becomes 0.5 to 1.
    // With base's own region it would be 0 to 0.5.
    const float uvs[6] = {0.5f, 0, 1, 0, 0.5f, 1};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(world[i], positions[i], tolerance) << i;
        EXPECT_FLOAT_EQ(copy->uvs[i], uvs[i]) << i;
    }
}
