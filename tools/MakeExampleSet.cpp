// Writes the blank textures and the example head set into a resources folder.
//
// The head is an analytic height field, so its lighting profiles are exact
// renders of one known surface: a processed normal map can be compared with
// the normals used here. The material maps (diffuse, specular, emissive, flow)
// are decided by the same layers as the height, so colour edges sit exactly on
// the shapes. Everything is deterministic; rerunning the tool reproduces the
// committed files byte for byte.

#include "ExampleRig.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

namespace
{

constexpr int kBlankSize = 16;
constexpr int kHeadSize = 512;
constexpr double kPi = 3.14159265358979323846;

// --- Geometry --------------------------------------------------------------
// Coordinates are normalised: u in [-1, 1] left to right, v in [-1, 1] bottom
// to top, and heights use the same unit so normals are not distorted.

constexpr double kHeadCy = 0.12; // centre of the skull ellipse
constexpr double kHeadA = 0.52;  // half width
constexpr double kHeadB = 0.68;  // half height
constexpr double kHeadC = 0.50;  // depth toward the viewer
// The skull sits on a plinth this high so that it stands in front of the neck
// and ears everywhere it overlaps them, like a real chin and jaw line.
constexpr double kHeadZ = 0.20;
// Hair is a shell a little larger than the skull, so it has volume at the
// temples and overhangs the tops of the ears.
constexpr double kHairA = 0.575;
constexpr double kHairB = 0.73;
constexpr double kHairC = 0.56;
// Strands radiate from a crown just above the head, a little off centre so
// the fringe sweeps to one side.
constexpr double kCrownU = 0.10;
constexpr double kCrownV = 0.98;
constexpr double kStrands = 140.0;
constexpr double kNeckW = 0.26; // half width of the neck cylinder
constexpr double kNeckC = 0.18;
constexpr double kNeckBottom = -0.90;
constexpr double kEarU = 0.555;
constexpr double kEarV = 0.04;
constexpr double kEarA = 0.08;
constexpr double kEarB = 0.155;
constexpr double kEarZ = 0.03;
constexpr double kEarC = 0.13;
constexpr double kGemU = 0.575;
constexpr double kGemV = -0.175;
constexpr double kGemR = 0.04;
constexpr double kHookTop = -0.10;
constexpr double kEarringZ = 0.17;
constexpr double kEyeU = 0.19;
constexpr double kEyeV = 0.12;
constexpr double kCollarW = 0.42; // half width of the turtleneck
constexpr double kCollarBottom = -0.975;
constexpr double kCollarCorner = 0.09;
constexpr double kCollarRibs = 26.0;

double sq(double x)
{
    return x * x;
}

double smoothstep(double e0, double e1, double x)
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double gauss(double u, double v, double cu, double cv, double su, double sv)
{
    return std::exp(-0.5 * (sq((u - cu) / su) + sq((v - cv) / sv)));
}

double bump(double d, double s)
{
    return std::exp(-0.5 * sq(d / s));
}

// Half-ellipsoid of depth c over the ellipse (cu, cv, a, b); zero outside.
double dome(double u, double v, double cu, double cv, double a, double b, double c)
{
    const double q = 1.0 - sq((u - cu) / a) - sq((v - cv) / b);
    return q > 0.0 ? c * std::sqrt(q) : 0.0;
}

double ellipse(double u, double v, double cu, double cv, double a, double b)
{
    return sq((u - cu) / a) + sq((v - cv) / b);
}

// --- Hair ------------------------------------------------------------------

// Strand phase: its level lines are the strands, so the flow map and the
// ridges of the height field agree by construction.
double hairPhase(double u, double v)
{
    const double theta = std::atan2(u - kCrownU, kCrownV - v);
    return kStrands * theta + 2.0 * std::sin(5.0 * theta);
}

// Strands converge at the crown; fading them there keeps them wider than a
// few pixels.
double crownFade(double u, double v)
{
    return smoothstep(0.25, 0.45, std::hypot(u - kCrownU, kCrownV - v));
}

// Each strand gets its own thickness, so the hair does not look combed by a
// machine. The switch falls in the grooves, where the crest is flat zero.
double strandWeight(double phase)
{
    const auto k = static_cast<std::uint32_t>(std::lround(phase / (2.0 * kPi)) + 1000);
    const std::uint32_t h = (k * 2654435761u) >> 24;
    return 0.45 + 0.55 * h / 255.0;
}

// 0 in the grooves between strands, up to 1 on their crests.
double strandCrest(double u, double v)
{
    const double phase = hairPhase(u, v);
    return sq(0.5 + 0.5 * std::cos(phase)) * strandWeight(phase);
}

double hairline(double u, double v)
{
    const double base = 0.40 - 0.35 * sq(u / kHeadA) - 0.03 * bump(u, 0.05);
    return base - 0.02 * strandCrest(u, v); // strand tips fall onto the forehead
}

bool insideHair(double u, double v)
{
    return ellipse(u, v, 0.0, kHeadCy, kHairA, kHairB) < 1.0 && v > hairline(u, v);
}

// --- Face ------------------------------------------------------------------

double browArch(double au)
{
    return 0.218 + 0.03 * (1.0 - sq((au - kEyeU) / 0.11));
}

double browWeight(double au, double v)
{
    return bump(v - browArch(au), 0.011) * smoothstep(0.115, 0.085, std::abs(au - kEyeU));
}

double eyeOpening(double au, double v)
{
    return ellipse(au, v, kEyeU, kEyeV, 0.085, 0.038);
}
double irisRadius(double au, double v)
{
    return ellipse(au, v, kEyeU, kEyeV, 0.035, 0.035);
}

double eyes(double au, double v)
{
    double h = -0.05 * gauss(au, v, kEyeU, kEyeV, 0.07, 0.05); // sockets
    const double q = eyeOpening(au, v);
    if (q < 1.0)
        h += 0.02 * std::sqrt(1.0 - q); // eyeball
    const double qi = irisRadius(au, v);
    if (qi < 1.0)
        h += 0.005 * std::sqrt(1.0 - qi); // cornea
    // Lids: a rim around the opening, heavier above.
    const double rim = bump(std::sqrt(q) - 1.12, 0.12);
    h += (v > kEyeV ? 0.014 : 0.006) * rim;
    return h;
}

double nose(double u, double v)
{
    const double au = std::abs(u);
    double h = 0.075 * gauss(u, v, 0.0, 0.0, 0.038, 0.13); // bridge
    h += 0.05 * gauss(u, v, 0.0, -0.09, 0.045, 0.04);      // tip
    h += 0.03 * gauss(au, v, 0.055, -0.115, 0.028, 0.025); // wings
    h -= 0.035 * gauss(au, v, 0.033, -0.132, 0.016, 0.01); // nostrils
    return h;
}

double mouth(double u, double v)
{
    double h = 0.02 * gauss(u, v, 0.0, -0.283, 0.085, 0.016); // upper lip
    h += 0.026 * gauss(u, v, 0.0, -0.322, 0.075, 0.02);       // lower lip
    h -= 0.014 * gauss(u, v, 0.0, -0.302, 0.1, 0.005);        // parting
    h -= 0.007 * gauss(u, v, 0.0, -0.235, 0.012, 0.03);       // philtrum
    return h;
}

double skullBase(double u, double v)
{
    return dome(u, v, 0.0, kHeadCy, kHeadA, kHeadB, kHeadC);
}

double skull(double u, double v)
{
    const double base = skullBase(u, v);
    if (base <= 0.0)
        return 0.0;

    const double au = std::abs(u);
    double face = nose(u, v) + eyes(au, v) + mouth(u, v);
    face += 0.04 * gauss(u, v, 0.0, 0.21, 0.30, 0.035);   // brow ridge
    face += 0.02 * browWeight(au, v);                     // brows
    face += 0.02 * gauss(au, v, 0.28, -0.12, 0.10, 0.10); // cheeks
    face += 0.03 * gauss(u, v, 0.0, -0.45, 0.12, 0.06);   // chin

    // Let the features die out before the rim so the outline stays an ellipse.
    const double fade = smoothstep(0.0, 0.25, base / kHeadC);
    return kHeadZ + base + fade * face;
}

double hair(double u, double v)
{
    if (!insideHair(u, v))
        return 0.0;
    const double base = skullBase(u, v);
    const double shell = dome(u, v, 0.0, kHeadCy, kHairA, kHairB, kHairC);
    // Thin at the hairline so the skin shows a small step there, not a cliff.
    const double w = smoothstep(0.0, 0.06, v - hairline(u, v));
    const double fade = crownFade(u, v);
    const double strands = 0.012 * strandCrest(u, v) * fade;
    const double locks = 0.016 * (0.5 + 0.5 * std::cos(hairPhase(u, v) / 9.0)) * fade;
    return kHeadZ + base + w * (std::max(shell - base, 0.0) + strands + locks);
}

// --- Ears, earrings, neck, collar ------------------------------------------

double earRadius(double au, double v)
{
    return std::sqrt(ellipse(au, v, kEarU, kEarV, kEarA, kEarB));
}
double conchaWeight(double au, double v)
{
    return gauss(au, v, kEarU - 0.008, kEarV + 0.01, 0.03, 0.06);
}

double ears(double u, double v)
{
    const double au = std::abs(u);
    const double d = dome(au, v, kEarU, kEarV, kEarA, kEarB, kEarC);
    if (d <= 0.0)
        return 0.0;
    const double helix = 0.022 * bump(earRadius(au, v) - 0.8, 0.07);
    return kEarZ + d + helix - 0.04 * conchaWeight(au, v);
}

bool insideGem(double au, double v)
{
    return ellipse(au, v, kGemU, kGemV, kGemR, kGemR) < 1.0;
}
bool insideHook(double au, double v)
{
    return std::abs(au - kGemU) < 0.006 && v < kHookTop && v > kGemV;
}

double earrings(double u, double v)
{
    const double au = std::abs(u);
    if (insideGem(au, v))
    {
        // Faceted: a pyramid over a square turned 45 degrees reads as a gem.
        const double facet = 1.0 - (std::abs(au - kGemU) + std::abs(v - kGemV)) / (1.5 * kGemR);
        return kEarringZ + 0.02 * std::max(facet, 0.0) +
               dome(au, v, kGemU, kGemV, kGemR, kGemR, 0.012);
    }
    if (insideHook(au, v))
        return kEarringZ + 0.004 * std::sqrt(std::max(0.0, 1.0 - sq((au - kGemU) / 0.006)));
    return 0.0;
}

// Defined for every v: the silhouette, not the height, ends the neck, so
// finite differences at its bottom row see no step.
double neck(double u)
{
    const double q = 1.0 - sq(u / kNeckW);
    return q > 0.0 ? kNeckC * std::sqrt(q) : 0.0;
}

double collarTop(double u)
{
    return -0.70 + 0.08 * sq(u / kCollarW);
}

bool insideCollar(double u, double v)
{
    const double au = std::abs(u);
    if (au >= kCollarW || v >= collarTop(u) || v <= kCollarBottom)
        return false;
    const double cu = kCollarW - kCollarCorner, cv = kCollarBottom + kCollarCorner;
    return au < cu || v > cv || ellipse(au, v, cu, cv, kCollarCorner, kCollarCorner) < 1.0;
}

double ribPhase(double u)
{
    return kCollarRibs * std::asin(std::clamp(u / kCollarW, -1.0, 1.0));
}

// The rolled band at the top of the collar; ribs run below it.
double rollWeight(double u, double v)
{
    return bump(v - (collarTop(u) - 0.045), 0.03);
}
double ribWeight(double u, double v)
{
    return smoothstep(-0.09, -0.13, v - collarTop(u));
}

double collar(double u, double v)
{
    if (!insideCollar(u, v))
        return 0.0;
    const double body = 0.04 + 0.28 * std::sqrt(std::max(0.0, 1.0 - sq(u / kCollarW)));
    const double roll = 0.04 * rollWeight(u, v);
    const double fold = -0.012 * bump(v - (collarTop(u) - 0.095), 0.01);
    const double ribs = 0.007 * (0.5 + 0.5 * std::cos(ribPhase(u))) * ribWeight(u, v);
    return body + roll + fold + ribs;
}

bool insideEar(double u, double v)
{
    return earRadius(std::abs(u), v) < 1.0;
}
bool insideNeck(double u, double v)
{
    return std::abs(u) < kNeckW && v > kNeckBottom && v < kHeadCy;
}

// --- Layers ----------------------------------------------------------------

enum class Layer
{
    None,
    Hair,
    Skull,
    Ear,
    Earring,
    Neck,
    Collar
};

struct Surface
{
    Layer layer;
    double height;
};

// The visible layer is the one nearest the viewer; ties go to the earlier
// one so hair wins over the skull it lies on.
Surface surfaceAt(double u, double v)
{
    const Surface layers[] = {
        {Layer::Hair, hair(u, v)},        {Layer::Skull, skull(u, v)},
        {Layer::Earring, earrings(u, v)}, {Layer::Ear, insideEar(u, v) ? ears(u, v) : 0.0},
        {Layer::Collar, collar(u, v)},    {Layer::Neck, insideNeck(u, v) ? neck(u) : 0.0},
    };
    Surface best{Layer::None, 0.0};
    for (const Surface& s : layers)
    {
        if (s.height > best.height)
            best = s;
    }
    // The neck's height is zero on its own rim; it is still there.
    if (best.layer == Layer::None && insideNeck(u, v))
        best.layer = Layer::Neck;
    return best;
}

double height(double u, double v)
{
    return surfaceAt(u, v).height;
}

struct Vec3
{
    double x, y, z;
};

// x right, y up, z toward the viewer.
Vec3 normalAt(double u, double v)
{
    const double e = 0.5 / (kHeadSize / 2.0); // half a pixel
    const double dhdu = (height(u + e, v) - height(u - e, v)) / (2.0 * e);
    const double dhdv = (height(u, v + e) - height(u, v - e)) / (2.0 * e);
    const double len = std::sqrt(dhdu * dhdu + dhdv * dhdv + 1.0);
    return {-dhdu / len, -dhdv / len, 1.0 / len};
}

// Pixel centre to normalised coordinates; row 0 is the top (v = +1).
double toU(int x)
{
    return (x + 0.5) / (kHeadSize / 2.0) - 1.0;
}
double toV(int y)
{
    return 1.0 - (y + 0.5) / (kHeadSize / 2.0);
}

// --- Materials -------------------------------------------------------------

enum class Material
{
    None,
    Skin,
    SkinShade,
    EarInner,
    Hair,
    HairStreak,
    Brow,
    EyeWhite,
    Iris,
    Pupil,
    UpperLip,
    LowerLip,
    Mouth,
    Nostril,
    Gold,
    Gem,
    Collar,
    CollarRib,
};

Material faceMaterial(double u, double v)
{
    const double au = std::abs(u);
    if (eyeOpening(au, v) < 1.0)
    {
        const double qi = irisRadius(au, v);
        return qi < 0.3 ? Material::Pupil : qi < 1.0 ? Material::Iris : Material::EyeWhite;
    }
    if (browWeight(au, v) > 0.45)
        return Material::Brow;
    if (gauss(au, v, 0.033, -0.132, 0.016, 0.01) > 0.5)
        return Material::Nostril;
    if (ellipse(u, v, 0.0, -0.302, 0.095, 0.04) < 1.0)
    {
        if (std::abs(v + 0.302) < 0.0045 && std::abs(u) < 0.085)
            return Material::Mouth;
        return v > -0.302 ? Material::UpperLip : Material::LowerLip;
    }
    return Material::Skin;
}

Material materialAt(double u, double v)
{
    const double au = std::abs(u);
    switch (surfaceAt(u, v).layer)
    {
    case Layer::None:
        return Material::None;
    case Layer::Hair:
        return strandCrest(u, v) * crownFade(u, v) > 0.6 ? Material::HairStreak : Material::Hair;
    case Layer::Skull:
        return faceMaterial(u, v);
    case Layer::Ear:
        return conchaWeight(au, v) > 0.45 ? Material::EarInner : Material::Skin;
    case Layer::Earring:
        return insideGem(au, v) ? Material::Gem : Material::Gold;
    case Layer::Neck:
        return Material::SkinShade;
    case Layer::Collar:
        return ribWeight(u, v) > 0.5 && std::cos(ribPhase(u)) > 0.2 ? Material::CollarRib
                                                                    : Material::Collar;
    }
    return Material::None;
}

struct Look
{
    QRgb diffuse;
    QRgb specular; // strength in the colour, gloss in the alpha
};

// Diffuse colours are flat, decided per pixel centre with no blending, so the
// palette stays this handful plus transparent. In Material order.
const Look kLooks[] = {
    {qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0)},                 // None
    {qRgba(226, 178, 146, 255), qRgba(40, 36, 34, 40)},     // Skin
    {qRgba(198, 150, 120, 255), qRgba(40, 36, 34, 40)},     // SkinShade
    {qRgba(204, 140, 118, 255), qRgba(40, 36, 34, 40)},     // EarInner
    {qRgba(92, 58, 36, 255), qRgba(120, 110, 100, 130)},    // Hair
    {qRgba(128, 86, 52, 255), qRgba(120, 110, 100, 130)},   // HairStreak
    {qRgba(62, 38, 24, 255), qRgba(50, 46, 42, 60)},        // Brow
    {qRgba(244, 242, 236, 255), qRgba(240, 240, 240, 245)}, // EyeWhite
    {qRgba(58, 108, 160, 255), qRgba(240, 240, 240, 245)},  // Iris
    {qRgba(22, 26, 34, 255), qRgba(240, 240, 240, 245)},    // Pupil
    {qRgba(166, 74, 78, 255), qRgba(170, 150, 150, 170)},   // UpperLip
    {qRgba(188, 90, 92, 255), qRgba(170, 150, 150, 170)},   // LowerLip
    {qRgba(96, 36, 42, 255), qRgba(60, 50, 50, 80)},        // Mouth
    {qRgba(150, 96, 80, 255), qRgba(40, 36, 34, 40)},       // Nostril
    {qRgba(214, 172, 64, 255), qRgba(255, 214, 130, 220)},  // Gold
    {qRgba(70, 200, 230, 255), qRgba(255, 255, 255, 255)},  // Gem
    {qRgba(52, 98, 122, 255), qRgba(24, 26, 28, 20)},       // Collar
    {qRgba(42, 82, 104, 255), qRgba(24, 26, 28, 20)},       // CollarRib
};
static_assert(std::size(kLooks) == static_cast<std::size_t>(Material::CollarRib) + 1,
              "one look per material");

