// One frame of skeleton playback without drawing: 50 bones turning on Bezier curves and
// 2,000 mesh vertices weighted to two bones each, advanced, posed and turned into the
// draw list a GL drawer would send. Then the same for real rigs from the shared reference
// poses (<project root>/../shared/spine-poses or $VANTOR_SPINE_POSES; skipped without
// them): spineboy-pro (IK, transform constraints, clipping) and celestial-circus-pro
// (physics), each frame 1/60 s of a long animation of each, set before timing.
#include "SpineData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace
{
constexpr int kBones = 50;
constexpr int kMeshes = 4;
// Has to be even, because Mesh lays the vertices out in pairs, one pair to a column.
constexpr int kVerticesPerMesh = 500;

// The bones form a binary tree: b1 and b2 hang on b0, b3 and b4 on b1, and b49 on b24, five levels
// below the root. A parent's index is always lower than its child's, so each parent is listed
// before the bones that name it.
std::string Bones()
{
    std::string out = R"([{"name": "b0"})";
    for (int i = 1; i < kBones; ++i)
        out += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" +
               std::to_string((i - 1) / 2) + R"(", "x": 40, "rotation": 5, "length": 40})";
    return out + "]";
}

// A strip of vertices, each shared by two neighbouring bones.
std::string Mesh(int m)
{
    std::ostringstream uvs, vertices, triangles;
    for (int v = 0; v < kVerticesPerMesh; ++v)
    {
        const int column = v / 2, row = v % 2;
        // The modulus is one less than the bone count, so first + 1 is a bone as well. For m = 3,
        // column 15 gives bones 48 and 49, and column 16 wraps to 0 and 1. The two are neighbours
        // by index, not parent and child.
        const int first = (m * 11 + column) % (kBones - 1);
        uvs << (v ? ", " : "") << column / 250.0 << ", " << row;
        // A weighted vertex is a bone count followed by index, x, y and weight for each bone; the
        // weights 0.6 and 0.4 add up to 1. These nine numbers per vertex against two in uvs are
        // how a Spine loader tells a weighted mesh from a plain one.
        vertices << (v ? ", " : "") << "2, " << first << ", " << column << ", " << row * 20
                 << ", 0.6, " << first + 1 << ", " << -column << ", " << row * 20 << ", 0.4";
    }
    // Two triangles join each column to the next. The last q is 496, which uses vertices up to
    // 499, so a mesh has 249 quads.
    for (int q = 0; q + 3 < kVerticesPerMesh; q += 2)
        triangles << (q ? ", " : "") << q << ", " << q + 1 << ", " << q + 2 << ", " << q + 2 << ", "
                  << q + 1 << ", " << q + 3;
    return R"("m)" + std::to_string(m) + R"(": {"m": {"type": "mesh", "path": "r", "uvs": [)" +
           uvs.str() + R"(], "vertices": [)" + vertices.str() + R"(], "triangles": [)" +
           triangles.str() + "]}}";
}

// The slots all sit on b0, but the weighted vertices follow the bones they name. The slot list,
// attachments and timelines are left open while they are built; the final expression closes them,
// so its brackets must change along with theirs.
std::string Skeleton()
{
    std::string slotList = "[", attachments = "{";
    for (int m = 0; m < kMeshes; ++m)
    {
        slotList += std::string(m ? ", " : "") + R"({"name": "m)" + std::to_string(m) +
                    R"(", "bone": "b0", "attachment": "m"})";
        attachments += (m ? ", " : "") + Mesh(m);
    }
    std::string timelines = "{";
    // Curve numbers are control points in absolute time and value: (0.3, 0) and (0.6, 30) ease the
    // turn from 0 to 30 degrees. The key at 2 s omits its values, which then default to 0, so the
    // motion ends where it began.
    for (int i = 0; i < kBones; ++i)
        timelines += std::string(i ? ", " : "") + R"("b)" + std::to_string(i) +
                     R"(": {"rotate": [{"value": 0, "curve": [0.3, 0, 0.6, 30]},
                      {"time": 1, "value": 30, "curve": [1.3, 30, 1.6, 0]}, {"time": 2}],
                      "translate": [{"x": 0}, {"time": 1, "x": 5, "y": 3}, {"time": 2}]})";
    return R"({"skeleton": {"spine": "4.1.24"}, "bones": )" + Bones() + R"(, "slots": )" +
           slotList + R"(], "skins": [{"name": "default", "attachments": )" + attachments +
           R"(}}], "animations": {"move": {"bones": )" + timelines + "}}}}";
}

