// One rig written as each export version spells it (3.4, 3.7, 3.8, 4.0, 4.1, 4.2): bone
// inherit modes, curve encodings, IK, transform and path constraints with their
// timelines, and deform keys. Every spelling must pose exactly as the newest.
#include "SpineTestRig.h"

#include "SpineSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Listed oldest to newest, because Rig compares versions with >= and casts one to an index into
// spellings: V38 is 2, the entry "3.8.99".
enum class Version
{
    V34,
    V37,
    V38,
    V40,
    V41,
    V42
};

// Pairs a version with the string Rig writes as the skeleton's "spine" value; the name also labels
// failures.
struct Spelling
{
    Version version;
    const char* name;
};

// Must keep the enum's order. A new version needs its entry at the matching position, and the
// first test then covers it through its loop.
const Spelling spellings[] = {{Version::V34, "3.4.02"}, {Version::V37, "3.7.94"},
                              {Version::V38, "3.8.99"}, {Version::V40, "4.0.64"},
                              {Version::V41, "4.1.24"}, {Version::V42, "4.2.22"}};

// The curve from key (0, from...) to (1, to...) easing with handles at a quarter and three
// quarters of the time, in the version's encoding: one curve for all values before 4.0.
std::string Curve(Version v, const std::vector<std::pair<float, float>>& values)
{
    // Handles here are fractions of the way between the two keys, so the values passed in play no
    // part.
    if (v == Version::V34 || v == Version::V37)
        return R"("curve": [0.25, 0, 0.75, 1])";
    // The first handle's value and the second's are left out and have to default to 0 and 1 to
    // give the same curve as above.
    if (v == Version::V38)
        return R"("curve": 0.25, "c3": 0.75)";
    // From 4.0 on, handles hold real times and values, four numbers per value. {{0, -30}, {0, 20}}
    // gives 0.25, 0, 0.75, -30, 0.25, 0, 0.75, 20. The times match the fractions above only
    // because the keys sit at 0 and 1 s.
    std::ostringstream out;
    out << R"("curve": [)";
    for (size_t i = 0; i < values.size(); ++i)
        out << (i ? ", " : "") << "0.25, " << values[i].first << ", 0.75, " << values[i].second;
    out << "]";
    return out.str();
}

