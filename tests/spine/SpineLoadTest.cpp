// Broken, truncated and hostile skeleton and atlas files: the load fails with a reason,
// keeps nothing, and never asks for a page texture.
#include "HostileFiles.h"
#include "SpineTestRig.h"

#include "SpineData.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sstream>

namespace
{

// One page with one region, r, of 8 by 8. Broken skeletons are paired with it so that the failure
// comes from the skeleton; an attachment has to be named r, or have r as its path, to get past the
// region lookup.
const char* goodAtlas = "page.png\nsize: 64, 64\nr\nbounds: 0, 0, 8, 8\n";
// A single root bone and nothing else. The test of special files puts it in place so that the kind
// of file is the only fault.
const char* goodJson = R"({"bones": [{"name": "a"}]})";

// Puts the given fields into a mesh m on slot s. They end the mesh's member list, so they must not
// end in a comma. The path r lets the mesh find its image in goodAtlas. There are two bones, so a
// weighted vertex may name only bone 0 or 1.
std::string Mesh(const std::string& fields)
{
    // Vertices as long as the uvs are plain x, y pairs; a longer list is weighted, each vertex
    // giving a bone count and then bone, x, y and weight for each of its bones. The list [2, 0, 0,
    // 0, 0.5, 1, 0, 0] promises 1 + 2 * 4 = 9 numbers and has 8, so it ends inside a vertex.
    return R"({"bones": [{"name": "a"}, {"name": "b", "parent": "a"}],
      "slots": [{"name": "s", "bone": "a"}],
      "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "path": "r",)" +
           fields + "}}}}]}";
}

// Takes the whole object of one animation, x, for a rig with bone a and slot s. A curve needs four
// numbers for each value its timeline sets: translate sets x and y, so it needs 8, and the case
// that gives 4 is refused.
std::string WithAnimation(const std::string& animation)
{
    return R"({"skeleton": {"spine": "4.0.64"}, "bones": [{"name": "a"}],
      "slots": [{"name": "s", "bone": "a"}], "animations": {"x": )" +
           animation + "}}";
}

// Cuts the example rig at half its bytes, which leaves its outer object open, like an export that
// broke off midway.
std::string Truncated()
{
    QFile file(QString(VANTOR_SOURCE_RESOURCES) + "/Examples/ExampleRig.json");
    file.open(QIODevice::ReadOnly);
    const QByteArray all = file.readAll();
    return all.left(all.size() / 2).toStdString();
}

// A 4.2 rig of a root a, its children b and d, and c under b, with slots s (showing
// region r) and t, to which the constraint cases add their members.
std::string Constrained(const std::string& members, const std::string& attachments = "")
{
    // Both arguments are spliced in after existing members, so text given must start with a comma,
    // while an empty string adds nothing. The region r is an empty object: its type and image come
    // from defaults, and its name is the one goodAtlas holds. Since c hangs under b, an IK on b
    // that aims at c would move its own target, which the load refuses.
    return R"({"skeleton": {"spine": "4.2.22"}, "bones": [{"name": "a"},
      {"name": "b", "parent": "a"}, {"name": "c", "parent": "b"}, {"name": "d", "parent": "a"}],
      "slots": [{"name": "s", "bone": "a", "attachment": "r"}, {"name": "t", "bone": "a"}],
      "skins": [{"name": "default", "attachments": {"s": {"r": {})" +
           attachments + "}}}]" + members + "}";
}

// Adds a valid IK constraint i, turning b towards its sibling d, so that timelines have a
// constraint to name. The timelines argument is the whole object of animation x; the attachments
// go on to slot s for the cases that need a mesh or a sequence.
std::string Animated(const std::string& timelines, const std::string& attachments = "")
{
    // The slots are s at 0 and t at 1, and a draw order offset is added to the slot's own place.
    // So t with 1 lands on 2, past the end, while s with 1 and t with 0 both land on 1. Offsets
    // also have to be listed in slot order, which makes t before s an error.
    return Constrained(R"(, "ik": [{"name": "i", "bones": ["b"], "target": "d"}],
      "animations": {"x": )" +
                           timelines + "}",
                       attachments);
}

// One pair of file texts that must fail to load, with the words its message must hold.
struct BrokenCase
{
    // Only labels a failed check; the loader is not given it.
    const char* name;
    std::string json;
    std::string atlas;
    const char* reason; // part of the message
};

// Gives the table that the next test runs through. Rows that test the atlas use the empty skeleton
// {}, the others a readable atlas. The row for the unknown sequence mode brings its own, with r1
// beside r, so that the load gets past the frame's image and reaches the mode.
std::vector<BrokenCase> BrokenCases()
{
    // Three vertices, one for each uv pair, so a triangle index may run from 0 to 2, and 3 is the
    // first one past the end. The text ends in a comma because the triangles follow it.
    const std::string tri = R"("uvs": [0, 0, 1, 0, 1, 1], "vertices": [0, 0, 1, 0, 1, 1],)";
    return {
        {"not JSON", "{", goodAtlas, "Invalid skeleton JSON"},
        {"truncated export", Truncated(), goodAtlas, "Invalid skeleton JSON"},
        {"a list at the top", "[]", goodAtlas, "not one object"},
        {"a number at the top", "5", goodAtlas, "not an object or an array"},
        {"text after the object", "{} x", goodAtlas, "after the end"},
        {"nested too deeply", std::string(300, '[') + std::string(300, ']'), goodAtlas,
         "nested too deeply"},
        {"broken UTF-8 in a name", "{\"bones\": [{\"name\": \"a\xC3\"}]}", goodAtlas, "bad value"},
        {"number too large for a double", R"({"bones": [{"name": "a", "x": 1e400}]})", goodAtlas,
         "bad value"},
        {"key twice in one object", R"({"bones": [], "bones": [{"name": "a"}]})", goodAtlas,
         "a key repeated"},
        {"key twice, once escaped", R"({"bones": [], "\u0062ones": []})", goodAtlas,
         "a key repeated"},
        {"truncated inside nesting", R"({"bones": [{"name": "a", "x": [1, {"y": )", goodAtlas,
         "unexpected end of file"},
        {"bones not a list", R"({"bones": 5})", goodAtlas, "'bones' must be an array"},
        {"bone without a name", R"({"bones": [{"x": 1}]})", goodAtlas, "no name"},
        {"bone not an object", R"({"bones": [7]})", goodAtlas, "'bone' must be an object"},
        {"missing parent", R"({"bones": [{"name": "a", "parent": "z"}]})", goodAtlas,
         "Parent bone not found: z"},
        {"cycle of parents",
         R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b", "parent": "a"}]})", goodAtlas,
         "Parent bone not found: b"},
        {"own parent", R"({"bones": [{"name": "a", "parent": "a"}]})", goodAtlas,
         "Parent bone not found: a"},
        {"number as text", R"({"bones": [{"name": "a", "x": "12"}]})", goodAtlas,
         "'x' must be a number"},
        {"number beyond float", R"({"bones": [{"name": "a", "rotation": 1e300}]})", goodAtlas,
         "'rotation' is out of range"},
        {"slot on a missing bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s",
          "bone": "q"}]})",
         goodAtlas, "Slot bone not found: q"},
        {"skin for a missing slot", R"({"skins": [{"name": "default", "attachments":
          {"nope": {}}}]})",
         goodAtlas, "Skin slot not found: nope"},
        {"skins neither list nor object", R"({"skins": "x"})", goodAtlas, "'skins'"},
        {"triangle index past the vertices", Mesh(tri + R"("triangles": [0, 1, 3])"), goodAtlas,
         "'triangle index' must be a whole number from 0 to 2"},
        {"negative triangle index", Mesh(tri + R"("triangles": [0, 1, -1])"), goodAtlas,
         "'triangle index'"},
        {"fractional triangle index", Mesh(tri + R"("triangles": [0, 1, 1.5])"), goodAtlas,
         "'triangle index'"},
        {"huge triangle index", Mesh(tri + R"("triangles": [0, 1, 1e20])"), goodAtlas,
         "'triangle index'"},
        {"triangles not in threes", Mesh(tri + R"("triangles": [0, 1])"), goodAtlas,
         "not in threes"},
        {"odd uvs", Mesh(R"("uvs": [0, 0, 1], "vertices": [0, 0, 1], "triangles": [])"), goodAtlas,
         "odd number of uvs"},
        {"fewer vertices than uvs", Mesh(R"("uvs": [0, 0, 1, 1], "vertices": [0, 0],
          "triangles": [])"),
         goodAtlas, "fewer vertices than uvs"},
        {"weighted vertex on a missing bone",
         Mesh(R"("uvs": [0, 0], "vertices": [1, 9, 0, 0, 1], "triangles": [])"), goodAtlas,
         "'vertex bone' must be a whole number from 0 to 1"},
        {"huge bone count in a vertex",
         Mesh(R"("uvs": [0, 0], "vertices": [1000000000, 0, 0, 0, 1], "triangles": [])"), goodAtlas,
         "'vertex bone count'"},
        {"weighted vertices cut short",
         Mesh(R"("uvs": [0, 0, 1, 1], "vertices": [2, 0, 0, 0, 0.5, 1, 0, 0], "triangles": [])"),
         goodAtlas, "ends inside a vertex"},
        {"more weighted vertices than uvs",
         Mesh(R"("uvs": [0, 0], "vertices": [1, 0, 0, 0, 1, 1, 0, 0, 0, 1], "triangles": [])"),
         goodAtlas, "more vertices than uvs"},
        {"uvs not a list", Mesh(R"("uvs": 4, "vertices": [], "triangles": [])"), goodAtlas,
         "'uvs' must be an array"},
        {"unknown attachment type",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins":
          [{"name": "default", "attachments": {"s": {"r": {"type": "hologram"}}}}]})",
         goodAtlas, "Unknown attachment type: hologram"},
        {"linked mesh without its parent",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins":
          [{"name": "default", "attachments": {"s": {"l": {"type": "linkedmesh",
          "parent": "gone", "path": "r"}}}}]})",
         goodAtlas, "Parent mesh not found: gone"},
        {"linked meshes in a circle",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins":
          [{"name": "default", "attachments": {"s": {
            "l1": {"type": "linkedmesh", "parent": "l2", "path": "r"},
            "l2": {"type": "linkedmesh", "parent": "l1", "path": "r"}}}}]})",
         goodAtlas, "circle"},
        {"region the atlas lacks",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins":
          [{"name": "default", "attachments": {"s": {"missing": {}}}}]})",
         goodAtlas, "Region not found in atlas: missing"},
        {"colour not hex",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "zz"}]})",
         goodAtlas, "'color' must be a hex colour"},
        {"animation of a missing bone",
         WithAnimation(R"({"bones": {"q": {"rotate": [{"value": 1}]}}})"), goodAtlas,
         "Bone not found: q"},
        {"animation of a missing slot",
         WithAnimation(R"({"slots": {"q": {"attachment": [{"name": null}]}}})"), goodAtlas,
         "Slot not found: q"},
        {"keys out of time order",
         WithAnimation(R"({"bones": {"a": {"rotate": [{"time": 1}, {"time": 0.5}]}}})"), goodAtlas,
         "not in time order"},
        {"curve too short for its values",
         WithAnimation(R"({"bones": {"a": {"translate": [{"curve": [0.1, 0, 0.2, 0]},
          {"time": 1}]}}})"),
         goodAtlas, "four numbers per value"},
        {"key time as text", WithAnimation(R"({"bones": {"a": {"rotate": [{"time": "0"}]}}})"),
         goodAtlas, "'time' must be a number"},
        {"keys not a list", WithAnimation(R"({"bones": {"a": {"rotate": {"time": 0}}}})"),
         goodAtlas, "'rotate' must be an array"},
        {"attachment key name a number",
         WithAnimation(R"({"slots": {"s": {"attachment": [{"name": 4}]}}})"), goodAtlas,
         "'name' must be a string"},
        {"empty atlas", R"({})", "", "atlas has no pages"},
        {"atlas number not a number", R"({})", "p.png\nsize: a, b\n", "bad number 'a'"},
        {"atlas size too large", R"({})", "p.png\nsize: 99999999999, 4\n", "bad number"},
        {"atlas bounds short", R"({})", "p.png\nr\nbounds: 1, 2\n", "needs 4 numbers"},
        {"atlas rotation not a right angle", R"({})", "p.png\nr\nrotate: 45\n",
         "not true, false or a right angle"},
        {"atlas negative region", R"({})", "p.png\nr\nbounds: 0, 0, -4, 4\n", "negative size"},
        {"atlas page above the rig's folder", R"({})", "../../victim.png\n",
         "atlas page '../../victim.png' lies outside the rig's folder"},
        {"atlas page far above it", R"({})", "sub/../../../../../etc/passwd\n",
         "atlas page 'sub/../../../../../etc/passwd' lies outside"},
        {"atlas page naming the folder", R"({})", "sub/..\n", "atlas page 'sub/..' names no file"},
        // Constraints and what they name.
        {"IK bone missing",
         Constrained(R"(, "ik": [{"name": "i", "bones": ["z"], "target": "d"}])"), goodAtlas,
         "IK bone not found: z"},
        {"IK target missing",
         Constrained(R"(, "ik": [{"name": "i", "bones": ["b"], "target": "z"}])"), goodAtlas,
         "IK target bone not found: z"},
        {"IK without bones", Constrained(R"(, "ik": [{"name": "i", "target": "d"}])"), goodAtlas,
         "needs one bone or a parent and child"},
        {"IK of three bones", Constrained(R"(, "ik": [{"name": "i", "bones": ["b", "c", "d"],
          "target": "d"}])"),
         goodAtlas, "needs one bone or a parent and child"},
        {"IK chain not parent and child",
         Constrained(R"(, "ik": [{"name": "i", "bones": ["b", "d"], "target": "a"}])"), goodAtlas,
         "its second bone is not a child of the first"},
        {"IK turning the root",
         Constrained(R"(, "ik": [{"name": "i", "bones": ["a"], "target": "d"}])"), goodAtlas,
         "cannot turn the root bone"},
        {"IK chasing its own target",
         Constrained(R"(, "ik": [{"name": "i", "bones": ["b"], "target": "c"}])"), goodAtlas,
         "IK constraint 'i' moves the bone its target follows: b"},
        {"transform chasing its own target",
         Constrained(R"(, "transform": [{"name": "t", "bones": ["b"], "target": "b"}])"), goodAtlas,
         "Transform constraint 't' moves the bone its target follows: b"},
        {"path moving its own path",
         Constrained(R"(, "path": [{"name": "p", "bones": ["a"], "target": "t"}])"), goodAtlas,
         "Path constraint 'p' moves the bone its target follows: a"},
        {"transform target missing",
         Constrained(R"(, "transform": [{"name": "t", "bones": ["b"], "target": "z"}])"), goodAtlas,
         "Transform constraint target bone not found: z"},
        {"path target slot missing",
         Constrained(R"(, "path": [{"name": "p", "bones": ["b"], "target": "z"}])"), goodAtlas,
         "Path target slot not found: z"},
        {"physics bone missing", Constrained(R"(, "physics": [{"name": "p", "bone": "z"}])"),
         goodAtlas, "Physics bone not found: z"},
        {"constraint without a name", Constrained(R"(, "ik": [{"bones": ["b"], "target": "d"}])"),
         goodAtlas, "a IK constraint has no name"},
        {"mix not a number",
         Constrained(R"(, "ik": [{"name": "i", "bones": ["b"], "target": "d", "mix": "NaN"}])"),
         goodAtlas, "'mix' must be a number"},
        {"mix beyond float",
         Constrained(R"(, "transform": [{"name": "t", "bones": ["b"], "target": "d",
          "mixRotate": 1e39}])"),
         goodAtlas, "'mixRotate' is out of range"},
        {"physics at 0 frames a second",
         Constrained(R"(, "physics": [{"name": "p", "bone": "b", "fps": 0}])"), goodAtlas,
         "'fps' must be from 1 to 1000"},
        {"physics without mass",
         Constrained(R"(, "physics": [{"name": "p", "bone": "b", "mass": 0}])"), goodAtlas,
         "'mass' must be more than 0"},
        {"unknown path mode", Constrained(R"(, "path": [{"name": "p", "bones": ["b"], "target": "s",
          "rotateMode": "spin"}])"),
         goodAtlas, "Unknown rotateMode: spin"},
        {"unknown inherit mode", R"({"bones": [{"name": "a", "inherit": "some"}]})", goodAtlas,
         "Unknown inherit mode: some"},
        {"skin naming a missing bone",
         R"({"bones": [{"name": "a"}], "skins": [{"name": "default", "bones": ["z"]}]})", goodAtlas,
         "Skin bone not found: z"},
        {"skin naming a missing constraint",
         R"({"bones": [{"name": "a"}], "skins": [{"name": "default", "ik": ["z"]}]})", goodAtlas,
         "Skin constraint not found: z"},
        // Attachments the constraints and timelines use.
        {"empty path",
         Constrained("", R"(, "p": {"type": "path", "vertexCount": 0, "vertices": []})"), goodAtlas,
         "path 'p' needs two points with their handles"},
        {"path of one open point",
         Constrained("", R"(, "p": {"type": "path", "vertexCount": 3, "lengths": [1],
          "vertices": [0, 0, 1, 1, 2, 2]})"),
         goodAtlas, "needs two points"},
        {"path lengths short",
         Constrained("", R"(, "p": {"type": "path", "vertexCount": 6, "lengths": [1],
          "vertices": [0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5]})"),
         goodAtlas, "fewer lengths than curves"},
        {"clipping end slot missing",
         Constrained("", R"(, "c": {"type": "clipping", "end": "z", "vertexCount": 3,
          "vertices": [0, 0, 1, 0, 0, 1]})"),
         goodAtlas, "Clipping end slot not found: z"},
        {"sequence of no frames",
         Constrained("", R"(, "q": {"path": "r", "sequence": {"count": 0}})"), goodAtlas,
         "'count' must be a whole number from 1"},
        // Constraint, deform, draw-order and sequence timelines.
        {"timeline of a missing IK constraint", Animated(R"({"ik": {"z": [{"mix": 0}]}})"),
         goodAtlas, "IK constraint not found: z"},
        {"timeline of a missing transform constraint",
         Animated(R"({"transform": {"z": [{"mixRotate": 0}]}})"), goodAtlas,
         "Transform constraint not found: z"},
        {"timeline of a missing path constraint", Animated(R"({"path": {"z": {"mix": [{}]}}})"),
         goodAtlas, "Path constraint not found: z"},
        {"timeline of a missing physics constraint",
         Animated(R"({"physics": {"z": {"mix": [{}]}}})"), goodAtlas,
         "Physics constraint not found: z"},
        {"IK key mix not a number", Animated(R"({"ik": {"i": [{"mix": "NaN"}]}})"), goodAtlas,
         "'mix' must be a number"},
        {"deform of a missing attachment",
         Animated(R"({"attachments": {"default": {"s": {"z": {"deform": [{}]}}}}})"), goodAtlas,
         "Deform attachment not found: z"},
        {"deform of a region",
         Animated(R"({"attachments": {"default": {"s": {"r": {"deform": [{}]}}}}})"), goodAtlas,
         "Deform attachment 'r' has no vertices"},
        {"deform key past the mesh",
         Animated(R"({"attachments": {"default": {"s": {"m": {"deform": [{"offset": 4,
          "vertices": [1, 2, 3]}]}}}}})",
                  R"(, "m": {"type": "mesh", "path": "r", "uvs": [0, 0, 1, 0, 0, 1],
          "triangles": [0, 1, 2], "vertices": [0, 0, 1, 0, 0, 1]})"),
         goodAtlas, "deform key of 'm' has more vertices than the attachment"},
        {"deform key offset negative",
         Animated(R"({"attachments": {"default": {"s": {"m": {"deform": [{"offset": -2,
          "vertices": [1]}]}}}}})",
                  R"(, "m": {"type": "mesh", "path": "r", "uvs": [0, 0, 1, 0, 0, 1],
          "triangles": [0, 1, 2], "vertices": [0, 0, 1, 0, 0, 1]})"),
         goodAtlas, "'offset' must be a whole number from 0 to 6"},
        {"deform skin missing", Animated(R"({"deform": {"z": {"s": {"r": []}}}})"), goodAtlas,
         "Skin not found: z"},
        {"sequence keys without a sequence",
         Animated(R"({"attachments": {"default": {"s": {"r": {"sequence": [{}]}}}}})"), goodAtlas,
         "Sequence keys for 'r', which has none"},
        {"unknown sequence mode",
         Animated(
             R"({"attachments": {"default": {"s": {"q": {"sequence": [{"mode": "wobble"}]}}}}})",
             R"(, "q": {"path": "r", "sequence": {"count": 1}})"),
         "p.png\nsize: 64, 64\nr\nbounds: 0, 0, 8, 8\nr1\nbounds: 0, 0, 8, 8\n",
         "Unknown sequence mode: wobble"},
        {"draw order of a missing slot",
         Animated(R"({"drawOrder": [{"offsets": [{"slot": "z", "offset": 1}]}]})"), goodAtlas,
         "Slot not found: z"},
        {"draw order past the end",
         Animated(R"({"drawOrder": [{"offsets": [{"slot": "t", "offset": 1}]}]})"), goodAtlas,
         "draw order offset of slot 't' out of place"},
        {"draw order slots out of order",
         Animated(R"({"drawOrder": [{"offsets": [{"slot": "t", "offset": -1},
          {"slot": "s", "offset": 1}]}]})"),
         goodAtlas, "draw order offsets are not in slot order"},
        {"draw order two slots to one place",
         Animated(R"({"drawOrder": [{"offsets": [{"slot": "s", "offset": 1},
          {"slot": "t", "offset": 0}]}]})"),
         goodAtlas, "draw order offset of slot 't' out of place"},
        {"unknown inherit key", Animated(R"({"bones": {"b": {"inherit": [{"inherit": "x"}]}}})"),
         goodAtlas, "Unknown inherit mode: x"},
    };
}

} // namespace

