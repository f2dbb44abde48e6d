// Writes the blank textures and the example head set into a resources folder.
//
// The head is an analytic height field, so its lighting profiles are exact
// renders of one known surface: a processed normal map can be compared with
// the normals used here. Everything is deterministic; rerunning the tool
// reproduces the committed files byte for byte.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kBlankSize = 16;
constexpr int kHeadSize = 256;

// --- Geometry --------------------------------------------------------------
// Coordinates are normalised: u in [-1, 1] left to right, v in [-1, 1] bottom
// to top, and heights use the same unit so normals are not distorted.

constexpr double kHeadCy = 0.12;    // centre of the skull ellipse
constexpr double kHeadA = 0.52;     // half width
constexpr double kHeadB = 0.68;     // half height
constexpr double kHeadC = 0.50;     // depth toward the viewer
// The skull sits on a plinth this high so that it stands in front of the neck
// and ears everywhere it overlaps them, like a real chin and jaw line.
constexpr double kHeadZ = 0.20;
constexpr double kNeckW = 0.26;     // half width of the neck cylinder
constexpr double kNeckC = 0.18;
constexpr double kNeckBottom = -0.90;
constexpr double kEarU = 0.52;
constexpr double kEarV = 0.04;
constexpr double kEarA = 0.075;
constexpr double kEarB = 0.15;
constexpr double kEarZ = 0.03;
constexpr double kEarC = 0.13;
constexpr double kEyeU = 0.19;
constexpr double kEyeV = 0.12;

double sq(double x) { return x * x; }

double smoothstep(double e0, double e1, double x)
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double gauss(double u, double v, double cu, double cv, double su, double sv)
{
    return std::exp(-0.5 * (sq((u - cu) / su) + sq((v - cv) / sv)));
}

// Half-ellipsoid of depth c over the ellipse (cu, cv, a, b); zero outside.
double dome(double u, double v, double cu, double cv, double a, double b, double c)
{
    const double q = 1.0 - sq((u - cu) / a) - sq((v - cv) / b);
    return q > 0.0 ? c * std::sqrt(q) : 0.0;
}

double hairline(double u) { return 0.40 - 0.35 * sq(u / kHeadA); }

double skull(double u, double v)
{
    const double base = dome(u, v, 0.0, kHeadCy, kHeadA, kHeadB, kHeadC);
    if (base <= 0.0)
        return 0.0;

    double face = 0.0;
    face += 0.10 * gauss(u, v, 0.0, -0.02, 0.055, 0.11);             // nose
    face += 0.04 * gauss(u, v, 0.0, 0.21, 0.30, 0.035);              // brow ridge
    face -= 0.05 * gauss(std::abs(u), v, kEyeU, kEyeV, 0.07, 0.05);  // eye sockets
    face += 0.02 * gauss(std::abs(u), v, 0.28, -0.12, 0.10, 0.10);   // cheeks
    face += 0.015 * gauss(u, v, 0.0, -0.30, 0.10, 0.03);             // lips
    face += 0.03 * gauss(u, v, 0.0, -0.45, 0.12, 0.06);              // chin

    // Let the features die out before the rim so the outline stays an ellipse.
    const double fade = smoothstep(0.0, 0.25, base / kHeadC);
    const double hair = 0.025 * smoothstep(-0.03, 0.03, v - hairline(u));
    return kHeadZ + base + fade * (face + hair);
}

// Defined for every v: the silhouette, not the height, ends the neck, so
// finite differences at its bottom row see no step.
double neck(double u)
{
    const double q = 1.0 - sq(u / kNeckW);
    return q > 0.0 ? kNeckC * std::sqrt(q) : 0.0;
}

double ears(double u, double v)
{
    const double d = dome(std::abs(u), v, kEarU, kEarV, kEarA, kEarB, kEarC);
    return d > 0.0 ? kEarZ + d : 0.0;
}

double height(double u, double v) { return std::max({skull(u, v), neck(u), ears(u, v)}); }

bool insideSkull(double u, double v)
{
    return sq(u / kHeadA) + sq((v - kHeadCy) / kHeadB) < 1.0;
}
bool insideEar(double u, double v)
{
    return sq((std::abs(u) - kEarU) / kEarA) + sq((v - kEarV) / kEarB) < 1.0;
}
bool insideNeck(double u, double v)
{
    return std::abs(u) < kNeckW && v > kNeckBottom && v < kHeadCy;
}
bool insideHead(double u, double v)
{
    return insideSkull(u, v) || insideEar(u, v) || insideNeck(u, v);
}

struct Vec3 {
    double x, y, z;
};

