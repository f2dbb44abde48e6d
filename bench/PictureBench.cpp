// Maps from the picture alone on the example head's diffuse map scaled to N x N: the
// three height sources and the normals, each source alone, the specular map, and the
// literal reference for scale. ns_per_px compares sizes.
#include "Inflation.h"
#include "MaskedBlur.h"
#include "OutlineDistance.h"
#include "PictureMaps.h"
#include "ReferencePicture.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// The planes are raw pointers into this object's own vectors, so a copy would still point into the
// original. Each benchmark therefore builds one as a local and keeps it for the whole run.
struct BenchPicture
{
    std::vector<std::uint8_t> red, green, blue, alpha;
    PictureMask inside;
    PicturePlanes planes;
    PictureHeightSettings settings;

    explicit BenchPicture(int size)
    {
        // Ignoring the aspect ratio makes the result exactly size x size, which the pixel loop and
        // the plane dimensions below rely on.
        const QImage head =
            QImage(QString(VANTOR_RESOURCE_PATH) + "Examples/ExampleHead_Diffuse.png")
                .convertToFormat(QImage::Format_ARGB32)
                .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const QRgb c = head.pixel(x, y);
                red.push_back(static_cast<std::uint8_t>(qRed(c)));
                green.push_back(static_cast<std::uint8_t>(qGreen(c)));
                blue.push_back(static_cast<std::uint8_t>(qBlue(c)));
                alpha.push_back(static_cast<std::uint8_t>(qAlpha(c)));
            }
        // The pointers are taken only once the vectors are full, since push_back may reallocate
        // and leave earlier pointers dangling.
        planes = {size, size, red.data(), green.data(), blue.data(), alpha.data()};
        settings.bevel = 0.5f;
        // Needs both the planes and the final settings, so it comes last. The single-source
        // benchmarks use this ready mask and so leave its cost out of their time.
        inside = PictureMaps::Silhouette(planes, settings);
    }
};

// Reports time per pixel: the rate flag multiplies the pixel count by the iterations and divides
// by the time, and kInvert turns that over. The value is in seconds, so 4 ms for 1024 x 1024
// pixels is about 3.8e-9, which the console prints with an n suffix.
void PerPixel(benchmark::State& state, int size)
{
    state.counters["ns_per_px"] = benchmark::Counter(static_cast<double>(size) * size,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
} // namespace

// Shape, bevel and detail weighed together, then the normals: what one generation costs.
static void BM_PictureNormals(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const BenchPicture p(size);
    std::vector<Vector3D> normals(p.planes.Count());
    for (auto _ : state)
    {
        // Made again in each pass although p.inside holds the same mask, because a real generation
        // has to pay for it too.
        const PictureMask inside = PictureMaps::Silhouette(p.planes, p.settings);
        const PicturePlane heights =
            PictureMaps::Height(p.planes, inside.data(), p.settings, false);
        PictureMaps::NormalsFromHeight(heights.data(), inside.data(), size, size,
                                       p.settings.strength, normals.data());
        benchmark::DoNotOptimize(normals.data());
    }
    PerPixel(state, size);
}

// The output buffer is allocated once, outside the loop, so the time is that of Inflate itself.
static void BM_PictureShape(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const BenchPicture p(size);
    std::vector<float> heights(p.planes.Count());
    for (auto _ : state)
        Inflation::Inflate(p.inside.data(), size, size, heights.data());
    PerPixel(state, size);
}

static void BM_PictureBevel(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const BenchPicture p(size);
    std::vector<float> heights(p.planes.Count());
    // The 8 and the round profile stay the same at both sizes, so ns_per_px differs only through
    // the size of the picture.
    for (auto _ : state)
        OutlineDistance::Bevel(p.inside.data(), size, size, 8, BevelProfile::Round, heights.data());
    PerPixel(state, size);
}

static void BM_PictureDetail(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const BenchPicture p(size);
    std::vector<float> heights(p.planes.Count());
    for (auto _ : state)
    {
        // Extracting the luminance is timed together with the filter, as the high pass cannot
        // start without that plane.
        const PicturePlane value = PictureMaps::Channel(p.planes, DetailChannel::Luminance);
        PictureMaps::HighPass(value.data(), p.inside.data(), size, size, 4, heights.data());
    }
    PerPixel(state, size);
}

// Runs with default specular settings rather than p.settings, which belong to the height. The mask
// comes ready made from the constructor and is not timed.
static void BM_PictureSpecular(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const BenchPicture p(size);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            PictureMaps::Specular(p.planes, p.inside.data(), PictureSpecularSettings()));
    PerPixel(state, size);
}

static void BM_PictureNormals_Reference(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const BenchPicture p(size);
    ReferencePicture picture;
    picture.width = picture.height = size;
    // The reference keeps its channels in a type of its own, so they are copied here, before
    // timing starts.
    picture.red.assign(p.red.begin(), p.red.end());
    picture.green.assign(p.green.begin(), p.green.end());
    picture.blue.assign(p.blue.begin(), p.blue.end());
    picture.alpha.assign(p.alpha.begin(), p.alpha.end());
    for (auto _ : state)
    {
        // Silhouette, height and normals are all inside the loop, matching the steps
        // BM_PictureNormals times.
        const std::vector<std::uint8_t> inside = ReferenceSilhouette(picture, p.settings);
        benchmark::DoNotOptimize(ReferenceNormalsFromHeight(
            ReferenceHeight(picture, inside, p.settings, false), inside, size, size, 1));
    }
    PerPixel(state, size);
}

// Each size has 16 times the pixels of the one before, so work that grows linearly keeps ns_per_px
// level. Size 256 is there to be set against the reference, which runs at that size alone.
BENCHMARK(BM_PictureNormals)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureShape)->Arg(1024)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureBevel)->Arg(1024)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureDetail)->Arg(1024)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureSpecular)->Arg(1024)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureNormals_Reference)->Arg(256)->UseRealTime()->Unit(benchmark::kMillisecond);
