/*
 * Runs one of four GIF readers over a file and brings its answer into the common units of
 * DecodedGif. Qt reads in this process; the others are child processes started through Run, whose
 * printed text is matched or split into fields. ImageMagick and Pillow also hand over pixels, as
 * raw files in a temporary folder that lives until they are read back. A tool that can't be found
 * sets missing, and a failed run sets error and returns early with the remaining fields at their
 * defaults.
 */
#include "GifDecoders.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>

namespace
{
// exitCode stays -1 if the program never started and is set to -1 if it crashed, so callers need
// only test for nonzero.
struct ToolRun
{
    bool started = false;
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun Run(const QString& program, const QStringList& arguments)
{
    ToolRun run;
    QProcess process;
    process.start(program, arguments);
    // Both waits are in milliseconds: one minute to start, five to finish.
    if (!process.waitForStarted(60000))
        return run;
    run.started = true;
    process.waitForFinished(300000);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The order of the names is the order of preference; the result is empty if none is found.
QString FirstExecutable(const QStringList& names)
{
    for (const QString& name : names)
    {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

// Copies row by row, so the result is packed at width * 4 bytes per row whatever stride the image
// has. A 7x3 image gives 84 bytes.
std::vector<std::uint8_t> Rgba(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rgba.width()) * rgba.height() * 4);
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(&bytes[static_cast<std::size_t>(y) * rgba.width() * 4], rgba.constScanLine(y),
                    static_cast<std::size_t>(rgba.width()) * 4);
    return bytes;
}

// An unreadable file gives an empty vector, which then fails the comparison of pixels instead of
// stopping the decoder here.
std::vector<std::uint8_t> RawFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

DecodedGif WithQt(const std::string& path)
{
    DecodedGif gif;
    QImageReader reader(QString::fromStdString(path), "gif");
    gif.frameCount = reader.imageCount();
    // Qt counts -1 for looping forever and 0 for no looping extension.
    const int loops = reader.loopCount();
    // Swaps the two special values: -1 becomes 0, 0 becomes -1, and a count such as 3 stays.
    gif.loopCount = loops == -1 ? 0 : loops == 0 ? -1 : loops;
    for (int i = 0; i < gif.frameCount; ++i)
    {
        const QImage frame = reader.read();
        if (frame.isNull())
        {
            gif.error = "frame " + std::to_string(i) + ": " + reader.errorString().toStdString();
            return gif;
        }
        gif.width = frame.width();
        gif.height = frame.height();
        // Qt gives milliseconds, so 50 becomes 5 hundredths.
        gif.delays.push_back(reader.nextImageDelay() / 10);
        gif.shown.push_back(Rgba(frame));
    }
    return gif;
}

// gifsicle's description of the file; it reads every frame's data to give it and
// warns about anything malformed.
DecodedGif WithGifsicle(const std::string& path)
{
    DecodedGif gif;
    const QString program = FirstExecutable({"gifsicle"});
    if (program.isEmpty())
    {
        gif.missing = true;
        return gif;
    }
    const ToolRun run = Run(program, {"--info", QString::fromStdString(path)});
    // Any text on the error stream counts as a failure, even with exit code 0, so a mere warning
    // about the file fails the check.
    if (run.exitCode != 0 || !run.err.isEmpty())
    {
        gif.error = (run.err + run.out).toStdString();
        return gif;
    }
    // The optional "s" lets the pattern match both "1 image" and "30 images".
    const QRegularExpressionMatch count = QRegularExpression("(\\d+) images?").match(run.out);
    gif.frameCount = count.hasMatch() ? count.captured(1).toInt() : 0;
    const QRegularExpressionMatch screen =
        QRegularExpression("logical screen (\\d+)x(\\d+)").match(run.out);
    gif.width = screen.captured(1).toInt();
    gif.height = screen.captured(2).toInt();
    // Without this text loopCount keeps its default of -1.
    if (run.out.contains("loop forever"))
        gif.loopCount = 0;
    // One match per image, from its "+ image #n" to the end of that line, which keeps the flags in
    // frame order. The transparent entry looked for is index 0, the one the encoder uses.
    auto images = QRegularExpression("\\+ image #\\d+ [^\\n]*").globalMatch(run.out);
    while (images.hasNext())
        gif.hasTransparency.push_back(images.next().captured(0).contains("transparent 0"));
    // Whole seconds and two decimals are captured apart, which avoids floating point: "0.05" gives
    // 0 * 100 + 5 = 5.
    auto delays = QRegularExpression("delay (\\d+)\\.(\\d\\d)s").globalMatch(run.out);
    while (delays.hasNext())
    {
        const QRegularExpressionMatch d = delays.next();
        gif.delays.push_back(d.captured(1).toInt() * 100 + d.captured(2).toInt());
    }
    return gif;
}

DecodedGif WithImageMagick(const std::string& path)
{
    DecodedGif gif;
    // Both tools are needed: one describes the frames, the other extracts their pixels.
    const QString identify = FirstExecutable({"identify-im6.q16", "identify"});
    const QString convert = FirstExecutable({"convert-im6.q16", "magick"});
    if (identify.isEmpty() || convert.isEmpty())
    {
        gif.missing = true;
        return gif;
    }
    const QString file = QString::fromStdString(path);
    // The doubled backslash passes \n on to identify, which turns it into a line break after each
    // frame. A frame of 300x2 shown for 5 hundredths prints "300 2 5".
    const ToolRun frames = Run(identify, {"-format", "%w %h %T\\n", file});
    if (frames.exitCode != 0 || !frames.err.isEmpty())
    {
        gif.error = (frames.err + frames.out).toStdString();
        return gif;
    }
    const QStringList lines = frames.out.split('\n', Qt::SkipEmptyParts);
    gif.frameCount = lines.size();
    // Each line overwrites width and height, so the last frame's size remains.
    for (const QString& line : lines)
    {
        const QStringList f = line.split(' ');
        gif.width = f.value(0).toInt();
        gif.height = f.value(1).toInt();
        gif.delays.push_back(f.value(2).toInt());
    }
    // The looping extension shows only in the long description, as "Iterations: n".
    const ToolRun first = Run(identify, {"-verbose", file + "[0]"});
    // Frame 0 alone is described, which is enough for a value that belongs to the whole file. With
    // no match loopCount stays -1.
    const QRegularExpressionMatch loops = QRegularExpression("Iterations: (\\d+)").match(first.out);
    if (loops.hasMatch())
        gif.loopCount = loops.captured(1).toInt();
    // Must outlive the RawFile calls below, as its destructor deletes the files.
    QTemporaryDir dir;
    // +adjoin writes one file per frame, with %d counting from 0; 8-bit depth makes each pixel
    // four bytes, as ExpectPixels assumes.
    const ToolRun alone =
        Run(convert, {file, "+adjoin", "-depth", "8", "rgba:" + dir.filePath("alone-%d.rgba")});
    // -coalesce lays each frame over the ones before it, giving what a viewer shows and not the
    // frame alone.
    const ToolRun shown = Run(convert, {file, "-coalesce", "+adjoin", "-depth", "8",
                                        "rgba:" + dir.filePath("shown-%d.rgba")});
    if (alone.exitCode != 0 || shown.exitCode != 0)
    {
        gif.error = (alone.err + shown.err).toStdString();
        return gif;
    }
    for (int i = 0; i < gif.frameCount; ++i)
    {
        gif.alone.push_back(RawFile(dir.filePath(QString("alone-%1.rgba").arg(i))));
        gif.shown.push_back(RawFile(dir.filePath(QString("shown-%1.rgba").arg(i))));
    }
    return gif;
}

// Takes the GIF as argument 1 and the output folder as argument 2. Each printed line starts with a
// tag that WithPillow switches on, and frame i goes to "i.rgba". A missing loop entry prints -1,
// which is already DecodedGif's value for no looping.
const char* const pillowProbe = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
print("size", im.size[0], im.size[1])
print("frames", im.n_frames)
print("loop", im.info.get("loop", -1))
for i in range(im.n_frames):
    im.seek(i)
    print("duration", im.info.get("duration", -1))
    with open("%s/%d.rgba" % (sys.argv[2], i), "wb") as out:
        out.write(im.convert("RGBA").tobytes())
)";

// Pillow from Debian's package, not whichever python comes first on the path.
DecodedGif WithPillow(const std::string& path)
{
    DecodedGif gif;
    const QString python = "/usr/bin/python3";
    // An interpreter that can't import PIL counts as not installed, so the check is skipped and
    // not failed.
    if (!QFile::exists(python) || Run(python, {"-c", "import PIL"}).exitCode != 0)
    {
        gif.missing = true;
        return gif;
    }
    QTemporaryDir dir;
    const ToolRun run = Run(python, {"-c", pillowProbe, QString::fromStdString(path), dir.path()});
    if (run.exitCode != 0 || !run.err.isEmpty())
    {
        gif.error = (run.err + run.out).toStdString();
        return gif;
    }
    // Duration lines come in frame order, so appending keeps delays aligned with frames. They are
    // in milliseconds, hence the division by 10.
    for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts))
    {
        const QStringList f = line.split(' ');
        if (f[0] == "size")
        {
            gif.width = f.value(1).toInt();
            gif.height = f.value(2).toInt();
        }
        else if (f[0] == "frames")
            gif.frameCount = f.value(1).toInt();
        else if (f[0] == "loop")
            gif.loopCount = f.value(1).toInt();
        else if (f[0] == "duration")
            gif.delays.push_back(f.value(1).toInt() / 10);
    }
    for (int i = 0; i < gif.frameCount; ++i)
        gif.shown.push_back(RawFile(dir.filePath(QString("%1.rgba").arg(i))));
    return gif;
}
} // namespace

const char* DecoderName(GifDecoder decoder)
{
    switch (decoder)
    {
    case GifDecoder::Qt:
        return "Qt";
    case GifDecoder::Gifsicle:
        return "gifsicle";
    case GifDecoder::ImageMagick:
        return "ImageMagick";
    case GifDecoder::Pillow:
        return "Pillow";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

DecodedGif DecodeGif(GifDecoder decoder, const std::string& path)
{
    switch (decoder)
    {
    case GifDecoder::Qt:
        return WithQt(path);
    case GifDecoder::Gifsicle:
        return WithGifsicle(path);
    case GifDecoder::ImageMagick:
        return WithImageMagick(path);
    case GifDecoder::Pillow:
        return WithPillow(path);
    }
    return {};
}
