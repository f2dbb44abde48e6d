// SpineData: loading beside its atlas, playback speed and direction, skins, draw order,
// and the older and newer file forms giving the same skeleton.
#include "SpineTestRig.h"

#include "SpineAnimationState.h"
#include "SpineData.h"
#include "SpineSkeleton.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

// Records the texture hook's calls.
struct TextureLog
{
    std::vector<std::string> created;
    // The hook keeps a pointer to this log, so the log must outlive whatever may still call the
    // hook. The tests declare it before the SpineData for that reason.
    SpineHost Host()
    {
        SpineHost host;
        host.createTexture = [this](SpineAtlasPage&, const std::string& path)
        { created.push_back(path); };
        return host;
    }
};

std::string ExampleRig()
{
    return std::string(VANTOR_SOURCE_RESOURCES) + "/Examples/ExampleRig.json";
}

// Reads the first bone's own rotation. In the chain rig the tests expect 30 at rest plus 60 for
// each second played, over a loop of one second.
float UpperRotation(const SpineData& spine)
{
    return spine.Skeleton()->Bones()[0].rotation;
}

class SpineChainTest : public ::testing::Test
{
protected:
    SpineChainTest() : path(folder.WriteRig("chain", TwoBoneChain(), "chain.png\n")) {}
    // Must stay declared before path: members are initialised in declaration order, and path is
    // the result of writing the rig into this folder.
    RigFolder folder;
    std::string path;
    std::ostringstream out;
};

} // namespace

TEST(SpineDataTest, ExampleRigLoadsWithItsPageAndPlaysItsFirstAnimation)
{
    TextureLog textures;
    std::ostringstream out;
    const SpineData spine(ExampleRig(), textures.Host(), out);
    ASSERT_TRUE(spine.IsLoaded()) << spine.Error();
    // The order of the names matters too, since the first animation is the one found playing on
    // track 0 below.
    EXPECT_EQ(spine.GetAnimationNames(), (std::vector<std::string>{"wag", "idle"}));
    EXPECT_EQ(spine.GetSkinNames(), (std::vector<std::string>{"default", "tinted"}));
    ASSERT_EQ(textures.created.size(), 1u);
    // The page is named in the atlas, and its path is expected to resolve to the folder that holds
    // the rig.
    EXPECT_EQ(textures.created[0],
              std::string(VANTOR_SOURCE_RESOURCES) + "/Examples/ExampleRig.png");
    EXPECT_EQ(spine.AnimationState()->Current(0)->name, "wag");
    // Updates are given in milliseconds while animations are timed in seconds, so 250 advances the
    // track by 0.25.
    EXPECT_FLOAT_EQ(spine.TimeScale(), 0.001f);
    EXPECT_NE(out.str().find("Loaded a spine thing with 4 bones!"), std::string::npos);
    EXPECT_NE(out.str().find("Atlas name is " + SpineData::AtlasPathFor(ExampleRig())),
              std::string::npos);
}

TEST(SpineDataTest, DrawListRunsFromTheLastSlotToTheFirst)
{
    // An empty host supplies no texture hook; loading and collecting must work without one.
    SpineData spine(ExampleRig(), {}, std::cout);
    ASSERT_TRUE(spine.IsLoaded()) << spine.Error();
    SpineDrawList list;
    spine.CollectDrawList(list);
    ASSERT_EQ(list.items.size(), 2u);
    // "body" is the last slot: a region, drawn first.
    EXPECT_TRUE(list.items[0].quad);
    // A region is four corners and two triangles, hence six indices. The second item is a mesh,
    // with ten vertices and eight triangles.
    EXPECT_EQ(list.items[0].vertexCount, 4);
    EXPECT_EQ(list.items[0].triangleIndexCount, 6);
    EXPECT_FALSE(list.items[1].quad);
    EXPECT_EQ(list.items[1].vertexCount, 10);
    EXPECT_EQ(list.items[1].triangleIndexCount, 24);
    // Indices count from the item's own first vertex, not from the start of the whole list.
    for (const SpineDrawItem& item : list.items)
        for (int i = 0; i < item.triangleIndexCount; ++i)
            EXPECT_LT(item.triangles[i], static_cast<uint32_t>(item.vertexCount));
    // The body is 900 units wide at 1000 units to the world unit, centred at x = -0.35.
    EXPECT_NEAR(list.items[0].positions[0], -0.35f - 0.45f, 1e-5f);
    // Positions are x, y pairs, so element 4 is the third corner's x, on the opposite side from
    // the first: -0.35 + 0.45 = 0.1.
    EXPECT_NEAR(list.items[0].positions[4], -0.35f + 0.45f, 1e-5f);
}