const Look& lookOf(Material m)
{
    return kLooks[static_cast<std::size_t>(m)];
}

// --- Images ----------------------------------------------------------------

QImage solid(QRgb colour)
{
    QImage img(kBlankSize, kBlankSize, QImage::Format_RGB888);
    img.fill(QColor(colour));
    return img;
}

class HeadSampler
{
public:
    HeadSampler() : normals(kHeadSize * kHeadSize), materials(kHeadSize * kHeadSize)
    {
        for (int y = 0; y < kHeadSize; ++y)
        {
            for (int x = 0; x < kHeadSize; ++x)
            {
                const double u = toU(x), v = toV(y);
                materials[index(x, y)] = materialAt(u, v);
                normals[index(x, y)] = normalAt(u, v);
            }
        }
    }

    Material material(int x, int y) const { return materials[index(x, y)]; }
    const Vec3& normal(int x, int y) const { return normals[index(x, y)]; }

private:
    static size_t index(int x, int y) { return static_cast<size_t>(y) * kHeadSize + x; }

    std::vector<Vec3> normals;
    std::vector<Material> materials;
};

uchar toByte(double value)
{
    return static_cast<uchar>(std::lround(255.0 * std::clamp(value, 0.0, 1.0)));
}

// White matte plaster lit from one side; no cast shadows, so opposite
// profiles differ exactly by the normal.
QImage profile(const HeadSampler& head, const Vec3& light)
{
    QImage img(kHeadSize, kHeadSize, QImage::Format_Grayscale8);
    for (int y = 0; y < kHeadSize; ++y)
    {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < kHeadSize; ++x)
        {
            const Vec3& n = head.normal(x, y);
            const bool inside = head.material(x, y) != Material::None;
            row[x] = inside ? toByte(n.x * light.x + n.y * light.y + n.z * light.z) : 0;
        }
    }
    return img;
}

