/*
 * Supplies repeatable inputs and exact checks for processor tests. Images are built pixel by pixel
 * from a function, so a test can state its input as a formula, with PixelNoise for texture.
 * SamePixels then compares results without tolerance, for instance between runs under different
 * WithThreads counts.
 */
#include "ProcessorFixture.h"

#include <omp.h>

unsigned PixelHash(int x, int y, int seed)
{
    // Converting to unsigned before multiplying lets large or negative positions wrap instead of
    // overflowing a signed int.
    unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u ^
                 static_cast<unsigned>(seed) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

float PixelNoise(int x, int y, int seed)
{
    // Dividing by 255, not 256, makes both 0 and 1 reachable.
    return static_cast<float>(PixelHash(x, y, seed) % 256u) / 255.0f;
}

void WithThreads(int threads, const std::function<void()>& f)
{
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    f();
    omp_set_num_threads(before);
}

std::string TestResourcePath()
{
    return VANTOR_RESOURCE_PATH;
}

std::unique_ptr<Image> MakeImage(int width, int height, const std::function<Colour(int, int)>& f)
{
    auto image = std::make_unique<Image>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->SetPixel(x, y, f(x, y));
    return image;
}

std::unique_ptr<Image> MakeProfile(int width, int height, const std::function<float(int, int)>& f)
{
    // Capturing f by reference works because MakeImage calls the lambda only before it returns.
    return MakeImage(width, height,
                     [&f](int x, int y)
                     {
                         float v = f(x, y);
                         return Colour(v, v, v, 1);
                     });
}

void LoadBlanks(ImageProcessor& processor)
{
    for (int i = 0; i < ImageTypeCount; ++i)
        processor.LoadDefaultImage(ImageTypeFromIndex(i));
}

bool SamePixels(const Image& a, const Image& b)
{
    // Comparing sizes first keeps the reads from b within its bounds.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
        {
            Colour p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a)
                return false;
        }
    return true;
}