TEST(SpineDataTest, ChoosingASkinSwitchesToIt)
{
    SpineData spine(ExampleRig(), {}, std::cout);
    ASSERT_TRUE(spine.IsLoaded()) << spine.Error();
    SpineDrawList list;
    spine.CollectDrawList(list);
    // Full red here shows that the default skin is in use, so the later drop to 0xb8 / 255, about
    // 0.72, must come from the switch.
    EXPECT_FLOAT_EQ(list.items[0].colour[0], 1.0f);
    spine.SetSkin("tinted");
    spine.CollectDrawList(list);
    EXPECT_NEAR(list.items[0].colour[0], 0xb8 / 255.0f, 1e-6f);
    // The same list is filled a second time, so a count of two also shows that collecting replaces
    // the old items instead of adding to them.
    EXPECT_EQ(list.items.size(), 2u); // the tail still comes from the default skin
    // An unknown name must keep the current skin, not fall back to the default one.
    spine.SetSkin("no such skin");
    spine.CollectDrawList(list);
    EXPECT_NEAR(list.items[0].colour[0], 0xb8 / 255.0f, 1e-6f);
}

TEST_F(SpineChainTest, PlaysAtRealTimeForwardsAndBackwards)
{
    SpineData spine(path, {}, out);
    ASSERT_TRUE(spine.IsLoaded()) << spine.Error();
    spine.Update(250.0f);
    EXPECT_NEAR(UpperRotation(spine), 30.0f + 15.0f, 1e-3f);
    spine.SetPlayingBackwards(true);
    spine.Update(500.0f); // 0.25 back past the start: 0.75 into the loop
    EXPECT_NEAR(UpperRotation(spine), 30.0f + 45.0f, 1e-3f);
    // The skeleton's own clock, which physics follows, runs on in real time.
    EXPECT_NEAR(spine.Skeleton()->time, 0.75f, 1e-5f);
}

TEST_F(SpineChainTest, SpeedZeroFreezesThePoseWhileTheSkeletonClockRuns)
{
    SpineData spine(path, {}, out);
    ASSERT_TRUE(spine.IsLoaded()) << spine.Error();
    spine.Update(100.0f);
    spine.SetPlaybackSpeed(0.0f);
    spine.Update(400.0f);
    EXPECT_NEAR(UpperRotation(spine), 30.0f + 6.0f, 1e-3f);
    EXPECT_NEAR(spine.Skeleton()->time, 0.5f, 1e-5f);
    spine.SetPlaybackSpeed(10.0f); // the slider's top: ten times real time
    spine.Update(50.0f);           // three frames, half a second of animation
    EXPECT_NEAR(UpperRotation(spine), 30.0f + 36.0f, 1e-3f);
}

// The window stops drawing while Moving is false: a rig must say so whenever frames
// could change its pose, and a stopped one must show a new animation without them.
TEST_F(SpineChainTest, MovesWhilePlayingAndStoppedShowsANewAnimationAtOnce)
{
    SpineData spine(path, {}, out);
    ASSERT_TRUE(spine.IsLoaded()) << spine.Error();
    spine.Update(100.0f);
    EXPECT_TRUE(spine.Moving());
    spine.SetPlaybackSpeed(0.0f);
    EXPECT_FALSE(spine.Moving());
    EXPECT_NEAR(UpperRotation(spine), 30.0f + 6.0f, 1e-3f);
    // With the default crossover, which a stopped clock would hold at its start forever.
    spine.SetAnimation("still");
    EXPECT_NEAR(UpperRotation(spine), 30.0f, 1e-4f);
    EXPECT_FALSE(spine.Moving());
    spine.SetPlaybackSpeed(1.0f);
    EXPECT_TRUE(spine.Moving());
    // Playing, the next switch crosses over again: halfway, between the two poses.
    spine.SetAnimation("bend");
    spine.Update(100.0f);
    EXPECT_GT(UpperRotation(spine), 30.0f + 1.0f);
    EXPECT_LT(UpperRotation(spine), 30.0f + 5.0f);
}

