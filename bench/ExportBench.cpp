// Export presets and sprite sheets.
//
// BM_SavePlain/<preset> writes the maps a preset's files are made of as they are (today's
// save of the same maps); BM_SavePreset/<preset> writes the preset's files from them
// (green turned, transparency, packing, 16-bit depth). Presets: 0 Godot 4 (_n with green
// turned, _s from the specular map), 1 Unity URP 2D (_NormalMap, _MaskTex of AO, depth and
// specular), 2 TexturePacker (_n, flat where transparent), 3 16-bit depth.
//
// BM_SheetGenerators/0 makes normals, depth and AO of one 1024 x 1024 sprite; /1 of a
// 16 x 16 sheet of 64 x 64 frames, frame by frame.
#include "BenchSets.h"
#include "ImageProcessor.h"
#include "MapExport.h"
#include "PresetReader.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int saveSize = 2048;

struct SaveCase
{
    const char* preset;
    std::vector<ImageType> maps;  // what the preset writes of the plain maps
    std::vector<ImageType> plain; // today's files of the same maps
};

const SaveCase saveCases[] = {
    {"name: G\nformat: png\ngreen: up\nnormal: _n\npacked: _s r=specular.r g=specular.g "
     "b=specular.b a=gloss\n",
     {ImageType::Normal},
     {ImageType::Normal, ImageType::Specular}},
    {"name: U\nformat: png\ngreen: up\nnormal: _NormalMap\npacked: _MaskTex r=ao g=depth "
     "b=specular a=1\n",
     {ImageType::Normal},
     {ImageType::Normal, ImageType::AO, ImageType::Depth, ImageType::Specular}},
    {"name: T\nformat: png\ntransparent-normals: flat\nnormal: _n\n",
     {ImageType::Normal},
     {ImageType::Normal}},
    {"name: D\ndepth-bits: 16\n", {ImageType::Depth}, {ImageType::Depth}},
};

// A generated set whose normals were made with green down, so green-up presets turn it.
ImageProcessor& SavedSet()
{
    static std::unique_ptr<ImageProcessor> set = []
    {
        auto p = MakeBenchSet(saveSize);
        p->GenerateNormals(1, 0, 0, false, true);
        p->GenerateDepthMapFromNormals(20, false, 0.2f);
        p->GenerateAOFromDepth(0.01f, 3, 1, 0);
        p->StoreImage(ImageType::Specular,
                      std::make_unique<Image>(*p->GetImage(ImageType::Diffuse)));
        return p;
    }();
    return *set;
}

MapExport ExportOf(const SaveCase& c, const QTemporaryDir& dir)
{
    std::string error;
    const auto preset = PresetReader::Parse(c.preset, error);
    ExportTarget target{dir.path().toStdString() + "/Bench", ".png", "", true};
    return MapExport(SavedSet(), preset ? *preset : ExportPreset::Default(), target);
}

// The bench set tiled `tiles` x `tiles` times.
std::unique_ptr<ImageProcessor> Sheet(int frame, int tiles)
{
    if (tiles == 1)
        return MakeBenchSet(frame);
    const auto one = MakeBenchSet(frame);
    auto sheet = MakeBenchSet(1);
    for (ImageType type :
         {ImageType::Left, ImageType::Right, ImageType::Top, ImageType::Bottom, ImageType::Diffuse})
    {
        std::vector<Image::Part> parts;
        for (int y = 0; y < tiles; ++y)
            for (int x = 0; x < tiles; ++x)
                parts.push_back({x * frame, y * frame, one->GetImage(type)});
        sheet->StoreImage(type, Image::Joined(frame * tiles, frame * tiles, parts));
    }
    sheet->SetFrames(FrameLayout{FrameLayout::Kind::Grid, tiles, tiles});
    return sheet;
}
} // namespace

static void BM_SavePlain(benchmark::State& state)
{
    const SaveCase& c = saveCases[state.range(0)];
    QTemporaryDir dir;
    ImageProcessor& set = SavedSet();
    for (auto _ : state)
        for (ImageType type : c.plain)
            if (!set.GetImage(type)->SaveToDisk(dir.filePath("plain.png").toStdString()))
                state.SkipWithError("write failed");
}

static void BM_SavePreset(benchmark::State& state)
{
    const SaveCase& c = saveCases[state.range(0)];
    QTemporaryDir dir;
    const MapExport output = ExportOf(c, dir);
    std::string error;
    const auto preset = PresetReader::Parse(c.preset, error);
    for (auto _ : state)
    {
        for (ImageType type : c.maps)
            if (!output.Write(type, output.FileOf(type), error))
                state.SkipWithError(error.c_str());
        for (const PackedMap& map : preset->packed)
            if (!output.WritePacked(map, output.FileOf(map), error))
                state.SkipWithError(error.c_str());
    }
}

static void BM_SheetGenerators(benchmark::State& state)
{
    const bool sheet = state.range(0) == 1;
    auto set = sheet ? Sheet(64, 16) : Sheet(1024, 1);
    for (auto _ : state)
    {
        if (!set->GenerateNormals(1, 0, 0, false, false))
            state.SkipWithError("normals refused");
        set->GenerateDepthMapFromNormals(100, false, 0.2f);
        set->GenerateAOFromDepth(0.01f, 5, 1, 0);
    }
}

BENCHMARK(BM_SavePlain)->DenseRange(0, 3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePreset)->DenseRange(0, 3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetGenerators)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
