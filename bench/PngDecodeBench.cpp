// One lighting profile of the bench set as a PNG file, read and decoded by Qt's reader
// and by the fast decoder the loader tries first. Both give the same image.
#include "BenchSets.h"
#include "PngReader.h"

#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
class ProfileFile
{
public:
    explicit ProfileFile(int size)
    {
        MakeBenchSet(size)->GetImage(ImageType::Left)->SaveToDisk(Path().toStdString());
    }
    QString Path() const { return dir.filePath("Bench_Left.png"); }

private:
    QTemporaryDir dir;
};
} // namespace

static void BM_PngDecode_Qt(benchmark::State& state)
{
    const ProfileFile file(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QImageReader(file.Path()).read());
}

static void BM_PngDecode_Fast(benchmark::State& state)
{
    const ProfileFile file(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PngReader::DecodeFile(file.Path()));
}

BENCHMARK(BM_PngDecode_Qt)->Arg(1024)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode_Fast)->Arg(1024)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);
