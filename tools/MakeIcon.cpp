// Draws the application icon at every size the desktop's icon theme asks for:
//   vantor_make_icon <out folder> <name> <size>...
// writes <out folder>/<size>x<size>/apps/<name>.png. Each size is painted from the same
// shapes, not scaled from a bitmap, so the small ones stay sharp.

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <cstdlib>

namespace
{
// The design is laid out on a 256-unit square.
void Paint(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QPainterPath tile;
    tile.addRoundedRect(QRectF(12, 12, 232, 232), 44, 44);
    QLinearGradient backdrop(0, 12, 0, 244);
    backdrop.setColorAt(0, QColor(58, 64, 92));
    backdrop.setColorAt(1, QColor(26, 28, 44));
    painter.fillPath(tile, backdrop);

    // A sphere shaded like its own normal map: red to the right, green up, blue to the viewer.
    QRadialGradient normals(QPointF(128, 132), 92, QPointF(128, 132));
    normals.setColorAt(0, QColor(128, 128, 255));
    normals.setColorAt(0.75, QColor(150, 120, 230));
    normals.setColorAt(1, QColor(96, 72, 170));
    painter.setBrush(normals);
    painter.drawEllipse(QPointF(128, 132), 92, 92);

    // The lit half: the same sphere under a light from the top left.
    QPainterPath sphere;
    sphere.addEllipse(QPointF(128, 132), 92, 92);
    QPainterPath litHalf;
    litHalf.moveTo(36, 132);
    litHalf.cubicTo(36, 60, 90, 40, 128, 40);
    litHalf.lineTo(128, 224);
    litHalf.cubicTo(70, 224, 36, 190, 36, 132);
    QRadialGradient light(QPointF(96, 96), 130, QPointF(86, 84));
    light.setColorAt(0, QColor(255, 244, 214));
    light.setColorAt(0.45, QColor(232, 170, 96));
    light.setColorAt(1, QColor(96, 48, 40));
    painter.fillPath(sphere.intersected(litHalf), light);

    // The light itself.
    painter.setBrush(QColor(255, 236, 160));
    painter.drawEllipse(QPointF(206, 52), 18, 18);
}

bool WriteSize(const QString& folder, const QString& name, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.scale(size / 256.0, size / 256.0);
        Paint(painter);
    }
    const QString dir = QString("%1/%2x%2/apps").arg(folder).arg(size);
    if (!QDir().mkpath(dir))
        return false;
    return image.save(dir + "/" + name + ".png");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: vantor_make_icon <out folder> <name> <size>...\n");
        return 2;
    }
    for (int i = 3; i < argc; ++i)
    {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024 || !WriteSize(argv[1], argv[2], size))
        {
            std::fprintf(stderr, "vantor_make_icon: cannot write the %s icon\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