// Runs each row through the same load and checks that a failure leaves nothing behind: no texture
// asked for, no names, no atlas, nothing to draw. The checks are EXPECT and not ASSERT, so one run
// reports all the rows that misbehave.
TEST(SpineLoadTest, BrokenFilesFailWithAReasonAndKeepNothing)
{
    RigFolder folder;
    // Each row is written under the name rig, in place of the row before, and loaded by a new
    // SpineData, so no state carries over from one row to the next.
    for (const BrokenCase& c : BrokenCases())
    {
        int textures = 0;
        SpineHost host;
        // Counts the textures asked for. In the rows with a broken skeleton the atlas itself is
        // readable and names a page, so a count of 0 shows that textures wait until the skeleton
        // has been accepted too.
        host.createTexture = [&](SpineAtlasPage&, const std::string&) { ++textures; };
        std::ostringstream out;
        const SpineData spine(folder.WriteRig("rig", c.json, c.atlas), host, out);
        EXPECT_FALSE(spine.IsLoaded()) << c.name;
        // A failure alone is not enough: the message has to hold the row's reason, or a row could
        // pass because some other check refused it first.
        EXPECT_NE(spine.Error().find(c.reason), std::string::npos)
            << c.name << ": " << spine.Error();
        // The error also has to appear, word for word, in the stream given to the constructor.
        EXPECT_NE(out.str().find(spine.Error()), std::string::npos) << c.name;
        EXPECT_EQ(textures, 0) << c.name;
        EXPECT_TRUE(spine.GetAnimationNames().empty()) << c.name;
        EXPECT_TRUE(spine.GetSkinNames().empty()) << c.name;
        // The atlas goes too, even in rows where its text was read without error.
        EXPECT_EQ(spine.Atlas(), nullptr) << c.name;
        // An inert skeleton takes every call and does nothing.
        SpineData& inert = const_cast<SpineData&>(spine);
        // These calls reach a rig that did not load, with names it does not have. They must find
        // nothing to act on, and the list passed in must stay empty.
        inert.Update(16.0f);
        inert.SetAnimation("x");
        inert.SetSkin("default");
        SpineDrawList list;
        inert.CollectDrawList(list);
        EXPECT_TRUE(list.items.empty()) << c.name;
    }
}

