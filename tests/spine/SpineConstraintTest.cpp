// Inherit modes and the constraints against poses worked out by hand, the order they
// apply in, and skin-required bones and constraints.
#include "SpineTestRig.h"

#include "SpineData.h"
#include "SpineDrawList.h"
#include "SpineSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace
{
constexpr float tolerance = 2e-4f;

struct Matrix
{
    float a, b, c, d;
};

void ExpectMatrix(const SpineBone& bone, const Matrix& m, const std::string& what)
{
    EXPECT_NEAR(bone.a, m.a, tolerance) << what;
    EXPECT_NEAR(bone.b, m.b, tolerance) << what;
    EXPECT_NEAR(bone.c, m.c, tolerance) << what;
    EXPECT_NEAR(bone.d, m.d, tolerance) << what;
}

SpineSkeleton Posed(const SpineSkeletonData& data)
{
    SpineSkeleton skeleton(data);
    skeleton.UpdateWorldTransform();
    return skeleton;
}

const SpineBone& BoneNamed(const SpineSkeleton& skeleton, const std::string& name)
{
    return skeleton.Bones()[static_cast<size_t>(skeleton.Data().FindBone(name))];
}

// The tip of a bone: its length along its world x axis.
std::pair<float, float> Tip(const SpineBone& bone)
{
    return {bone.worldX + bone.a * bone.data->length, bone.worldY + bone.c * bone.data->length};
}

} // namespace

// A parent turned 90 degrees and scaled 2, once plainly and once mirrored in x; the child
// has no pose of its own, so its world transform shows what it takes from the parent.
TEST(SpineConstraintTest, InheritModesTakeWhatTheyNameFromTheParent)
{
    const struct
    {
        const char* mode;
        const char* parentScaleX;
        Matrix expected;
    } cases[] = {
        {"normal", "2", {0, -2, 2, 0}},
        {"onlyTranslation", "2", {1, 0, 0, 1}},
        {"noRotationOrReflection", "2", {2, 0, 0, 2}},
        {"noScale", "2", {0, -1, 1, 0}},
        {"noScaleOrReflection", "2", {0, -1, 1, 0}},
        {"normal", "-2", {0, -2, -2, 0}},
        {"noScale", "-2", {0, -1, -1, 0}}, // keeps the mirror
        {"noScaleOrReflection", "-2", {0, 1, -1, 0}},
    };
    for (const auto& c : cases)
    {
        const std::string json = std::string(R"({"skeleton": {"spine": "4.2.22"}, "bones": [
            {"name": "parent", "rotation": 90, "scaleX": )") +
                                 c.parentScaleX + R"(, "scaleY": 2},
            {"name": "child", "parent": "parent", "inherit": ")" +
                                 c.mode + R"("}]})";
        const TestRig rig = ReadRig(json);
        ASSERT_TRUE(rig.data) << rig.error;
        ExpectMatrix(Posed(*rig.data).Bones()[1], c.expected,
                     std::string(c.mode) + " under scaleX " + c.parentScaleX);
    }
}