// x right, y up, z toward the viewer.
Vec3 normalAt(double u, double v)
{
    const double e = 0.5 / (kHeadSize / 2.0);  // half a pixel
    const double dhdu = (height(u + e, v) - height(u - e, v)) / (2.0 * e);
    const double dhdv = (height(u, v + e) - height(u, v - e)) / (2.0 * e);
    const double len = std::sqrt(dhdu * dhdu + dhdv * dhdv + 1.0);
    return {-dhdu / len, -dhdv / len, 1.0 / len};
}

// Pixel centre to normalised coordinates; row 0 is the top (v = +1).
double toU(int x) { return (x + 0.5) / (kHeadSize / 2.0) - 1.0; }
double toV(int y) { return 1.0 - (y + 0.5) / (kHeadSize / 2.0); }

// --- Images ----------------------------------------------------------------

QImage solid(QRgb colour)
{
    QImage img(kBlankSize, kBlankSize, QImage::Format_RGB888);
    img.fill(QColor(colour));
    return img;
}

QImage profile(const Vec3& light)
{
    QImage img(kHeadSize, kHeadSize, QImage::Format_RGB888);
    img.fill(Qt::black);
    for (int y = 0; y < kHeadSize; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < kHeadSize; ++x) {
            const double u = toU(x), v = toV(y);
            if (!insideHead(u, v))
                continue;
            const Vec3 n = normalAt(u, v);
            const double b = std::max(0.0, n.x * light.x + n.y * light.y + n.z * light.z);
            const auto g = static_cast<uchar>(std::lround(255.0 * std::min(b, 1.0)));
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = g;
        }
    }
    return img;
}

// Flat colours only, decided per pixel centre: no blending, so the palette
// stays exactly the handful of colours below plus transparent.
QRgb diffuseAt(double u, double v)
{
    const QRgb skin = qRgba(226, 178, 146, 255);
    const QRgb neckShade = qRgba(198, 150, 120, 255);
    const QRgb hair = qRgba(92, 58, 36, 255);
    const QRgb brow = qRgba(62, 38, 24, 255);
    const QRgb eyeWhite = qRgba(244, 242, 236, 255);
    const QRgb iris = qRgba(58, 108, 160, 255);
    const QRgb lips = qRgba(178, 82, 84, 255);

    if (!insideHead(u, v))
        return qRgba(0, 0, 0, 0);

    // The skull is in front of the ears and the neck wherever they overlap.
    if (!insideSkull(u, v))
        return insideEar(u, v) ? skin : neckShade;
    if (v > hairline(u))
        return hair;

    const double au = std::abs(u);
    if (sq((au - kEyeU) / 0.035) + sq((v - kEyeV) / 0.035) < 1.0)
        return iris;
    if (sq((au - kEyeU) / 0.085) + sq((v - kEyeV) / 0.038) < 1.0)
        return eyeWhite;
    // Brows: a thin arch above each eye.
    const double archV = 0.215 + 0.03 * (1.0 - sq((au - kEyeU) / 0.11));
    if (std::abs(au - kEyeU) < 0.11 && std::abs(v - archV) < 0.014)
        return brow;
    if (sq(u / 0.11) + sq((v + 0.30) / 0.035) < 1.0)
        return lips;
    return skin;
}

QImage diffuse()
{
    QImage img(kHeadSize, kHeadSize, QImage::Format_ARGB32);
    for (int y = 0; y < kHeadSize; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kHeadSize; ++x)
            row[x] = diffuseAt(toU(x), toV(y));
    }
    return img;
}

bool write(const QImage& img, const QDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "vantor_make_examples: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool makeDir(const QString& path, QDir& out)
{
    if (!QDir().mkpath(path)) {
        std::fprintf(stderr, "vantor_make_examples: cannot create %s\n", qPrintable(path));
        return false;
    }
    out = QDir(path);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources-dir>\n", argc > 0 ? argv[0] : "vantor_make_examples");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);

    QDir blank, examples;
    if (!makeDir(QDir(root).filePath("BlankTextures"), blank) ||
        !makeDir(QDir(root).filePath("Examples"), examples))
        return 1;

    bool ok = true;
    ok &= write(solid(qRgb(0, 0, 0)), blank, "Black.png");
    ok &= write(solid(qRgb(255, 255, 255)), blank, "White.png");
    ok &= write(solid(qRgb(128, 128, 255)), blank, "NormalBlue.png");

    ok &= write(diffuse(), examples, "ExampleHead_Diffuse.png");
    ok &= write(profile({-1.0, 0.0, 0.0}), examples, "ExampleHead_Left.png");
    ok &= write(profile({1.0, 0.0, 0.0}), examples, "ExampleHead_Right.png");
    ok &= write(profile({0.0, 1.0, 0.0}), examples, "ExampleHead_Top.png");
    ok &= write(profile({0.0, -1.0, 0.0}), examples, "ExampleHead_Bottom.png");
    return ok ? 0 : 1;
}