// The file is closed when it goes out of scope, so the text is on disk before SpineData opens it.
void Write(const QString& path, const std::string& text)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.data(), static_cast<qint64>(text.size()));
}

void BM_Spine_UpdateRender(benchmark::State& state)
{
    QTemporaryDir dir;
    // The region r is the path every mesh names. Only the page's name and size are given; no
    // picture is written, as nothing is drawn.
    Write(dir.filePath("rig.atlas"), "rig.png\nsize: 256, 256\nr\nbounds: 0, 0, 256, 256\n");
    Write(dir.filePath("rig.json"), Skeleton());
    std::ostringstream log;
    SpineData spine(dir.filePath("rig.json").toStdString(), {}, log);
    if (!spine.IsLoaded())
    {
        state.SkipWithError(spine.Error().c_str());
        return;
    }
    SpineDrawList list;
    for (auto _ : state)
    {
        spine.Update(16.6f);
        spine.CollectDrawList(list);
        benchmark::DoNotOptimize(list.positions.data());
    }
    // Positions are x, y pairs, hence the halving.
    state.counters["vertices"] = static_cast<double>(list.positions.size() / 2);
}
BENCHMARK(BM_Spine_UpdateRender)->Unit(benchmark::kMicrosecond);

QString SharedRig(const char* rig)
{
    const char* folder = std::getenv("VANTOR_SPINE_POSES");
    const QString root = folder ? QString::fromLocal8Bit(folder)
                                : QString(VANTOR_SOURCE_ROOT) + "/../shared/spine-poses";
    return root + "/" + rig + "/" + rig + ".json";
}

void BM_Spine_SharedRigFrame(benchmark::State& state, const char* rig, const char* animation)
{
    const QString path = SharedRig(rig);
    // Checked ahead of loading, so a machine without the shared poses reports a skipped case that
    // names the path it tried.
    if (!QFile::exists(path))
    {
        state.SkipWithError(("no " + path + " (set VANTOR_SPINE_POSES)").toStdString().c_str());
        return;
    }
    std::ostringstream log;
    SpineData spine(path.toStdString(), {}, log);
    if (!spine.IsLoaded())
    {
        state.SkipWithError(spine.Error().c_str());
        return;
    }
    // Set before the animation is chosen, so that no crossfade adds a second animation to the
    // first frames.
    spine.SetMixDuration(0);
    spine.SetAnimation(animation);
    SpineDrawList list;
    for (auto _ : state)
    {
        // Update takes milliseconds. Time runs on from pass to pass, so the average covers many
        // poses, not one.
        spine.Update(1000.0f / 60.0f); // one whole frame
        spine.CollectDrawList(list);
        benchmark::DoNotOptimize(list.items.data());
    }
    // Counts the items of the last frame only.
    state.counters["items"] = static_cast<double>(list.items.size());
}
// The second argument becomes the case's name in the table; the strings after it are passed on as
// rig and animation.
BENCHMARK_CAPTURE(BM_Spine_SharedRigFrame, spineboy_pro_walk, "spineboy-pro", "walk")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Spine_SharedRigFrame, celestial_circus_pro_swing, "celestial-circus-pro",
                  "swing")
    ->Unit(benchmark::kMicrosecond);
} // namespace