TEST(SpineDataTest, ARigWithPhysicsMovesEvenWhenStopped)
{
    RigFolder folder;
    const std::string path = folder.WriteRig("swing", R"({
 "skeleton": {"spine": "4.2.0"},
 "bones": [{"name": "root"}, {"name": "tail", "parent": "root", "length": 50}],
 "physics": [{"name": "p", "bone": "tail", "rotate": 1}],
 "animations": {"idle": {}}
})",
                                             "swing.png\n");
    std::ostringstream out;
    SpineData spine(path, {}, out);
    ASSERT_TRUE(spine.IsLoaded()) << spine.Error();
    spine.SetPlaybackSpeed(0.0f);
    spine.Update(20.0f);
    EXPECT_TRUE(spine.Moving()); // the simulation follows real time and may still swing
}

TEST_F(SpineChainTest, SetAnimationReplacesTheTrackAndIgnoresUnknownNames)
{
    SpineData spine(path, {}, out);
    ASSERT_TRUE(spine.IsLoaded()) << spine.Error();
    spine.SetAnimation("still");
    // Had the first animation stayed on the track, half a second would have added 30 to the
    // rotation.
    spine.Update(500.0f);
    EXPECT_NEAR(UpperRotation(spine), 30.0f, 1e-4f);
    spine.SetAnimation("missing");
    EXPECT_EQ(spine.AnimationState()->Current(0)->name, "still");
}