// An arm of two 10-unit bones from the origin reaching for (10, 10): elbow at (10, 0)
// bending one way, at (0, 10) the other; one bone alone turns to face its target, half
// way at mix 0.5; out of reach, stretching makes the chain long enough.
TEST(SpineConstraintTest, IkChainsReachTheirTarget)
{
    const struct
    {
        const char* constraint;
        float upperRotation; // world, degrees
        float tipX, tipY;    // of the last bone
    } cases[] = {
        {R"("bones": ["upper", "lower"], "target": "goal"})", 0, 10, 10},
        {R"("bones": ["upper", "lower"], "target": "goal", "bendPositive": false})", 90, 10, 10},
        {R"("bones": ["upper"], "target": "goal"})", 45, 7.0711f, 7.0711f},
        {R"("bones": ["upper"], "target": "goal", "mix": 0.5})", 22.5f, 9.2388f, 3.8268f},
        {R"("bones": ["upper", "lower"], "target": "far", "stretch": true})", 0, 30, 0},
    };
    for (const auto& c : cases)
    {
        const std::string json = std::string(R"({"skeleton": {"spine": "4.2.22"}, "bones": [
            {"name": "root"},
            {"name": "upper", "parent": "root", "length": 10},
            {"name": "lower", "parent": "upper", "x": 10, "length": 10},
            {"name": "goal", "parent": "root", "x": 10, "y": 10},
            {"name": "far", "parent": "root", "x": 30}],
          "ik": [{"name": "arm", )") +
                                 c.constraint + "]}";
        const TestRig rig = ReadRig(json);
        ASSERT_TRUE(rig.data) << rig.error;
        const SpineSkeleton skeleton = Posed(*rig.data);
        const SpineBone& upper = skeleton.Bones()[1];
        EXPECT_NEAR(std::atan2(upper.c, upper.a) * 180 / 3.14159265f, c.upperRotation, 1e-3f)
            << c.constraint;
        const bool one = std::string(c.constraint).find("\"lower\"") == std::string::npos;
        const auto [x, y] = Tip(skeleton.Bones()[one ? 1 : 2]);
        EXPECT_NEAR(x, c.tipX, 1e-3f) << c.constraint;
        EXPECT_NEAR(y, c.tipY, 1e-3f) << c.constraint;
    }
}

// A bone following a target at (50, 20) turned 60 degrees: in world space it takes the
// target's place and turn (half of each at mix 0.5); in local space, relatively, it adds
// the target's local values to its own.
TEST(SpineConstraintTest, TransformConstraintsMoveBonesTowardTheTarget)
{
    const struct
    {
        const char* constraint;
        float x, y, rotation;
    } cases[] = {
        {R"("mixRotate": 1, "mixX": 1)", 50, 20, 60},
        {R"("mixRotate": 0.5, "mixX": 0.5)", 30, 10, 40},
        {R"("mixRotate": 1, "mixX": 1, "x": 10)", 55, 28.6603f, 60},
        {R"("local": true, "relative": true, "mixRotate": 1, "mixX": 1)", 60, 20, 80},
    };
    for (const auto& c : cases)
    {
        const std::string json = std::string(R"({"skeleton": {"spine": "4.2.22"}, "bones": [
            {"name": "root"},
            {"name": "target", "parent": "root", "x": 50, "y": 20, "rotation": 60},
            {"name": "bone", "parent": "root", "x": 10, "rotation": 20}],
          "transform": [{"name": "t", "bones": ["bone"], "target": "target",
                         "mixScaleX": 0, "mixShearY": 0, )") +
                                 c.constraint + "}]}";
        const TestRig rig = ReadRig(json);
        ASSERT_TRUE(rig.data) << rig.error;
        const SpineSkeleton skeleton = Posed(*rig.data);
        const SpineBone& bone = skeleton.Bones()[2];
        EXPECT_NEAR(bone.worldX, c.x, 1e-3f) << c.constraint;
        EXPECT_NEAR(bone.worldY, c.y, 1e-3f) << c.constraint;
        EXPECT_NEAR(std::atan2(bone.c, bone.a) * 180 / 3.14159265f, c.rotation, 1e-3f)
            << c.constraint;
    }
}

// Bones laid along a straight path from (0, 0) to (0, 100): placed by share or by length,
// each the next its own length on (or a fixed spacing), turned along it or left unturned.
// Measured along the path in ten pieces, so within a few hundredths.
TEST(SpineConstraintTest, PathConstraintsLayBonesAlongThePath)
{
    const struct
    {
        const char* constraint;
        float firstY, secondY, rotation;
    } cases[] = {
        {R"("position": 0.5)", 50, 70, 90},
        {R"("positionMode": "fixed", "position": 30, "spacingMode": "fixed", "spacing": 25)", 30,
         55, 90},
        {R"("position": 0.1, "rotateMode": "chain")", 10, 30, 90},
        {R"("position": 0.5, "mixRotate": 0)", 50, 70, 0},
    };
    for (const auto& c : cases)
    {
        const std::string json = std::string(R"({"skeleton": {"spine": "4.2.22"}, "bones": [
            {"name": "root"}, {"name": "one", "parent": "root", "length": 20},
            {"name": "two", "parent": "one", "x": 20, "length": 20}],
          "slots": [{"name": "way", "bone": "root", "attachment": "way"}],
          "path": [{"name": "p", "bones": ["one", "two"], "target": "way", )") +
                                 c.constraint + R"(}],
          "skins": [{"name": "default", "attachments": {"way": {"way": {"type": "path",
            "vertexCount": 6, "lengths": [100, 100],
            "vertices": [0, -10, 0, 0, 0, 30, 0, 70, 0, 100, 0, 110]}}}}]})";
        const TestRig rig = ReadRig(json);
        ASSERT_TRUE(rig.data) << rig.error;
        const SpineSkeleton skeleton = Posed(*rig.data);
        const SpineBone &one = skeleton.Bones()[1], &two = skeleton.Bones()[2];
        EXPECT_NEAR(one.worldX, 0, 0.05f) << c.constraint;
        EXPECT_NEAR(one.worldY, c.firstY, 0.05f) << c.constraint;
        EXPECT_NEAR(two.worldY, c.secondY, 0.05f) << c.constraint;
        EXPECT_NEAR(std::atan2(one.c, one.a) * 180 / 3.14159265f, c.rotation, 1e-2f)
            << c.constraint;
    }
}

// Two constraints set the same bone's rotation: the one the file orders later wins,
// whichever kind or list it is in.
TEST(SpineConstraintTest, ConstraintsApplyInTheFilesOrder)
{
    for (const auto& [ikOrder, transformOrder, rotation] : {std::tuple{0, 1, 30.0f}, {1, 0, 90.0f}})
    {
        const std::string json =
            R"({"skeleton": {"spine": "4.2.22"}, "bones": [{"name": "root"},
              {"name": "bone", "parent": "root", "length": 10},
              {"name": "up", "parent": "root", "y": 10},
              {"name": "turned", "parent": "root", "rotation": 30}],
             "ik": [{"name": "i", "order": )" +
            std::to_string(ikOrder) + R"(, "bones": ["bone"], "target": "up"}],
             "transform": [{"name": "t", "order": )" +
            std::to_string(transformOrder) +
            R"(, "bones": ["bone"], "target": "turned", "mixX": 0, "mixScaleX": 0,
               "mixShearY": 0}]})";
        const TestRig rig = ReadRig(json);
        ASSERT_TRUE(rig.data) << rig.error;
        const SpineSkeleton skeleton = Posed(*rig.data);
        const SpineBone& bone = skeleton.Bones()[1];
        EXPECT_NEAR(std::atan2(bone.c, bone.a) * 180 / 3.14159265f, rotation, 1e-3f)
            << "IK order " << ikOrder;
    }
}

