// Copies every PNG file of a folder into another, scaled to size x size, each in the
// colour format it had: the example set at the sizes the batch tool is timed at.
//   vantor_scale_set <from dir> <to dir> <size>

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s <from dir> <to dir> <size>\n", argv[0]);
        return 2;
    }
    const QDir from(QString::fromLocal8Bit(argv[1]));
    const QString to = QString::fromLocal8Bit(argv[2]);
    const int size = std::atoi(argv[3]);
    if (size <= 0 || !from.exists() || !QDir().mkpath(to))
        return 2;
    for (const QString& name : from.entryList({"*.png"}, QDir::Files))
    {
        const QImage image(from.filePath(name));
        if (image.isNull())
            return 1;
        const QImage scaled =
            image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(image.format());
        if (!scaled.save(to + "/" + name))
            return 1;
    }
    return 0;
}
