// Writes lighting-profile sets for timing the batch tool: <count> sets named
// Set<n>_Left/_Right/_Top/_Bottom.png, each size x size, 8-bit RGBA, a lit dome
// with a little deterministic grain so the files compress like painted art.

#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
int Grain(int x, int y)
{
    // Unsigned arithmetic wraps by definition, so a pixel gets the same grain on every run. The
    // top byte modulo 5, less 2, lies between -2 and 2.
    unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return static_cast<int>((h >> 24) % 5) - 2;
}

QImage Profile(int size, float lx, float ly)
{
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
    {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x)
        {
            // For size 256, x = 0 gives u = -1 and x = 128 gives 0, while row 0 is v = 1, the top.
            const float u = 2.0f * x / size - 1, v = 1 - 2.0f * y / size;
            const bool inside = u * u + v * v < 1;
            const float lit = inside ? std::max(0.0f, u * lx + v * ly) : 0.0f;
            // Unlit pixels land between 8 and 12, and the brightest reach at most 247.
            const int b = std::clamp(static_cast<int>(lit * 235) + 10 + Grain(x, y), 0, 255);
            row[x] = qRgba(b, b, b, inside ? 255 : 0);
        }
    }
    return image;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s <dir> <size> <count>\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const int size = std::atoi(argv[2]);
    const int count = std::atoi(argv[3]);
    // atoi returns 0 for text that is no number, so such arguments end here, before any folder is
    // created.
    if (size <= 0 || count <= 0 || !QDir().mkpath(dir))
        return 2;
    const struct
    {
        const char* suffix;
        float lx, ly;
    } profiles[] = {{"_Left", -1, 0}, {"_Right", 1, 0}, {"_Top", 0, 1}, {"_Bottom", 0, -1}};
    for (const auto& p : profiles)
    {
        // Rendered once per direction and saved count times: the sets differ in name only,
        // numbered from Set0.
        const QImage image = Profile(size, p.lx, p.ly);
        for (int n = 0; n < count; ++n)
            if (!image.save(dir + QString("/Set%1%2.png").arg(n).arg(p.suffix)))
                return 1;
    }
    return 0;
}
