// Writes the decorative arrows of the main window into <resources>/UIArrows.
//
// Each arrow is one antialiased polygon (shaft and head) in a soft grey, so it
// reads on both light and dark styles. The output is deterministic.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QString>

#include <cmath>
#include <cstdio>

namespace
{

const QColor kArrowColour(96, 104, 116);

// A right-pointing arrow from (0, 0) to (length, 0), shaft half-width w, head size h.
QPolygonF RightArrow(double length, double w, double h)
{
    return QPolygonF({{0, -w},
                      {length - h, -w},
                      {length - h, -h * 0.75},
                      {length, 0},
                      {length - h, h * 0.75},
                      {length - h, w},
                      {0, w}});
}

// Draws the arrow centred in a width x height picture, turned by angle degrees.
QImage Draw(int width, int height, double length, double angle)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kArrowColour);
    painter.translate(width / 2.0, height / 2.0);
    painter.rotate(angle);
    painter.translate(-length / 2.0, 0);
    painter.drawPolygon(RightArrow(length, 3, 11));
    painter.end();
    return image;
}

bool Save(const QImage& image, const QString& folder, const char* name)
{
    const QString path = folder + "/" + name;
    if (image.save(path))
        return true;
    std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + "/UIArrows";
    QDir().mkpath(folder);
    const double diagonal = 56 * std::sqrt(2.0) - 12;
    bool ok = Save(Draw(48, 32, 44, 0), folder, "RightArrow.png");
    ok = Save(Draw(128, 32, 124, 0), folder, "LongRightArrow.png") && ok;
    ok = Save(Draw(32, 48, 44, -90), folder, "UpArrow.png") && ok;
    ok = Save(Draw(56, 56, diagonal, 135), folder, "DownLeftArrow.png") && ok;
    return ok ? 0 : 1;
}
