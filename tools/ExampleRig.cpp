/*
 * Computes a small page holding a shaded ball and a striped tube, and saves it as two identical
 * colour images and four side-lit grey ones. Diffuse and Profile both ask At for every pixel, and
 * At passes the question to Body or Tail, so outlines, colours and normals line up across the
 * images. Nothing is kept between calls, so the images can be made in any order.
 */
#include "ExampleRig.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// Tied to the literal 64 and 32 in At and to the centres used in Body and Tail; they have to
// change together.
constexpr int kPageWidth = 128;
constexpr int kPageHeight = 64;

struct Texel
{
    bool inside = false;
    double nx = 0, ny = 0, nz = 1; // y up
    QRgb colour = 0;
};

// The body: a ball filling the 64 x 64 region at the page's left.
Texel Body(int x, int y)
{
    Texel t;
    // Samples at the pixel centre and flips y, as rows run downward. Radius 30 around 32 leaves a
    // two-pixel margin: x = 2 gives u = -0.983, inside, while x = 1 gives -1.017.
    const double u = (x + 0.5 - 32.0) / 30.0, v = (32.0 - (y + 0.5)) / 30.0;
    const double r2 = u * u + v * v;
    if (r2 >= 1.0)
        return t;
    t.inside = true;
    // On a unit sphere the position is the normal, already of length 1; the return above keeps the
    // root's argument positive.
    t.nx = u, t.ny = v, t.nz = std::sqrt(1.0 - r2);
    const bool belly = v < -0.35 && std::abs(u) < 0.6;
    t.colour = belly ? qRgb(238, 214, 160) : qRgb(214, 120, 52);
    return t;
}

// The tail: a tube along the 64 x 32 region at the page's right, with stripes.
Texel Tail(int x, int y)
{
    Texel t;
    // Rows 2 to 29 fall inside the tube: y = 2 gives 13.5 / 14, y = 1 gives 14.5 / 14.
    const double v = (16.0 - (y + 0.5)) / 14.0;
    if (std::abs(v) >= 1.0 || x < 1 || x > 62)
        return t;
    t.inside = true;
    t.nx = 0.0, t.ny = v, t.nz = std::sqrt(1.0 - v * v);
    const bool stripe = (x / 8) % 2 == 1;
    t.colour = stripe ? qRgb(90, 150, 70) : qRgb(140, 196, 96);
    return t;
}

Texel At(int x, int y)
{
    if (x < 64)
        return Body(x, y);
    return y < 32 ? Tail(x - 64, y) : Texel();
}

uchar ToByte(double value)
{
    return static_cast<uchar>(std::lround(255.0 * std::clamp(value, 0.0, 1.0)));
}

QImage Diffuse()
{
    QImage img(kPageWidth, kPageHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kPageHeight; ++y)
    {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kPageWidth; ++x)
        {
            const Texel t = At(x, y);
            row[x] = t.inside ? t.colour : qRgba(0, 0, 0, 0);
        }
    }
    return img;
}

// White matte plaster lit from one side, as the profiles of any set.
QImage Profile(double lx, double ly)
{
    QImage img(kPageWidth, kPageHeight, QImage::Format_Grayscale8);
    for (int y = 0; y < kPageHeight; ++y)
    {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < kPageWidth; ++x)
        {
            const Texel t = At(x, y);
            // The light has no z part, so surfaces facing the viewer are black. With nx = -0.6 the
            // left light gives 153, and the right one gives a negative value that ToByte clamps to
            // 0.
            row[x] = t.inside ? ToByte(t.nx * lx + t.ny * ly) : 0;
        }
    }
    return img;
}

bool Save(const QImage& img, const QDir& dir, const char* name)
{
    const QString path = dir.filePath(name);
    if (img.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "vantor_make_examples: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

bool WriteExampleRig(const QDir& dir)
{
    // The &= does not short-circuit, so after a failed save the remaining files are still
    // attempted, and one failure makes the result false.
    bool ok = true;
    const QImage diffuse = Diffuse();
    ok &= Save(diffuse, dir, "ExampleRig.png");
    ok &= Save(diffuse, dir, "ExampleRig_Diffuse.png");
    ok &= Save(Profile(-1, 0), dir, "ExampleRig_Left.png");
    ok &= Save(Profile(1, 0), dir, "ExampleRig_Right.png");
    ok &= Save(Profile(0, 1), dir, "ExampleRig_Top.png");
    ok &= Save(Profile(0, -1), dir, "ExampleRig_Bottom.png");
    return ok;
}