template <typename PixelOf> QImage colourMap(const HeadSampler& head, PixelOf pixelOf)
{
    QImage img(kHeadSize, kHeadSize, QImage::Format_ARGB32);
    for (int y = 0; y < kHeadSize; ++y)
    {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kHeadSize; ++x)
            row[x] = pixelOf(head.material(x, y), toU(x), toV(y));
    }
    return img;
}

// The gems glow, brightest at their centre; everything else is dark.
QRgb emissiveAt(Material m, double u, double v)
{
    if (m != Material::Gem)
        return qRgb(0, 0, 0);
    const double r = std::sqrt(ellipse(std::abs(u), v, kGemU, kGemV, kGemR, kGemR));
    const double glow = 1.0 - 0.6 * r;
    return qRgb(toByte(0.35 * glow), toByte(0.95 * glow), toByte(glow));
}

// Grey whose contours run along the grain: hair strands, brow hairs and the
// collar's ribs. Elsewhere a flat grey, which carries no direction.
QRgb flowAt(Material m, double u, double v)
{
    double grey = 0.5;
    switch (m)
    {
    case Material::Hair:
    case Material::HairStreak:
        grey += 0.45 * std::sin(hairPhase(u, v)) * crownFade(u, v);
        break;
    case Material::Brow:
        grey += 0.45 * std::sin(60.0 * (v - browArch(std::abs(u))));
        break;
    case Material::Collar:
    case Material::CollarRib:
        grey += 0.45 * std::sin(ribPhase(u));
        break;
    default:
        break;
    }
    const uchar g = toByte(grey);
    return qRgb(g, g, g);
}

