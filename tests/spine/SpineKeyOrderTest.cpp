// Names a rig lists in an object (animations, skins before 3.8, skin slots, timelines)
// keep the file's order, which Qt's parsed objects lose.
#include "SpineTestRig.h"

#include "SpineAnimationState.h"
#include "SpineJsonKeyOrder.h"
#include "SpineSkeleton.h"

#include <gtest/gtest.h>

namespace
{

// Names in list order, so that one vector comparison checks order, count and spelling together.
std::vector<std::string> AnimationNames(const SpineSkeletonData& data)
{
    std::vector<std::string> names;
    for (const SpineAnimation& a : data.animations)
        names.push_back(a.name);
    return names;
}

std::vector<std::string> SkinNames(const SpineSkeletonData& data)
{
    std::vector<std::string> names;
    for (const auto& skin : data.skins)
        names.push_back(skin->name);
    return names;
}

// Members without the enclosing braces; the closing comma lets a case's own members follow
// directly.
const char* bonesAndSlot = R"("bones": [{"name": "root"}],
    "slots": [{"name": "s", "bone": "root"}],)";

} // namespace

TEST(SpineKeyOrderTest, AnimationsAndSkinsAreListedAsTheFileWritesThem)
{
    // Every animation and skin holds nested objects: the old scan lost the order after
    // the first of them.
    const std::string anim = R"({"bones": {"root": {"rotate": [{"time": 1, "angle": 5}]}}})";
    // The attachment is a region named r, so the atlas passed to ReadRig below has to hold an r.
    const std::string skin = R"({"s": {"r": {"width": 1, "height": 1}}})";
    const struct
    {
        const char* name;
        std::string json;
        std::vector<std::string> animations, skins;
    } cases[] = {
        {"3.x object skins",
         std::string(R"({"skeleton": {"spine": "3.7.94"},)") + bonesAndSlot +
             R"("skins": {"default": )" + skin + R"(, "zz": )" + skin + R"(, "aa": )" + skin +
             R"(}, "animations": {"zeta": )" + anim + R"(, "mid": )" + anim + R"(, "alpha": )" +
             anim + "}}",
         {"zeta", "mid", "alpha"},
         {"default", "zz", "aa"}},
        {"4.x skin list",
         std::string(R"({"skeleton": {"spine": "4.2.11"},)") + bonesAndSlot +
             R"("skins": [{"name": "zz", "attachments": )" + skin +
             R"(}, {"name": "default"}, {"name": "aa"}], "animations": {"b": )" + anim +
             R"(, "c": {}, "a": )" + anim + "}}",
         {"b", "c", "a"},
         {"zz", "default", "aa"}},
        // Escapes, a brace inside a name and names a JSON pointer escapes.
        {"escaped names",
         std::string(R"({"skeleton": {"spine": "3.8.99"},)") + bonesAndSlot +
             R"("animations": {"z\/y": )" + anim + R"(, "{\"}": )" + anim +
             R"(, "~1": {}, "\u00e9t\u00e9": )" + anim + "}}",
         {"z/y", "{\"}", "~1", "\xC3\xA9t\xC3\xA9"},
         {}},
    };
    // Sorted, as a Qt object gives them, zeta, mid, alpha would come back as alpha, mid, zeta. In
    // the 4.x skin list default stays second, where the file has it, and is not moved to the
    // front.
    for (const auto& c : cases)
    {
        const TestRig rig = ReadRig(c.json, "page.png\nr\nbounds: 0, 0, 1, 1\n");
        ASSERT_TRUE(rig.data) << c.name << ": " << rig.error;
        EXPECT_EQ(AnimationNames(*rig.data), c.animations) << c.name;
        EXPECT_EQ(SkinNames(*rig.data), c.skins) << c.name;
    }
}

TEST(SpineKeyOrderTest, PathsNameNestedObjectsAndSkipArrayElements)
{
    const std::string json = R"({"b": {"y": 1, "x": {"q": [{"k2": 0, "k1": 1}], "p": 2}},
                                 "a": [{"n": 0}, {"m": {"v": 0, "u": 1}}]})";
    // Takes the file's text and not a parsed document, whose objects have already lost the order.
    const SpineJsonKeyOrder order = SpineJsonKeyOrder::Of(json);
    using K = SpineJsonKeyOrder;
    const struct
    {
        std::string path;
        std::vector<std::string> keys;
    } cases[] = {{"", {"b", "a"}},     {"/b", {"y", "x"}},
                 {"/b/x", {"q", "p"}}, {"/b/x/q/0", {}}, // a key, not a list of names
                 {"/a/0", {}},         {K::Child(K::Child("/a", 1), "m"), {"v", "u"}}};
    // An object that is itself an array element gives an empty list, but a named object inside one
    // has its keys: element 1 of /a and then m gives v, u.
    for (const auto& c : cases)
        EXPECT_EQ(order.FileKeys(c.path), c.keys) << c.path;
    // The tilde has to be escaped before the slash; the other way round, the new ~1 would turn
    // into ~01.
    EXPECT_EQ(K::Child("/x", "a/b~c"), "/x/a~1b~0c");
}

// Two timelines set the same value: the one the file lists last wins, as in the file's
// own order of application.
TEST(SpineKeyOrderTest, TimelinesApplyInFileOrder)
{
    auto rig = [](const char* first, const char* second)
    {
        return std::string(R"({"skeleton": {"spine": "4.1.24"}, "bones": [{"name": "root"}],
            "animations": {"a": {"bones": {"root": {)") +
               first + ", " + second + "}}}}}";
    };
    const char* scale = R"("scale": [{"x": 2, "y": 2}])";
    const char* scaleX = R"("scalex": [{"value": 3}])";
    // Sorted by name, scale comes before scalex and x would end at 3 both times, so the second
    // case is the one that tells file order from sorted order.
    const struct
    {
        std::string json;
        float scaleX;
    } cases[] = {{rig(scale, scaleX), 3.0f}, {rig(scaleX, scale), 2.0f}};
    for (const auto& c : cases)
    {
        const TestRig r = ReadRig(c.json);
        ASSERT_TRUE(r.data) << r.error;
        SpineSkeleton skeleton(*r.data);
        SpineAnimationState state(*r.data);
        state.SetAnimation(0, &r.data->animations.front(), true);
        // No time passes before this, so the keys, which give no time and so sit at 0, decide the
        // pose. Both expected values differ from an unscaled 1, so a timeline that was not applied
        // shows up.
        state.Apply(skeleton);
        EXPECT_FLOAT_EQ(skeleton.Bones()[0].scaleX, c.scaleX) << c.json;
    }
}