// A bone, and a constraint, marked as the skin's: off until a skin listing them is set.
// The slot on the bone is then left out of the draw list, and the constraint does nothing.
TEST(SpineConstraintTest, SkinRequiredPartsWorkOnlyWithTheirSkin)
{
    const char* json = R"({"skeleton": {"spine": "4.2.22"}, "bones": [{"name": "root"},
        {"name": "ball", "parent": "root", "skin": true},
        {"name": "arm", "parent": "root", "length": 10}, {"name": "up", "parent": "root", "y": 10}],
      "slots": [{"name": "ball", "bone": "ball", "attachment": "r"},
                {"name": "arm", "bone": "arm", "attachment": "r"}],
      "ik": [{"name": "aim", "bones": ["arm"], "target": "up", "skin": true}],
      "skins": [{"name": "default", "attachments": {"ball": {"r": {}}, "arm": {"r": {}}}},
                {"name": "armed", "bones": ["ball"], "ik": ["aim"]}]})";
    const TestRig rig = ReadRig(json, "page.png\nsize: 32, 32\nr\nbounds: 0, 0, 32, 32\n");
    ASSERT_TRUE(rig.data) << rig.error;
    SpineSkeleton skeleton(*rig.data);
    for (const bool armed : {false, true})
    {
        if (armed)
        {
            ASSERT_TRUE(skeleton.SetSkin("armed"));
        }
        skeleton.SetToSetupPose();
        skeleton.UpdateWorldTransform();
        SpineDrawList list;
        list.Collect(skeleton);
        EXPECT_EQ(list.items.size(), armed ? 2u : 1u);
        EXPECT_EQ(list.omitted.size(), armed ? 0u : 1u);
        if (!armed)
        {
            EXPECT_EQ(list.omitted[0].reason, SpineOmittedItem::InactiveBone);
        }
        const SpineBone& arm = BoneNamed(skeleton, "arm");
        EXPECT_NEAR(std::atan2(arm.c, arm.a) * 180 / 3.14159265f, armed ? 90.0f : 0.0f, 1e-3f);
    }
}