// The same rig written as 3.x (object skins, xy/size/orig/offset atlas) and as 4.x (skin
// list, bounds/offsets atlas): the same triangles, texture coordinates and colours.
TEST(SpineFormsTest, OlderAndNewerSkinsAndAtlasesReadAlike)
{
    // The older form spreads a region over several keys: xy and size give the packed rectangle,
    // orig and offset the untrimmed image. Here the body is a 30 x 40 piece of a 34 x 44 image.
    const char* atlas3 = "\npage.png\nsize: 100,100\nformat: RGBA8888\nfilter: Linear,Linear\n"
                         "repeat: none\nbody\n  rotate: true\n  xy: 10, 20\n  size: 30, 40\n"
                         "  orig: 34, 44\n  offset: 1, 3\n  index: -1\ntail\n  rotate: false\n"
                         "  xy: 50, 0\n  size: 40, 20\n  orig: 40, 20\n  offset: 0, 0\n"
                         "  index: -1\n";
    // Bounds joins xy and size, offsets joins offset and orig, and a rotation of 90 stands for the
    // older true. The tail has no offsets line, which has to read the same as an untrimmed region.
    const char* atlas4 = "page.png\n\tsize: 100, 100\n\tfilter: Linear, Linear\n\tpma: false\n"
                         "body\n\tbounds: 10, 20, 30, 40\n\toffsets: 1, 3, 34, 44\n"
                         "\trotate: 90\ntail\n\tbounds: 50, 0, 40, 20\n";
    // The attachment is twice the 34 x 44 image in each direction, so the trimmed offsets have to
    // be scaled along with it.
    const std::string body = R"("body": {"body": {"x": 3, "rotation": 10, "width": 68,
                                 "height": 88, "color": "ff8040c0"}})";
    // The vertices are weighted: each gives a bone count, then bone index, x, y and weight. "1, 0,
    // 0, 10, 1" is one bone, number 0, at (0, 10) with full weight. The middle two vertices follow
    // bone 1, so the mesh bends when the tip turns.
    const std::string tail = R"("tail": {"tail": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1, 0, 1],
        "triangles": [0, 1, 2, 2, 3, 0],
        "vertices": [1, 0, 0, 10, 1, 1, 1, 40, 10, 1, 1, 1, 40, -10, 1, 1, 0, 0, -10, 1]}})";
    // The blue skin has no tail, so that attachment must still come from the default skin.
    const std::string blue =
        R"("body": {"body": {"width": 68, "height": 88, "color": "0000ffff"}})";
    // The body is the last slot and is therefore the first item in both draw lists.
    const std::string common = R"("bones": [{"name": "root"}, {"name": "tip", "parent": "root",
        "x": 40, "rotation": 20}],
      "slots": [{"name": "tail", "bone": "root", "attachment": "tail", "color": "ffffff80"},
                {"name": "body", "bone": "root", "attachment": "body"}],)";
    const std::string json3 = R"({"skeleton": {"spine": "3.7.94"},)" + common +
                              R"("skins": {"default": {)" + body + "," + tail + R"(}, "blue": {)" +
                              blue + R"(}}, "animations": {"go": {"bones": {"tip": {"rotate": [
                                {"time": 0, "angle": 0}, {"time": 1, "angle": 40}]}}}}})";
    // Skins form a list with their attachments nested, rotation keys use value instead of angle,
    // and the first key leaves out its time, which must read as 0.
    const std::string json4 = R"({"skeleton": {"spine": "4.1.24"},)" + common +
                              R"("skins": [{"name": "default", "attachments": {)" + body + "," +
                              tail + R"(}}, {"name": "blue", "attachments": {)" + blue +
                              R"(}}], "animations": {"go": {"bones": {"tip": {"rotate": [
                                {"value": 0}, {"time": 1, "value": 40}]}}}}})";
    RigFolder folder;
    SpineData older(folder.WriteRig("old", json3, atlas3), {}, std::cout);
    SpineData newer(folder.WriteRig("new", json4, atlas4), {}, std::cout);
    ASSERT_TRUE(older.IsLoaded()) << older.Error();
    ASSERT_TRUE(newer.IsLoaded()) << newer.Error();
    EXPECT_EQ(older.GetSkinNames(), newer.GetSkinNames());
    for (SpineData* s : {&older, &newer})
    {
        // Played for 300 ms, the tip has turned by 0.3 * 40 = 12, so the comparison covers a
        // moving pose and not just the setup.
        s->SetSkin("blue");
        s->Update(300.0f);
    }
    SpineDrawList a, b;
    older.CollectDrawList(a);
    newer.CollectDrawList(b);
    // These must hold before the loop, which indexes two items in each list.
    ASSERT_EQ(a.items.size(), 2u);
    ASSERT_EQ(b.items.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        ASSERT_EQ(a.items[i].vertexCount, b.items[i].vertexCount);
        // Two floats per vertex, for positions and texture coordinates alike.
        for (int k = 0; k < 2 * a.items[i].vertexCount; ++k)
        {
            EXPECT_FLOAT_EQ(a.items[i].positions[k], b.items[i].positions[k]) << i << " " << k;
            EXPECT_FLOAT_EQ(a.items[i].uvs[k], b.items[i].uvs[k]) << i << " " << k;
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(a.items[i].colour[k], b.items[i].colour[k]);
    }
    // The body's image is packed turned a quarter: its bottom-left corner sits at the
    // packed rectangle's right, (10 + 40, 20 + 30) in the 100 x 100 page.
    EXPECT_FLOAT_EQ(a.items[0].uvs[0], 0.5f);
    EXPECT_FLOAT_EQ(a.items[0].uvs[1], 0.5f);
    // The default body has 0x40 in this channel, about 0.25, so full blue proves that the skin
    // changed.
    EXPECT_FLOAT_EQ(a.items[0].colour[2], 1.0f);            // the blue skin's body
    // The mesh sets no colour of its own, so the slot's 0x80 arrives unchanged.
    EXPECT_NEAR(a.items[1].colour[3], 128 / 255.0f, 1e-6f); // the tail slot's alpha
}
