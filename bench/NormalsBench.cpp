// Whole normal generation, image encoding included, on a 1024 x 1024 set with four
// profiles and a diffuse map: the literal per-pixel reference against the fast path.
#include "ImageProcessor.h"
#include "ReferenceNormals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
std::unique_ptr<Image> Profile(int size, float lx, float ly)
{
    auto image = std::make_unique<Image>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // A dome lit from (lx, ly): plausible slopes everywhere.
            float u = 2.0f * x / size - 1, v = 1 - 2.0f * y / size;
            float r2 = u * u + v * v;
            float b = r2 < 1 ? std::max(0.0f, u * lx + v * ly) : 0.0f;
            image->SetPixel(x, y, Colour(b, b, b, 1));
        }
    return image;
}

std::unique_ptr<ImageProcessor> MakeSet(int size)
{
    auto p = std::make_unique<ImageProcessor>(nullptr, VANTOR_RESOURCE_PATH, nullptr);
    for (int i = 0; i < ImageTypeCount; ++i)
        p->LoadDefaultImage(ImageTypeFromIndex(i));
    p->StoreImage(ImageType::Left, Profile(size, -1, 0));
    p->StoreImage(ImageType::Right, Profile(size, 1, 0));
    p->StoreImage(ImageType::Top, Profile(size, 0, 1));
    p->StoreImage(ImageType::Bottom, Profile(size, 0, -1));
    auto diffuse = std::make_unique<Image>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            diffuse->SetPixel(x, y, Colour(0.8f, 0.6f, 0.5f, (x + y) % 7 == 0 ? 0.0f : 1.0f));
    p->StoreImage(ImageType::Diffuse, std::move(diffuse));
    return p;
}
} // namespace

static void BM_Normals_Reference(benchmark::State& state)
{
    auto p = MakeSet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        ReferenceGenerateNormals(*p, 1.0f, 30.0f, 10.0f, true, false);
}

static void BM_Normals_Fast(benchmark::State& state)
{
    auto p = MakeSet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        p->GenerateNormals(1.0f, 30.0f, 10.0f, true, false);
}

BENCHMARK(BM_Normals_Reference)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Normals_Fast)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