bool write(const QImage& img, const QDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    if (!img.save(path, "PNG"))
    {
        std::fprintf(stderr, "vantor_make_examples: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool makeDir(const QString& path, QDir& out)
{
    if (!QDir().mkpath(path))
    {
        std::fprintf(stderr, "vantor_make_examples: cannot create %s\n", qPrintable(path));
        return false;
    }
    out = QDir(path);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <resources-dir>\n",
                     argc > 0 ? argv[0] : "vantor_make_examples");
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

    const HeadSampler head;
    const auto diffuse = [](Material m, double, double) { return lookOf(m).diffuse; };
    const auto specular = [](Material m, double, double) { return lookOf(m).specular; };
    ok &= write(colourMap(head, diffuse), examples, "ExampleHead_Diffuse.png");
    ok &= write(colourMap(head, specular), examples, "ExampleHead_Specular.png");
    ok &= write(colourMap(head, emissiveAt).convertToFormat(QImage::Format_RGB888), examples,
                "ExampleHead_Emissive.png");
    ok &= write(colourMap(head, flowAt).convertToFormat(QImage::Format_Grayscale8), examples,
                "ExampleHead_Flow.png");
    ok &= write(profile(head, {-1.0, 0.0, 0.0}), examples, "ExampleHead_Left.png");
    ok &= write(profile(head, {1.0, 0.0, 0.0}), examples, "ExampleHead_Right.png");
    ok &= write(profile(head, {0.0, 1.0, 0.0}), examples, "ExampleHead_Top.png");
    ok &= write(profile(head, {0.0, -1.0, 0.0}), examples, "ExampleHead_Bottom.png");
    ok &= write(profile(head, {0.0, 0.0, 1.0}), examples, "ExampleHead_Front.png");
    ok &= WriteExampleRig(examples);
    return ok ? 0 : 1;
}
