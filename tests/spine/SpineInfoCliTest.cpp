// VantorCLI -spineInfo through the built tool.
#include "CliProcess.h"
#include "HostileFiles.h"
#include "SpineTestRig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Parses the tool's whole output as one JSON document, so stray text before or after the object is
// an error too. A parse failure is recorded with the output but does not stop the test: the empty
// object returned makes later lookups give default values.
QJsonObject ParseOne(const std::string& out)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << out;
    return doc.object();
}
} // namespace

TEST(SpineInfoCliTest, DescribesTheExampleRig)
{
    const CliResult r =
        RunCli({"-spineInfo", std::string(VANTOR_SOURCE_RESOURCES) + "/Examples/ExampleRig.json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QJsonObject info = ParseOne(r.out);
    EXPECT_EQ(info["version"].toString(), "4.1.24");
    EXPECT_EQ(info["bones"].toInt(), 4);
    EXPECT_EQ(info["slots"].toInt(), 2);
    EXPECT_EQ(info["skins"].toArray(), (QJsonArray{"default", "tinted"}));
    const QJsonObject counts = info["attachments"].toObject();
    EXPECT_EQ(counts["region"].toInt(), 2);
    EXPECT_EQ(counts["weightedMesh"].toInt(), 1);
    // Reads as 0 both when the tool writes 0 and when it leaves the key out, so this cannot tell
    // the two apart.
    EXPECT_EQ(counts["mesh"].toInt(), 0);
    const QJsonArray animations = info["animations"].toArray();
    ASSERT_EQ(animations.size(), 2);
    EXPECT_EQ(animations[0].toObject()["name"].toString(), "wag");
    EXPECT_DOUBLE_EQ(animations[0].toObject()["duration"].toDouble(), 1.5);
    const QJsonObject page = info["atlas"].toObject()["pages"].toArray()[0].toObject();
    EXPECT_EQ(page["width"].toInt(), 128);
    EXPECT_EQ(page["height"].toInt(), 64);
    EXPECT_EQ(info["atlas"].toObject()["regions"].toInt(), 2);
    EXPECT_TRUE(info["missingRegions"].toArray().isEmpty());
    const QJsonObject tail2 = info["setupPose"].toObject()["tail2"].toObject();
    EXPECT_NEAR(tail2["worldX"].toDouble(), 400.0, 1e-4);
    EXPECT_NEAR(tail2["a"].toDouble(), 1.0, 1e-6);
}

TEST(SpineInfoCliTest, ListsMissingRegionsAndTheChainsSetupPose)
{
    RigFolder folder;
    const std::string chain = TwoBoneChain();
    // Cuts the chain's last closing brace so that slots and skins can join the same object; the
    // raw string ends with the brace that closes it again.
    const std::string json = chain.substr(0, chain.rfind('}')) +
                             R"(, "slots": [{"name": "s", "bone": "lower", "attachment": "gone"}],
        "skins": {"default": {"s": {"gone": {"type": "linkedmesh", "parent": "m"},
                                    "m": {"type": "mesh", "uvs": [0, 0], "vertices": [0, 0],
                                          "triangles": []}}}}})";
    // The atlas names a page and no region, so nothing an attachment asks for can be found.
    const CliResult r = RunCli({"-spineInfo", folder.WriteRig("chain", json, "chain.png\n")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QJsonObject info = ParseOne(r.out);
    // Both attachments count, the mesh and the linked mesh. SpineData refuses a rig whose region
    // the atlas lacks, but the tool still exits with 0 and reports them.
    EXPECT_EQ(info["missingRegions"].toArray().size(), 2);
    EXPECT_EQ(info["attachments"].toObject()["linkedMesh"].toInt(), 1);
    EXPECT_EQ(info["attachments"].toObject()["mesh"].toInt(), 1);
    const QJsonObject lower = info["setupPose"].toObject()["lower"].toObject();
    // A quarter turn: cos 90 = 0, -sin 90 = -1 and sin 90 = 1. The position lies 100 units from
    // (10, 20) along a 30 degree line, 100 cos 30 = 50 sqrt(3) across and 100 sin 30 = 50 up.
    EXPECT_NEAR(lower["a"].toDouble(), 0.0, 1e-6);
    EXPECT_NEAR(lower["b"].toDouble(), -1.0, 1e-6);
    EXPECT_NEAR(lower["c"].toDouble(), 1.0, 1e-6);
    EXPECT_NEAR(lower["worldX"].toDouble(), 10 + 50 * std::sqrt(3.0), 1e-4);
    EXPECT_NEAR(lower["worldY"].toDouble(), 70.0, 1e-4);
    // Bones are listed parent first, as the file holds them, not by name.
    EXPECT_LT(r.out.find(R"("upper":{)"), r.out.find(R"("lower":{)")) << r.out;
}

TEST(SpineInfoCliTest, MalformedFileGivesTheReasonAndStatusOne)
{
    RigFolder folder;
    const CliResult r =
        RunCli({"-spineInfo", folder.WriteRig("bad", R"({"bones": [{"name": "a", "parent": "b"}]})",
                                              "bad.png\n")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("Parent bone not found: b"), std::string::npos) << r.err;
}

// A skeleton that is a link to a device is refused at once, not read until memory runs
// out; an atlas that is a FIFO is refused, not waited on.
TEST(SpineInfoCliTest, SkeletonOrAtlasThatIsNoRegularFileIsRefused)
{
    RigFolder folder;
    const std::string json = folder.WriteRig("rig", R"({"bones": [{"name": "a"}]})", "rig.png\n");
    // Drops the letters json but keeps the dot, so rig.json becomes rig.atlas, the atlas beside
    // the skeleton.
    const std::string atlas = json.substr(0, json.size() - 4) + "atlas";
    struct Case
    {
        const char* what;
        std::function<void()> make;
        const char* said;
    };
    // The files are not restored between cases, so in the second the skeleton is still the link to
    // /dev/zero. The order matters: the atlas's message must appear although the skeleton is bad
    // too.
    const Case cases[] = {
        {"skeleton linked to /dev/zero", [&] { LinkTo("/dev/zero", json); },
         "is a device, not a regular file"},
        {"atlas a FIFO", [&] { MakeFifo(atlas); }, "is a FIFO (named pipe), not a regular file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.make();
        const FifoWatchdog watchdog(atlas);
        const CliResult r = RunCli({"-spineInfo", json});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_FALSE(watchdog.Fired());
    }
}

TEST(SpineInfoCliTest, StandsAlone)
{
    // The file a.json need not exist: status 2, unlike the 1 of a file that fails to load, shows
    // that the options themselves are refused.
    const CliResult r = RunCli({"-spineInfo", "a.json", "-nSave"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("-spineInfo"), std::string::npos) << r.err;
}
