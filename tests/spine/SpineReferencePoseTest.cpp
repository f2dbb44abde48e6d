// Every rig of the shared reference poses, posed through our layer as the official runtime
// posed it (a pose at a time over the setup pose, played at 60 frames a second for physics,
// or crossfading in the animation state), against the runtime's draw lists: the same
// attachments in the same order, every vertex within 0.01 skeleton units, the same texture
// coordinates and colours, the same attachments left out, and clipping covering the same
// area. The folder is <project root>/../shared/spine-poses or $VANTOR_SPINE_POSES; the
// tests skip when it is absent. With $VANTOR_SPINE_DUMP set to a folder, each rig's poses
// are also written there in the reference format, for the folder's own checking script.
#include "SpineAnimationState.h"
#include "SpineAtlas.h"
#include "SpineDrawList.h"
#include "SpineJsonReader.h"
#include "SpineSkeleton.h"
#include "SpineSkeletonData.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace
{
constexpr double vertexTolerance = 0.01, uvTolerance = 1e-3, colourTolerance = 1.0 / 255;

QString PosesFolder()
{
    if (const char* folder = std::getenv("VANTOR_SPINE_POSES"))
        return QString::fromLocal8Bit(folder);
    return QDir(QString(VANTOR_SOURCE_ROOT) + "/../shared/spine-poses").absolutePath();
}

std::vector<std::string> Rigs()
{
    // A folder counts as a rig when it holds poses.json. A missing root lists nothing, which leads
    // to the single empty name that the test turns into a skip; without it there would be no test
    // to report.
    std::vector<std::string> rigs;
    for (const QString& name : QDir(PosesFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFile::exists(PosesFolder() + "/" + name + "/poses.json"))
            rigs.push_back(name.toStdString());
    if (rigs.empty())
        rigs.push_back(""); // one test, to say it was skipped
    return rigs;
}

QJsonObject ReadJson(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Members are destroyed in reverse order, so data goes before the atlas its reader was given. Keep
// atlas declared first.
struct Rig
{
    std::unique_ptr<SpineAtlas> atlas;
    std::unique_ptr<SpineSkeletonData> data;
    std::string error;
};

// Expects the atlas and the JSON to bear the folder's name. A failure leaves data null and the
// reason in error, which the test prints.
Rig Load(const QString& folder, const QString& name)
{
    Rig rig;
    rig.atlas = SpineAtlas::FromFile((folder + "/" + name + ".atlas").toStdString(), SpineHost(),
                                     rig.error, false);
    if (!rig.atlas)
        return rig;
    SpineJsonReader reader(rig.atlas.get());
    rig.data = reader.ReadFile((folder + "/" + name + ".json").toStdString(), SpineHost());
    rig.error = reader.Error();
    return rig;
}

float Seconds(const QJsonValue& v)
{
    return static_cast<float>(v.toDouble());
}

// A fresh skeleton with the skin set and its slots in their setup pose.
std::unique_ptr<SpineSkeleton> Fresh(const SpineSkeletonData& data, const std::string& skin)
{
    // The skin goes first, because the setup pose looks its attachments up by name in the current
    // skin.
    auto skeleton = std::make_unique<SpineSkeleton>(data);
    skeleton->SetSkin(skin);
    skeleton->SetSlotsToSetupPose();
    return skeleton;
}

// Poses the skeleton as the pose says the runtime did.
std::unique_ptr<SpineSkeleton> Pose(const SpineSkeletonData& data, const std::string& skin,
                                    const QJsonObject& pose)
{
    // The pose's stepped field picks one of three ways to reach time t: the animation state at 60
    // frames a second, one animation replayed at 60 frames a second for physics, or a single Apply
    // at t for anything else. The way matters, as physics and crossfades depend on the frames
    // before.
    auto skeleton = Fresh(data, skin);
    const std::string stepping = pose["stepped"].toString().toStdString();
    const float t = Seconds(pose["time"]);
    if (stepping == "animationstate-60fps")
    {
        const QJsonObject mix = pose["mix"].toObject();
        SpineAnimationState state(data);
        state.SetDefaultMix(Seconds(mix["mix_duration"]));
        state.SetAnimationByName(0, mix["from"].toString().toStdString(), true);
        const float dt = 1.0f / 60.0f;
        // The new animation first counts in the frame after to_set_at. Set at 0.5 s, it comes in
        // at frame 31: frame 30 still shows the old one alone, and the Update at 31 moves the new
        // one on by its first 1/60 s.
        const int switchFrame = static_cast<int>(std::lround(Seconds(mix["to_set_at"]) * 60)) + 1;
        // Rounded, so that a time stored just below a frame, such as 0.4999999 s, still gives
        // frame 30.
        const int frames = static_cast<int>(std::lround(t * 60));
        for (int k = 0; k <= frames; ++k)
        {
            if (k == switchFrame)
                state.SetAnimationByName(0, mix["to"].toString().toStdString(), true);
            // Frame 0 poses time 0 without moving the clock, and physics is reset there so that it
            // starts from that pose.
            const float step = k == 0 ? 0.0f : dt;
            state.Update(step);
            // Unlike the physics loop further down, this one doesn't go back to the setup pose
            // between frames, so the state's output builds on the skeleton left by the frame
            // before.
            state.Apply(*skeleton);
            skeleton->Update(step);
            skeleton->UpdateWorldTransform(k == 0 ? SpinePhysics::Reset : SpinePhysics::Update);
        }
        return skeleton;
    }
    const SpineAnimation* animation =
        data.FindAnimation(pose["animation"].toString().toStdString());
    if (!animation)
        return nullptr;
    if (stepping == "60fps-physics")
    {
        // Whole frames that fit into t. For t = 0.51 this is 30: k runs over 0 to 30 at k / 60,
        // and one last step of 0.01 s ends exactly on t. When t falls on a frame, that last step
        // has no length or nearly none.
        const int whole = static_cast<int>(std::floor(static_cast<double>(t) * 60.0));
        float last = 0;
        for (int k = 0; k <= whole + 1; ++k)
        {
            const float tk = k <= whole ? static_cast<float>(k) / 60.0f : t;
            skeleton->SetToSetupPose();
            animation->Apply(*skeleton, last, tk, true, 1, SpineBlend::Setup, SpineDirection::In);
            skeleton->Update(tk - last);
            skeleton->UpdateWorldTransform(k == 0 ? SpinePhysics::Reset : SpinePhysics::Update);
            last = tk;
        }
        return skeleton;
    }
    skeleton->SetToSetupPose();
    animation->Apply(*skeleton, t, t, true, 1, SpineBlend::Setup, SpineDirection::In);
    skeleton->UpdateWorldTransform();
    return skeleton;
}

// Sums absolute areas, so triangles of opposite winding can't cancel out, though overlapping ones
// count twice. v holds x, y pairs, hence the 2 * t[i]. For (0, 0), (4, 0), (0, 4) the cross
// product is 16 and the area 8.
double TriangleArea(const float* v, const uint32_t* t, int indexCount)
{
    double area = 0;
    for (int i = 0; i + 2 < indexCount; i += 3)
    {
        const float* a = v + 2 * t[i];
        const float* b = v + 2 * t[i + 1];
        const float* c = v + 2 * t[i + 2];
        area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
    }
    return area;
}

// The same sum over the reference's nested lists, where each triangle is a list of three indices
// into the vertex pairs. Areas are compared because two clippers may cut the same shape into
// different triangles.
double ReferenceClippedArea(const QJsonObject& item)
{
    const QJsonObject clipped = item["clipped"].toObject();
    const QJsonArray v = clipped["vertices"].toArray();
    double area = 0;
    for (const QJsonValue& tv : clipped["triangles"].toArray())
    {
        const QJsonArray t = tv.toArray();
        auto p = [&](int k)
        {
            const QJsonArray q = v[t[k].toInt()].toArray();
            return std::pair{q[0].toDouble(), q[1].toDouble()};
        };
        const auto [ax, ay] = p(0);
        const auto [bx, by] = p(1);
        const auto [cx, cy] = p(2);
        area += std::fabs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / 2;
    }
    return area;
}

// These strings are part of the reference format: Compare matches them against each omitted item's
// reason, so changing one breaks the match. With no default case, compilers that check switches
// can warn when a new reason isn't handled.
const char* ReasonName(SpineOmittedItem::Reason reason)
{
    switch (reason)
    {
    case SpineOmittedItem::InactiveBone:
        return "inactive-bone";
    case SpineOmittedItem::SlotAlphaZero:
        return "slot-alpha-0";
    case SpineOmittedItem::AttachmentAlphaZero:
        return "attachment-alpha-0";
    case SpineOmittedItem::ClippedAway:
        return "clipped-away";
    }
    return "";
}

QJsonArray Points(const float* v, int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonArray{v[2 * i], v[2 * i + 1]});
    return list;
}

// Our draw list in the reference format, for the folder's checking script.
QJsonObject Dump(const SpineSkeleton& skeleton, const SpineDrawList& list, const QJsonObject& pose)
{
    QJsonObject out{{"animation", pose["animation"]}, {"time", pose["time"]}};
    if (pose.contains("mix"))
        out["mix"] = pose["mix"];
    QJsonArray draw;
    for (const SpineDrawItem& item : list.items)
    {
        // posedPositions and posedUVs are the attachment's whole geometry; positions and uvs,
        // written under clipped, are what is left after clipping.
        QJsonObject d{
            {"slot", QString::fromStdString(skeleton.Data().slotList[item.slot].name)},
            {"attachment", QString::fromStdString(item.attachment->name)},
            {"vertices", Points(item.posedPositions, item.posedVertexCount)},
            {"uvs", Points(item.posedUVs, item.posedVertexCount)},
            {"color", QJsonArray{item.colour[0], item.colour[1], item.colour[2], item.colour[3]}}};
        if (item.clipped)
        {
            QJsonArray triangles;
            for (int i = 0; i + 2 < item.triangleIndexCount; i += 3)
                triangles.append(QJsonArray{static_cast<int>(item.triangles[i]),
                                            static_cast<int>(item.triangles[i + 1]),
                                            static_cast<int>(item.triangles[i + 2])});
            d["clipped"] = QJsonObject{{"vertices", Points(item.positions, item.vertexCount)},
                                       {"uvs", Points(item.uvs, item.vertexCount)},
                                       {"triangles", triangles}};
        }
        draw.append(d);
    }
    out["draw"] = draw;
    return out;
}

// The largest difference between our pose and the runtime's; an empty string when the
// drawn and omitted lists match.
struct Comparison
{
    std::string mismatch;
    double vertex = 0, uv = 0, colour = 0, area = 0;
};

// Walks both draw lists side by side in draw order. Differences of kind (count, slot, attachment,
// vertex count, omitted items) go into the text, differences of size into the four numbers, so the
// caller can hold each against its own tolerance.
Comparison Compare(const SpineSkeleton& skeleton, const SpineDrawList& list,
                   const QJsonObject& pose)
{
    Comparison c;
    const QJsonArray draw = pose["draw"].toArray();
    auto slotName = [&](int slot)
    { return skeleton.Data().slotList[static_cast<size_t>(slot)].name; };
    std::ostringstream names;
    if (static_cast<int>(list.items.size()) != draw.size())
        names << "draws " << list.items.size() << " items, the runtime " << draw.size() << "; ";
    for (int i = 0; i < draw.size() && i < static_cast<int>(list.items.size()); ++i)
    {
        const QJsonObject want = draw[i].toObject();
        const SpineDrawItem& item = list.items[static_cast<size_t>(i)];
        const std::string slot = slotName(item.slot), attachment = item.attachment->name;
        if (want["slot"].toString().toStdString() != slot ||
            want["attachment"].toString().toStdString() != attachment)
        {
            names << "item " << i << " is " << slot << "/" << attachment << ", the runtime's "
                  << want["slot"].toString().toStdString() << "/"
                  << want["attachment"].toString().toStdString() << "; ";
            // After one extra or missing item the rest are shifted, so comparing on would mostly
            // repeat the same difference.
            break;
        }
        const QJsonArray vertices = want["vertices"].toArray(), uvs = want["uvs"].toArray();
        if (vertices.size() != item.posedVertexCount)
        {
            names << slot << " has " << item.posedVertexCount << " vertices, the runtime's "
                  << vertices.size() << "; ";
            // Without equal counts, vertex k would not be the same point on both sides; the next
            // item can still be compared.
            continue;
        }
        for (int k = 0; k < vertices.size(); ++k)
        {
            const QJsonArray v = vertices[k].toArray(), uv = uvs[k].toArray();
            // Straight-line distance rather than a limit per axis: off by 0.008 both ways is
            // 0.0113, over the 0.01 allowed.
            c.vertex =
                std::max(c.vertex, std::hypot(item.posedPositions[2 * k] - v[0].toDouble(),
                                              item.posedPositions[2 * k + 1] - v[1].toDouble()));
            c.uv = std::max({c.uv, std::fabs(item.posedUVs[2 * k] - uv[0].toDouble()),
                             std::fabs(item.posedUVs[2 * k + 1] - uv[1].toDouble())});
        }
        const QJsonArray colour = want["color"].toArray();
        for (int k = 0; k < 4; ++k)
            c.colour = std::max(c.colour, std::fabs(item.colour[k] - colour[k].toDouble()));
        const bool cut = want.contains("clipped");
        const double ours =
            item.clipped
                ? TriangleArea(item.positions, item.triangles, item.triangleIndexCount)
                : TriangleArea(item.posedPositions, item.triangles, item.triangleIndexCount);
        // An item that neither side clipped has had its vertices compared above and adds nothing
        // to the area.
        if (cut || item.clipped)
        {
            const double theirs =
                cut ? ReferenceClippedArea(want)
                    : TriangleArea(item.posedPositions, item.triangles, item.triangleIndexCount);
            // A share of the runtime's area, with the divisor kept at 1 or more so that tiny areas
            // don't blow it up: 1005 against 1000 gives 0.005, and 0.205 against 0.2 also gives
            // 0.005.
            c.area = std::max(c.area, std::fabs(ours - theirs) / std::max(theirs, 1.0));
        }
    }
    const QJsonArray omitted = pose["omitted"].toArray();
    if (static_cast<int>(list.omitted.size()) != omitted.size())
        names << "leaves out " << list.omitted.size() << " items, the runtime " << omitted.size()
              << "; ";
    else
        for (int i = 0; i < omitted.size(); ++i)
        {
            const QJsonObject want = omitted[i].toObject();
            const SpineOmittedItem& o = list.omitted[static_cast<size_t>(i)];
            if (want["slot"].toString().toStdString() != slotName(o.slot) ||
                want["reason"].toString() != ReasonName(o.reason))
                names << "leaves out " << slotName(o.slot) << " (" << ReasonName(o.reason)
                      << "), the runtime " << want["slot"].toString().toStdString() << " ("
                      << want["reason"].toString().toStdString() << "); ";
        }
    c.mismatch = names.str();
    return c;
}

class SpineReferencePoseTest : public ::testing::TestWithParam<std::string>
{
};

} // namespace

// The comparisons are EXPECTs, so a pose that differs doesn't stop the ones after it from being
// checked. A pose that can't be built ends the test for that rig.
TEST_P(SpineReferencePoseTest, PosesAsTheRuntimeDoes)
{
    if (GetParam().empty())
        GTEST_SKIP() << "No reference poses at " << PosesFolder().toStdString()
                     << " (set VANTOR_SPINE_POSES to the folder)";
    const QString folder = PosesFolder() + "/" + QString::fromStdString(GetParam());
    const QJsonObject reference = ReadJson(folder + "/poses.json");
    const Rig rig = Load(folder, QString::fromStdString(GetParam()));
    ASSERT_TRUE(rig.data) << rig.error;
    const std::string skin = reference["skin"].toString().toStdString();
    SpineDrawList list;
    QJsonArray dumped;
    double worst = 0;
    int passed = 0;
    const QJsonArray poses = reference["poses"].toArray();
    for (const QJsonValue& value : poses)
    {
        const QJsonObject pose = value.toObject();
        const std::string name =
            pose["animation"].toString().toStdString() +
            (pose.contains("mix") ? " -> " + pose["mix"].toObject()["to"].toString().toStdString()
                                  : "") +
            " at " + std::to_string(pose["time"].toDouble());
        const std::unique_ptr<SpineSkeleton> skeleton = Pose(*rig.data, skin, pose);
        ASSERT_TRUE(skeleton) << name;
        list.Collect(*skeleton);
        // Done before the comparison and whatever its outcome, so poses that differ are dumped
        // too.
        if (std::getenv("VANTOR_SPINE_DUMP"))
            dumped.append(Dump(*skeleton, list, pose));
        const Comparison c = Compare(*skeleton, list, pose);
        worst = std::max(worst, c.vertex);
        EXPECT_EQ(c.mismatch, "") << name;
        EXPECT_LE(c.vertex, vertexTolerance) << name;
        EXPECT_LE(c.uv, uvTolerance) << name;
        EXPECT_LE(c.colour, colourTolerance) << name;
        EXPECT_LE(c.area, 0.01) << name << ": clipped area differs by this share";
        // Used in the printed summary alone; the EXPECT lines above decide whether the test
        // passes. It looks at the lists and the vertices.
        passed += c.mismatch.empty() && c.vertex <= vertexTolerance;
    }
    RecordProperty("worst_vertex_error", std::to_string(worst));
    std::cout << GetParam() << ": " << passed << " of " << poses.size()
              << " poses match, worst vertex error " << worst << std::endl;
    // Written once per rig, after the loop, as one poses list in the order of the reference.
    if (const char* out = std::getenv("VANTOR_SPINE_DUMP"))
    {
        QFile file(QString::fromLocal8Bit(out) + "/my-" + QString::fromStdString(GetParam()) +
                   ".json");
        if (file.open(QIODevice::WriteOnly))
            file.write(
                QJsonDocument(QJsonObject{{"poses", dumped}}).toJson(QJsonDocument::Compact));
    }
}

// GoogleTest takes only letters, digits and underscores in these names, and wants them unique. A
// folder spine-boy becomes spine_boy, so two rig folders may not differ by punctuation alone.
INSTANTIATE_TEST_SUITE_P(SharedRigs, SpineReferencePoseTest, ::testing::ValuesIn(Rigs()),
                         [](const ::testing::TestParamInfo<std::string>& info)
                         {
                             std::string name = info.param.empty() ? "absent" : info.param;
                             // The cast to unsigned char matters: isalnum is undefined for most
                             // negative values, which a non-ASCII byte can be where char is
                             // signed.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
