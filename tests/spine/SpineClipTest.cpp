// Clipping: an L-shaped (concave) mask cuts the slots from its own to its end slot, in
// either winding; what is left covers exactly the inside, textured as the attachment was.
#include "SpineTestRig.h"

#include "SpineDrawList.h"
#include "SpineSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// "square" covers 0..100 both ways; "outside" lies in the corner the L leaves out,
// "inside" in its foot; "after" lies where "outside" does but past the end slot.
std::string Rig(const char* mask)
{
    return std::string(R"({"skeleton": {"spine": "4.2.22"}, "bones": [{"name": "root"}],
      "slots": [{"name": "clip", "bone": "root", "attachment": "mask"},
                {"name": "square", "bone": "root", "attachment": "r"},
                {"name": "outside", "bone": "root", "attachment": "small"},
                {"name": "inside", "bone": "root", "attachment": "low"},
                {"name": "after", "bone": "root", "attachment": "small"}],
      "skins": [{"name": "default", "attachments": {
        "clip": {"mask": {"type": "clipping", "end": "inside", "vertexCount": 6,
                          "vertices": [)") +
           mask + R"(]}},
        "square": {"r": {"x": 50, "y": 50, "width": 100, "height": 100}},
        "outside": {"small": {"path": "r", "x": 75, "y": 75, "width": 10, "height": 10}},
        "inside": {"low": {"path": "r", "x": 25, "y": 25, "width": 10, "height": 10}},
        "after": {"small": {"path": "r", "x": 75, "y": 75, "width": 10, "height": 10}}}}]})";
}

double Area(const SpineDrawItem& item)
{
    double area = 0;
    for (int i = 0; i + 2 < item.triangleIndexCount; i += 3)
    {
        const float* a = item.positions + 2 * item.triangles[i];
        const float* b = item.positions + 2 * item.triangles[i + 1];
        const float* c = item.positions + 2 * item.triangles[i + 2];
        area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
    }
    return area;
}
} // namespace

TEST(SpineClipTest, AConcaveMaskCutsTheSlotsUpToItsEnd)
{
    const struct
    {
        const char* winding;
        const char* mask;
    } masks[] = {{"anticlockwise", "0, 0, 100, 0, 100, 50, 50, 50, 50, 100, 0, 100"},
                 {"clockwise", "0, 100, 50, 100, 50, 50, 100, 50, 100, 0, 0, 0"}};
    for (const auto& m : masks)
    {
        const TestRig rig =
            ReadRig(Rig(m.mask), "page.png\nsize: 64, 64\nr\nbounds: 0, 0, 64, 64\n");
        ASSERT_TRUE(rig.data) << rig.error;
        SpineSkeleton skeleton(*rig.data);
        SpineDrawList list;
        list.Collect(skeleton);
        ASSERT_EQ(list.items.size(), 3u) << m.winding;
        const SpineDrawItem &square = list.items[0], &inside = list.items[1],
                            &after = list.items[2];
        EXPECT_EQ(square.slot, 1);
        EXPECT_TRUE(square.clipped) << m.winding;
        EXPECT_NEAR(Area(square), 7500, 0.05) << m.winding;
        // Cut points keep the texture where they are: the page runs 0..1 across the
        // square, v downwards.
        for (int v = 0; v < square.vertexCount; ++v)
        {
            const float x = square.positions[2 * v], y = square.positions[2 * v + 1];
            EXPECT_NEAR(square.uvs[2 * v], x / 100, 1e-4f) << m.winding;
            EXPECT_NEAR(square.uvs[2 * v + 1], 1 - y / 100, 1e-4f) << m.winding;
        }
        ASSERT_EQ(list.omitted.size(), 1u) << m.winding;
        EXPECT_EQ(list.omitted[0].slot, 2);
        EXPECT_EQ(list.omitted[0].reason, SpineOmittedItem::ClippedAway);
        EXPECT_EQ(inside.slot, 3);
        EXPECT_FALSE(inside.clipped) << "wholly inside, drawn as it is";
        EXPECT_NEAR(Area(inside), 100, 1e-3);
        EXPECT_EQ(after.slot, 4);
        EXPECT_FALSE(after.clipped) << "past the end slot";
    }
}