// A page name is taken relative to the atlas's folder, even one that starts with a slash:
// /etc/page.png lands in /art/rig/etc. Dots are resolved, so ./pages/../page.png is page.png, and
// a doubled slash becomes one. Names that climb out of the folder are refused, as rows of
// BrokenCases check.
TEST(SpineLoadTest, PageNamesResolveInsideTheRigsFolder)
{
    const struct
    {
        // The atlas's folder. An empty one gives a relative path, and / must not lead to a doubled
        // slash.
        const char* dir;
        const char* name;
        const char* path;
    } cases[] = {{"/art/rig", "page.png", "/art/rig/page.png"},
                 {"/art/rig", "pages/v2/page.png", "/art/rig/pages/v2/page.png"},
                 {"/art/rig", "./pages/../page.png", "/art/rig/page.png"},
                 {"/art/rig", "/etc/page.png", "/art/rig/etc/page.png"},
                 {"/art/rig", "pages//page.png", "/art/rig/pages/page.png"},
                 {"/", "page.png", "/page.png"},
                 {"", "pages/page.png", "pages/page.png"}};
    for (const auto& c : cases)
    {
        std::string error;
        // A line with just the page's name is a whole atlas here: no size and no regions are
        // needed to get a page and its path.
        const auto atlas = SpineAtlas::FromText(std::string(c.name) + "\n", c.dir, {}, error);
        // A null atlas is the failure result, with the reason in error. The lines below read the
        // page through the pointer, so the test has to stop here.
        ASSERT_NE(atlas, nullptr) << c.name << ": " << error;
        EXPECT_EQ(atlas->Pages()[0].path, c.path) << c.name;
        // The name keeps the file's own spelling; only the path is resolved.
        EXPECT_EQ(atlas->Pages()[0].name, c.name);
    }
}