// Builds the whole skeleton as JSON, switching only the spelling on v. Bone and slot order is
// fixed, since Pose and the tests pick them by index.
std::string Rig(Version v)
{
    const bool newer = v >= Version::V40, skinList = v >= Version::V38;
    std::ostringstream j;
    // The root's scaleX of 2 gives the follower's noScale something to leave out; with a scale of
    // 1 the mode would not show in the pose.
    j << R"({"skeleton": {"spine": ")" << spellings[static_cast<int>(v)].name << R"("},
     "bones": [
      {"name": "root", "scaleX": 2},
      {"name": "upper", "parent": "root", "x": 10, "rotation": 10, "length": 50},
      {"name": "lower", "parent": "upper", "x": 50, "length": 40},
      {"name": "target", "parent": "root", "x": 40, "y": 60},
      {"name": "follower", "parent": "upper", "x": 5, )";
    if (v == Version::V34)
        j << R"("inheritScale": false})";
    else if (v == Version::V42)
        j << R"("inherit": "noScale"})";
    else
        j << R"("transform": "noScale"})";
    // The transform and path constraints carry orders 1 and 2. The follower hangs from upper,
    // which the IK constraint turns, so the order of solving affects where it ends up.
    j << R"(, {"name": "rider", "parent": "root"}],
     "slots": [{"name": "body", "bone": "lower", "attachment": "m"},
               {"name": "way", "bone": "root", "attachment": "way"}],
     "ik": [{"name": "reach", "bones": ["upper", "lower"], "target": "target",
             "bendPositive": false}],
     "transform": [{"name": "follow", "order": 1, "bones": ["follower"], "target": "target",
                    "rotation": 30, )"
      << (newer ? R"("mixRotate": 0.5, "mixX": 0.5, "mixScaleX": 0, "mixShearY": 0})"
                : R"("rotateMix": 0.5, "translateMix": 0.5, "scaleMix": 0, "shearMix": 0})")
      << R"(],
     "path": [{"name": "along", "order": 2, "bones": ["rider"], "target": "way",
               "position": 0.25, "rotateMode": "tangent"}],)";
    const std::string attachments =
        R"("body": {"m": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
                          "vertices": [0, 0, 20, 0, 0, 20]}},
           "way": {"way": {"type": "path", "vertexCount": 6, "lengths": [100, 110],
                           "vertices": [-10, 0, 0, 0, 30, 20, 70, 20, 100, 0, 110, 0]}})";
    if (skinList)
        j << R"("skins": [{"name": "default", "attachments": {)" << attachments << "}}],";
    else
        j << R"("skins": {"default": {)" << attachments << "}},";
    const char* angle = newer ? "value" : "angle";
    // Offset 2 skips the first vertex's x and y, so (5, 5) goes to the second vertex, taking it
    // from (20, 0) to (25, 5). The curve runs from 0 to 1 because it eases the blend between the
    // keys, not a coordinate.
    const std::string deformKeys = R"([{"time": 0, )" + Curve(v, {{0, 1}}) +
                                   R"(}, {"time": 1, "offset": 2, "vertices": [5, 5]}])";
    std::string deform;
    if (v >= Version::V41)
        deform = R"("attachments": {"default": {"body": {"m": {"deform": )" + deformKeys + "}}}}";
    else
        deform = R"("deform": {"default": {"body": {"m": )" + deformKeys + "}}}";
    // Curve pairs follow the timeline's value order: mix and softness for IK; rotate, x, y,
    // scaleX, scaleY and shearY for transform. The last transform key leaves out its rotate and
    // translate mixes, which default to 1, the end value its curves are given.
    j << R"("animations": {"go": {
      "bones": {"upper": {"rotate": [{"time": 0, ")"
      << angle << R"(": 0, )" << Curve(v, {{0, 60}}) << R"(}, {"time": 1, ")" << angle
      << R"(": 60}]},
                "target": {"translate": [{"time": 0, "x": 0, "y": 0, )"
      << Curve(v, {{0, -30}, {0, 20}}) << R"(}, {"time": 1, "x": -30, "y": 20}]}},
      "ik": {"reach": [{"time": 0, "mix": 1, )"
      << Curve(v, {{1, 0.5f}, {0, 0}}) << R"(},
                       {"time": 1, "mix": 0.5, "bendPositive": true}]},
      "transform": {"follow": [{"time": 0, )"
      << (newer ? R"("mixRotate": 0.5, "mixX": 0.5, "mixScaleX": 0, "mixShearY": 0, )"
                : R"("rotateMix": 0.5, "translateMix": 0.5, "scaleMix": 0, "shearMix": 0, )")
      << Curve(v, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}}) << R"(},
                               {"time": 1, )"
      << (newer ? R"("mixScaleX": 0, "mixShearY": 0})" : R"("scaleMix": 0, "shearMix": 0})")
      << R"(]},
      ")"
      << (newer ? "path" : "paths") << R"(": {"along": {"position": [{"time": 0, ")"
      << (newer ? "value" : "position") << R"(": 0.25, )" << Curve(v, {{0.25f, 0.75f}})
      << R"(}, {"time": 1, ")" << (newer ? "value" : "position") << R"(": 0.75}]}},
      )"
      << deform << "}}}";
    return j.str();
}

const char* atlas = "page.png\nsize: 64, 64\nm\nbounds: 0, 0, 64, 64\n";

// Flattens one moment into 42 numbers: six for each of six bones, then x and y of three mesh
// vertices. A new skeleton each time keeps one pose from leaking into the next.
std::vector<float> Pose(const SpineSkeletonData& data, float time)
{
    SpineSkeleton skeleton(data);
    skeleton.SetToSetupPose();
    // The animation has to be applied before the world transform is updated, as the numbers
    // collected below are world values.
    data.animations[0].Apply(skeleton, time);
    skeleton.UpdateWorldTransform();
    std::vector<float> pose;
    for (const SpineBone& b : skeleton.Bones())
        pose.insert(pose.end(), {b.a, b.b, b.c, b.d, b.worldX, b.worldY});
    // Room for exactly three vertices; a larger mesh in Rig needs a larger array here and in the
    // insert below.
    float mesh[6];
    const SpineSlot& body = skeleton.Slots()[0];
    body.attachment->ComputeWorldVertices(skeleton, body, mesh);
    pose.insert(pose.end(), mesh, mesh + 6);
    return pose;
}

} // namespace

TEST(SpineVersionsTest, EverySpellingPosesAsTheNewest)
{
    const TestRig newest = ReadRig(Rig(Version::V42), atlas);
    ASSERT_TRUE(newest.data) << newest.error;
    // At 0.5 the symmetric curve passes through the midpoint, just as a straight line would, so
    // 0.3 is the time that shows a curve read wrongly or not at all.
    const float times[] = {0.0f, 0.3f, 0.5f, 1.0f};
    for (const Spelling& s : spellings)
    {
        const TestRig rig = ReadRig(Rig(s.version), atlas);
        ASSERT_TRUE(rig.data) << s.name << ": " << rig.error;
        // Bone 4 is the follower. Checked directly, because a mode ignored in every version would
        // still leave the poses equal.
        EXPECT_EQ(rig.data->bones[4].inherit, SpineInherit::NoScale) << s.name;
        for (float t : times)
        {
            const std::vector<float> want = Pose(*newest.data, t), got = Pose(*rig.data, t);
            // Stops here on a mismatch, since the loop indexes both vectors by want's size.
            ASSERT_EQ(want.size(), got.size());
            for (size_t i = 0; i < want.size(); ++i)
                EXPECT_NEAR(got[i], want[i], 2e-4f) << s.name << " at " << t << ", value " << i;
        }
    }
}

// The poses are not all alike by doing nothing: each feature moves something over time.
// A pose holds six values per bone (root, upper, lower, target, follower, rider), then
// the mesh's vertices.
TEST(SpineVersionsTest, TheRigsFeaturesAllMove)
{
    const TestRig rig = ReadRig(Rig(Version::V42), atlas);
    ASSERT_TRUE(rig.data) << rig.error;
    const std::vector<float> start = Pose(*rig.data, 0.0f), end = Pose(*rig.data, 1.0f);
    const struct
    {
        const char* what;
        // For a bone, its index times six plus the field: 0 to 3 are a to d, 4 is worldX, 5 is
        // worldY. So 4 * 6 + 4 = 28 is the follower's worldX, and 1 * 6 is upper's a.
        size_t value;
    } moving[] = {{"upper bone (IK)", 1 * 6},
                  {"follower (transform)", 4 * 6 + 4},
                  {"rider (path)", 5 * 6 + 4},
                  {"mesh (deform)", 6 * 6 + 4}};
    for (const auto& m : moving)
        EXPECT_GT(std::fabs(end[m.value] - start[m.value]), 0.5f) << m.what;
}