TEST(SpineLoadTest, MissingFilesAreNamed)
{
    RigFolder folder;
    std::ostringstream out;
    // Neither file exists, and the message is about the atlas: it is read first, at the skeleton's
    // path with the extension changed to atlas.
    const SpineData noAtlas(folder.Path("absent.json"), {}, out);
    EXPECT_EQ(noAtlas.Error(),
              "Error reading atlas file: " + folder.Path("absent.atlas") + ": File not found");
    // With the atlas in place the load gets as far as the skeleton, so the next error names
    // lonely.json.
    folder.Write("lonely.atlas", goodAtlas);
    const SpineData noJson(folder.Path("lonely.json"), {}, out);
    EXPECT_EQ(noJson.Error(),
              "Unable to read skeleton file: " + folder.Path("lonely.json") + ": File not found");
    EXPECT_FALSE(noJson.IsLoaded());
}

// A FIFO would block the load for ever and a device would be read until memory runs out:
// neither is read at all.
TEST(SpineLoadTest, SkeletonOrAtlasThatIsNoRegularFileIsRefusedAtOnce)
{
    RigFolder folder;
    std::ostringstream out;
    folder.Write("rig.json", goodJson);
    folder.Write("rig.atlas", goodAtlas);
    // One special file put in place of a regular one, with the exact error it must give.
    struct Case
    {
        const char* file;
        bool fifo; // else a link to /dev/zero
        std::string error;
    };
    // The four rows cross the two files with the two kinds, and the messages are compared whole,
    // path included.
    const Case cases[] = {
        {"rig.atlas", true,
         "Error reading atlas file: " + folder.Path("rig.atlas") +
             ": is a FIFO (named pipe), not a regular file"},
        {"rig.atlas", false,
         "Error reading atlas file: " + folder.Path("rig.atlas") +
             ": is a device, not a regular file"},
        {"rig.json", true,
         "Unable to read skeleton file: " + folder.Path("rig.json") +
             ": is a FIFO (named pipe), not a regular file"},
        {"rig.json", false,
         "Unable to read skeleton file: " + folder.Path("rig.json") +
             ": is a device, not a regular file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + (c.fifo ? " as a FIFO" : " linked to /dev/zero"));
        // Both files are put back for each case, so that just one of them is wrong. This relies on
        // the unlink at the end of the loop: writing to a FIFO left behind would wait for a
        // reader, and writing through a link left behind would go to the device.
        folder.Write("rig.json", goodJson);
        folder.Write("rig.atlas", goodAtlas);
        const std::string path = folder.Path(c.file);
        // Stops if the special file could not be made, since the checks below would then be
        // judging an ordinary file.
        ASSERT_TRUE(c.fifo ? MakeFifo(path) : LinkTo("/dev/zero", path));
        // Started once the special file exists and before the load, which would hang if it opened
        // a FIFO with no writer. It must not have fired afterwards, because the load has to refuse
        // the file by itself.
        const FifoWatchdog watchdog(path);
        const SpineData rig(folder.Path("rig.json"), {}, out);
        EXPECT_FALSE(rig.IsLoaded());
        EXPECT_EQ(rig.Error(), c.error);
        EXPECT_FALSE(watchdog.Fired());
        ::unlink(path.c_str());
    }
}

// Every kind a 4.2 file holds is read; events only count towards the duration.
TEST(SpineLoadTest, ConstraintsEventsAndEveryAttachmentKindAreRead)
{
    // The four attachment kinds here carry no image, so no atlas region has to match. The closed
    // path is accepted with one point, that is three vertices and one length, where an open path
    // needs two points. An empty list of path constraints is accepted as well.
    const char* json = R"({
     "skeleton": {"spine": "4.2.22", "hash": "h"},
     "bones": [{"name": "a", "inherit": "noScale"}, {"name": "b", "parent": "a"},
               {"name": "c", "parent": "a"}],
     "slots": [{"name": "s", "bone": "a", "attachment": "box", "dark": "ffffff",
                "blend": "additive"}],
     "ik": [{"name": "ik", "bones": ["b"], "target": "c"}],
     "transform": [{"name": "t", "bones": ["b"], "target": "c"}],
     "path": [], "physics": [{"name": "p", "bone": "b"}],
     "events": {"step": {"int": 1}},
     "skins": [{"name": "default", "attachments": {"s": {
       "box": {"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 1, 0, 0, 1]},
       "clip": {"type": "clipping", "end": "s", "vertexCount": 3, "vertices": [0, 0, 1, 0, 0, 1]},
       "way": {"type": "path", "closed": true, "lengths": [1], "vertexCount": 3,
               "vertices": [0, 0, 1, 0, 0, 1]},
       "dot": {"type": "point", "x": 1, "y": 2, "rotation": 3}}}}],
     "animations": {"x": {
       "bones": {"a": {"rotate": [{"value": 5}], "inherit": [{"inherit": "normal"}]}},
       "ik": {"ik": [{"mix": 0.5}]},
       "attachments": {"default": {"s": {"box": {"deform": [{"time": 3, "vertices": [1]}]}}}},
       "events": [{"time": 2.5, "name": "step"}],
       "drawOrder": [{"time": 0.5, "offsets": [{"slot": "s", "offset": 0}]}]}}
    })";
    // The deform key gives one number for a box that has six: fewer than the attachment holds is
    // allowed, while more is an error in BrokenCases.
    const TestRig rig = ReadRig(json);
    ASSERT_TRUE(rig.data) << rig.error;
    EXPECT_EQ(rig.data->version, "4.2.22");
    // The setup value stays noScale: the key that sets normal belongs to the animation, and
    // reading it must not change the bone's own data.
    EXPECT_EQ(rig.data->bones[0].inherit, SpineInherit::NoScale);
    ASSERT_EQ(rig.data->animations.size(), 1u);
    // The latest key of any kind sets the duration: the draw order key is at 0.5, the event at 2.5
    // and the deform at 3. The rotate, inherit and IK keys give no time and count as 0.
    EXPECT_FLOAT_EQ(rig.data->animations[0].duration, 3.0f); // the deform key's time
    EXPECT_EQ(rig.data->skins[0]->attachments.size(), 4u);
    EXPECT_EQ(rig.data->ikConstraints.size(), 1u);
    EXPECT_EQ(rig.data->transformConstraints.size(), 1u);
    EXPECT_EQ(rig.data->physicsConstraints.size(), 1u);
}
