/*
 * Keeps a picture as Qt planes (colour, an optional separate alpha and an optional 16-bit grey)
 * and moves pixels between them, files and plain buffers. Loading goes from Decode through
 * TakePlanes, which settles the colour format the row readers rely on. Writers first bring the
 * planes into a layout that can hold the new values, drop or rebuild the 16-bit plane so that it
 * never shows old pixels, and raise the revision. Saving joins the planes row by row, encodes the
 * whole file in memory and only then replaces the target.
 */
#include "Image.h"

#include "FileResolution.h"
#include "MathFunctions.h"
#include "ParallelWork.h"
#include "PngReader.h"
#include "PngWriter.h"
#include "RegularFile.h"
#include "ReplacingFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include <unistd.h>

namespace
{
// The table is built once, on first use, and holds i / 255 for each byte, so 51 reads as 0.2 and
// 255 as 1. The bulk readers fetch it before their parallel loop and share it between the threads.
const std::array<float, 256>& ByteToFloat()
{
    static const std::array<float, 256> table = []
    {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[static_cast<std::size_t>(i)] = i / 255.0f;
        return t;
    }();
    return table;
}

// The byte a channel becomes when written, or -1 when the value is out of range
// (NaN included): the written pixel then falls back to black or transparent.
inline int ToByte(float v)
{
    // The product is cut, not rounded: 0.5 gives 127.5 and so 127. The bounds allow for that cut,
    // as -0.5 still becomes 0 and 255.9 becomes 255, while a value of 1.5 gives 382.5 and is
    // refused. The test is negated so that NaN, which fails every comparison, is refused too.
    float s = v * 255;
    if (!(s > -1.0f && s < 256.0f))
        return -1;
    return static_cast<int>(s);
}

// The alpha of pixel x: its own plane's, else the colour plane's when that holds one.
// The format is asked once per row by the callers: a call per pixel kept the loops from
// being split by format.
inline int AlphaAt(QImage::Format colourFormat, const uchar* alphaRow, const uchar* colourRow,
                   int x)
{
    // A separate alpha plane wins even over an ARGB32 colour plane, because StoreRgb overwrites
    // the alpha kept there.
    if (alphaRow)
        return alphaRow[x];
    if (colourFormat == QImage::Format_ARGB32)
        return qAlpha(reinterpret_cast<const QRgb*>(colourRow)[x]);
    return 255;
}

// The alphas of a row of w pixels as bytes, `step` bytes apart in out.
void AlphaRowBytes(QImage::Format colourFormat, const uchar* alphaRow, const uchar* colourRow,
                   int w, uchar* out, int step)
{
    // With a step of 1 this fills a plain alpha row. With a step of 4 and out moved on by 3, the
    // same loops fill every fourth byte of an RGBA row, as CombinedRow needs.
    if (alphaRow)
        for (int x = 0; x < w; ++x)
            out[x * step] = alphaRow[x];
    else if (colourFormat == QImage::Format_ARGB32)
        for (int x = 0; x < w; ++x)
            out[x * step] = static_cast<uchar>(qAlpha(reinterpret_cast<const QRgb*>(colourRow)[x]));
    else
        for (int x = 0; x < w; ++x)
            out[x * step] = 255;
}

// A value as a 16-bit grey, rounded; out of range or NaN: 0.
inline std::uint16_t ToWord(float v)
{
    // Adding the half rounds to the nearest step: 0.5 gives 32768, and 1 gives 65535.5, which is
    // cut to 65535 and so still fits.
    if (!(v >= 0.0f && v <= 1.0f))
        return 0;
    return static_cast<std::uint16_t>(v * 65535.0f + 0.5f);
}

// Every 16-bit grey of the plane as a value, row-major.
void ReadFine(const QImage& fine, float* out)
{
    const int w = fine.width(), h = fine.height();
#pragma omp parallel for schedule(static) if (WorthThreads(w, h))
    for (int y = 0; y < h; ++y)
    {
        const auto* in = reinterpret_cast<const std::uint16_t*>(fine.constScanLine(y));
        float* o = out + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            o[x] = in[x] / 65535.0f;
    }
}

// Loaded planes are normalised to these formats, generated ones are RGB888.
inline void FetchRgb(QImage::Format format, const uchar* row, int x, int& r, int& g, int& b)
{
    switch (format)
    {
    case QImage::Format_RGB888:
        r = row[3 * x];
        g = row[3 * x + 1];
        b = row[3 * x + 2];
        return;
    case QImage::Format_Grayscale8:
        r = g = b = row[x];
        return;
    // RGB32 and ARGB32 both come here, as each pixel is one QRgb. A palette or 16-bit row would be
    // misread, which is why loaded pictures pass through NormalisedColourPlane first.
    default:
    {
        QRgb v = reinterpret_cast<const QRgb*>(row)[x];
        r = qRed(v);
        g = qGreen(v);
        b = qBlue(v);
        return;
    }
    }
}

inline void StoreRgb(QImage::Format format, uchar* row, int x, int r, int g, int b)
{
    switch (format)
    {
    case QImage::Format_RGB888:
        row[3 * x] = static_cast<uchar>(r);
        row[3 * x + 1] = static_cast<uchar>(g);
        row[3 * x + 2] = static_cast<uchar>(b);
        return;
    case QImage::Format_Grayscale8:
        // SetPixel brings only equal channels here, since PrepareForWrite turns the plane into
        // RGB888 for anything else. For equal channels qGray gives back that same value.
        row[x] = static_cast<uchar>(qGray(r, g, b));
        return;
    default:
        // qRgb sets the alpha to 255, so an ARGB32 pixel loses its own. PrepareForWrite has copied
        // all alphas into a separate plane by then.
        reinterpret_cast<QRgb*>(row)[x] = qRgb(r, g, b);
        return;
    }
}

// Converted a row at a time: Qt splits a large conversion over its thread pool and waits
// on a semaphore that is never released when no thread could be started.
QImage ConvertedWithoutThreads(const QImage& decoded, QImage::Format format)
{
    QImage converted(decoded.size(), format);
    if (converted.isNull())
        throw std::bad_alloc();
    const int w = decoded.width();
    for (int y = 0; y < decoded.height(); ++y)
    {
        // This wraps one row of the source in place, without copying it. The wrapper starts
        // without a colour table, and palette formats need one to find their colours.
        QImage row(decoded.constScanLine(y), w, 1, decoded.bytesPerLine(), decoded.format());
        row.setColorTable(decoded.colorTable());
        const QImage line = row.convertToFormat(format);
        if (line.isNull())
            throw std::bad_alloc();
        // Both lines have the same width and format, so Qt pads them alike and the full line can
        // be copied, padding included.
        std::memcpy(converted.scanLine(y), line.constScanLine(0),
                    static_cast<std::size_t>(converted.bytesPerLine()));
    }
    return converted;
}

QImage NormalisedColourPlane(const QImage& decoded)
{
    // The formats listed come back as they are, sharing their pixels with decoded until one side
    // is written to. Everything else becomes 32-bit, with alpha only if the source has it; 16-bit
    // grey therefore ends as RGB32 with 8 bits a channel.
    switch (decoded.format())
    {
    case QImage::Format_RGB888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_Grayscale8:
        return decoded;
    default:
        return ConvertedWithoutThreads(decoded, decoded.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                          : QImage::Format_RGB32);
    }
}

QImage AlphaOf(const QImage& colour)
{
    QImage alpha(colour.size(), QImage::Format_Grayscale8);
    if (alpha.isNull())
        throw std::bad_alloc();
    const bool hasAlpha = colour.format() == QImage::Format_ARGB32;
    const int w = colour.width(), h = colour.height();
    if (!hasAlpha)
    {
        alpha.fill(255);
        return alpha;
    }
    // bits() detaches the plane here, before the threads start, so that the loop needs only
    // pointer arithmetic and no thread calls a detaching QImage method.
    uchar* bits = alpha.bits();
    const std::size_t stride = static_cast<std::size_t>(alpha.bytesPerLine());
#pragma omp parallel for schedule(static) if (WorthThreads(w, h))
    for (int y = 0; y < h; ++y)
    {
        uchar* out = bits + static_cast<std::size_t>(y) * stride;
        const QRgb* in = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        for (int x = 0; x < w; ++x)
            out[x] = hasAlpha ? static_cast<uchar>(qAlpha(in[x])) : 255;
    }
    return alpha;
}
} // namespace

const float* Image::ByteValues()
{
    return ByteToFloat().data();
}

std::uint64_t Image::FreshRevision()
{
    // Each image's revisions start 2^32 past the previous image's.
    static std::atomic<std::uint64_t> next{1};
    // The first image starts at 1 and the second at 4294967297, so their numbers stay apart for
    // the first 2^32 changes of an image. Relaxed order is enough, because only the number itself
    // has to be unique and it guards no other data.
    return next.fetch_add(std::uint64_t(1) << 32, std::memory_order_relaxed);
}

Image::Image(int width, int height)
    : colourPlane(width, height, QImage::Format_RGB888),
      alphaPlane(width, height, QImage::Format_Grayscale8)
{
    // QImage reports a failed allocation with a null image; every writer below would
    // then write through a null scan line.
    if (width > 0 && height > 0 && (colourPlane.isNull() || alphaPlane.isNull()))
        throw std::bad_alloc();
}

// A file that cannot be read leaves the planes null and the reason in loadError; it does not
// throw. A lack of memory still throws std::bad_alloc.
Image::Image(const std::string& path)
{
    TakePlanes(Decode(path, loadError));
}

Image::Image(const QImage& decoded, std::string error) : loadError(std::move(error))
{
    TakePlanes(decoded);
}

Image::Image(const QImage& colour, const QImage& alpha) : colourPlane(colour), alphaPlane(alpha)
{
    // The readers index the alpha plane with the colour plane's coordinates, one byte a pixel, so
    // another size or format cannot be used. Such a plane is dropped, and the alpha then comes
    // from the colour plane or counts as opaque.
    if (!alphaPlane.isNull() &&
        (alphaPlane.format() != QImage::Format_Grayscale8 || alphaPlane.size() != colour.size()))
        alphaPlane = QImage();
}

void Image::TakePlanes(const QImage& decoded)
{
    if (decoded.isNull())
        return;
    // The alpha stays in the colour plane (or there is none): no plane of its own.
    colourPlane = NormalisedColourPlane(decoded);
    // The colour plane has only 8 bits a channel by now. The original 16-bit greys are kept beside
    // it for ReadFineRed and ReadRed16Row.
    if (decoded.format() == QImage::Format_Grayscale16)
        finePlane = decoded;
}

const QImage& Image::GetAlphaPlane() const
{
    // An image without its own alpha plane gets one built on every call. It is held in alphaView
    // because the method returns a reference; that reference is good only until the next call or a
    // write that clears the view.
    if (!alphaPlane.isNull() || colourPlane.isNull())
        return alphaPlane;
    alphaView = AlphaOf(colourPlane);
    return alphaView;
}

const uchar* Image::AlphaRow(int y) const
{
    // Null is the sign for AlphaAt and AlphaRowBytes to look in the colour plane instead.
    return alphaPlane.isNull() ? nullptr : alphaPlane.constScanLine(y);
}

// Makes room for one new pixel while keeping all the others, unlike EnsureWritablePlanes, which
// may throw the old pixels away. A grey plane stays grey for (90, 90, 90) but becomes RGB888 for
// (200, 10, 10).
void Image::PrepareForWrite(int r, int g, int b, int a)
{
    // One changed pixel ends the 16-bit plane for the whole image, since it would otherwise go on
    // showing the old grey there.
    finePlane = QImage();
    if (colourPlane.format() == QImage::Format_Grayscale8 && !(r == g && g == b))
        colourPlane = ConvertedWithoutThreads(colourPlane, QImage::Format_RGB888);
    // An opaque pixel in a plane without alpha needs nothing more. An ARGB32 plane gives up its
    // alphas to a separate plane even for an opaque pixel, because storing a colour in it
    // overwrites the alpha.
    if (alphaPlane.isNull() && (a != 255 || colourPlane.format() == QImage::Format_ARGB32))
        alphaPlane = AlphaOf(colourPlane);
}

namespace
{
bool TooLarge(QSize s)
{
    // The product is taken in 64 bits: 50000 x 50000 is 2,500,000,000, more than a 32-bit int can
    // hold.
    return s.width() > Image::MaxSide || s.height() > Image::MaxSide ||
           static_cast<std::int64_t>(s.width()) * s.height() > Image::MaxPixels;
}

// Whether the pixels of a picture of that size can be had now.
bool CouldHold(QSize size)
{
    // Four bytes a pixel is what a 32-bit picture takes, so 4000 x 3000 pixels ask for 48,000,000
    // bytes. Decode uses the answer to tell a lack of memory from a damaged file, as Qt returns a
    // null image for both.
    const std::size_t bytes =
        static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()) * 4;
    void* block = std::malloc(bytes);
    if (!block)
        return false;
    // Touched, so the request is not optimised away.
    static_cast<volatile char*>(block)[0] = 0;
    std::free(block);
    return true;
}

// Qt's reader gets its own descriptor of the checked file, at its start.
bool OpenForQt(RegularFile& file, QFile& device)
{
    // A duplicated descriptor shares its file position with the original, so the seek below moves
    // both. Whoever reads the original afterwards has to seek again, as HeadSize does. The QFile
    // closes the copy, and the original stays with RegularFile.
    const int copy = ::dup(file.Descriptor());
    if (copy < 0)
        return false;
    if (::lseek(copy, 0, SEEK_SET) != 0 ||
        !device.open(copy, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    {
        ::close(copy);
        return false;
    }
    return true;
}

// The size the file's header gives: a PNG's from its first bytes, anything else's from
// Qt's reader; invalid when neither tells.
QSize HeadSize(RegularFile& file, bool& png, int* bytesPerPixel = nullptr)
{
    std::uint8_t head[PngReader::HeadBytes] = {};
    png = false;
    if (::lseek(file.Descriptor(), 0, SEEK_SET) != 0)
        return {};
    // A short file gives fewer bytes than asked for. The count is passed on, so that only bytes
    // really read are judged.
    const std::int64_t got = file.Read(head, sizeof head);
    if (got < 0)
        return {};
    const QSize size = PngReader::HeadSize(head, static_cast<std::size_t>(got), bytesPerPixel);
    png = size.isValid();
    if (png)
        return size;
    // Qt's size tells nothing about depth, so other formats are counted as 32-bit pictures.
    if (bytesPerPixel)
        *bytesPerPixel = 4;
    QFile device;
    return OpenForQt(file, device) ? QImageReader(&device).size() : QSize();
}
} // namespace

// A file that cannot be opened gives an invalid size. The reason is dropped, and bytesPerPixel is
// then left as the caller set it.
QSize Image::FileSize(const std::string& path, int* bytesPerPixel)
{
    RegularFile file;
    std::string error;
    bool png = false;
    return file.Open(path, error) ? HeadSize(file, png, bytesPerPixel) : QSize();
}

// The checks run from cheap to costly: existence, kind of file, size in the header, then the
// pixels. A bad file gives a null image with the reason in error, while a lack of memory is thrown
// as std::bad_alloc, so that a caller does not take a good file for a broken one.
QImage Image::Decode(const std::string& path, std::string& error)
{
    const QString file = QString::fromUtf8(path.c_str());
    // Checked first: for a missing file the reader tries the name with every format's
    // extension appended, and most members of a set are missing.
    const QFileInfo info(file);
    if (!info.exists())
    {
        // exists() follows links: a link to nothing or a loop of links lands here too.
        error = info.isSymLink() ? "is a link that leads to no file (its target is missing, or "
                                   "the links form a loop)"
                                 : "File not found";
        return {};
    }
    if (info.isDir())
    {
        error = "is a folder, not an image file";
        return {};
    }
    RegularFile opened;
    if (!opened.Open(path, error))
        return {};
    bool png = false;
    // The size is judged from the header, before memory is taken for the pixels. An invalid size
    // is let through, since the header may not tell it, and so the decoded picture is measured
    // once more at the end.
    const QSize announced = HeadSize(opened, png);
    if (announced.isValid() && TooLarge(announced))
    {
        error = "image is too large (" + std::to_string(announced.width()) + " x " +
                std::to_string(announced.height()) + " pixels)";
        return {};
    }
    // A PNG is read directly: Qt's reader, which probes every format, reads the file only
    // when the PNG decoder leaves it.
    QImage decoded = png ? PngReader::DecodeFile(opened) : QImage();
    // Null means either that the file is no PNG or that PngReader left it undecoded. Qt's reader
    // then starts again from the first byte.
    if (decoded.isNull())
    {
        QFile device;
        if (!OpenForQt(opened, device))
        {
            error = "the file cannot be read";
            return {};
        }
        QImageReader reader(&device);
        decoded = reader.read();
        if (decoded.isNull())
        {
            // Qt's readers say "out of memory" only on standard error: a picture whose size
            // was known and whose pixels cannot be had is a lack of memory, not a bad file.
            if (announced.isValid() && !CouldHold(announced))
                throw std::bad_alloc();
            error = reader.errorString().toStdString();
            return {};
        }
    }
    if (TooLarge(decoded.size()))
    {
        error = "image is too large";
        return {};
    }
    return decoded;
}

bool Image::Check(const std::string& path, std::string& error)
{
    RegularFile opened;
    std::string ignored;
    bool png = false;
    // A PNG within the size limits that PngReader would decode is accepted without going through
    // Decode. A failure to open is not told from here, because Decode meets it again and puts the
    // reason in error.
    if (opened.Open(path, ignored))
    {
        const QSize announced = HeadSize(opened, png);
        if (png && !TooLarge(announced) && PngReader::WouldDecodeFile(opened))
            return true;
    }
    // Anything else is decoded, so that it is judged, and told of, exactly as a read is.
    return !Decode(path, error).isNull();
}

// The result is one byte a pixel. A picture whose colour plane is 8-bit grey is returned without a
// new plane, as its red is the grey itself, and a null picture stays null.
QImage Image::RedPlaneOf(const QImage& decoded)
{
    if (decoded.isNull())
        return decoded;
    const QImage colour = NormalisedColourPlane(decoded);
    if (colour.format() == QImage::Format_Grayscale8)
        return colour;
    const int w = colour.width(), h = colour.height();
    QImage red(w, h, QImage::Format_Grayscale8);
    if (red.isNull())
        throw std::bad_alloc();
    const QImage::Format format = colour.format();
    uchar* bits = red.bits();
    const std::size_t stride = static_cast<std::size_t>(red.bytesPerLine());
#pragma omp parallel for schedule(static) if (WorthThreads(w, h))
    for (int y = 0; y < h; ++y)
    {
        const uchar* row = colour.constScanLine(y);
        uchar* out = bits + static_cast<std::size_t>(y) * stride;
        int r, g, b;
        for (int x = 0; x < w; ++x)
        {
            FetchRgb(format, row, x, r, g, b);
            out[x] = static_cast<uchar>(r);
        }
    }
    return red;
}

QImage Image::AlphaPlaneOf(const QImage& decoded)
{
    // Normalising comes first because AlphaOf finds alpha only in ARGB32. A palette picture with
    // transparency would otherwise come out fully opaque.
    return decoded.isNull() ? decoded : AlphaOf(NormalisedColourPlane(decoded));
}

namespace
{
// Qt gives an empty copy when it cannot have the memory: an exhausted heap, as anywhere.
QImage CopyOf(const QImage& plane)
{
    // QImage's own copying shares pixels until a write, while copy() duplicates them at once, so
    // the two images have separate memory from the start.
    QImage copy = plane.copy();
    if (copy.isNull() && !plane.isNull())
        throw std::bad_alloc();
    return copy;
}
} // namespace

Image::Image(const Image& other)
{
    if (!other.IsEmpty())
    {
        colourPlane = CopyOf(other.colourPlane);
        alphaPlane = CopyOf(other.alphaPlane);
        finePlane = CopyOf(other.finePlane);
    }
}

Image& Image::operator=(const Image& other)
{
    if (this != &other && !other.IsEmpty())
    {
        // The copies are all made before a member changes, so if one of them throws, this image
        // keeps its old pixels. The swaps that follow cannot fail.
        QImage colour = CopyOf(other.colourPlane), alpha = CopyOf(other.alphaPlane),
               fine = CopyOf(other.finePlane);
        colourPlane.swap(colour);
        alphaPlane.swap(alpha);
        finePlane.swap(fine);
        alphaView = QImage();
        // The revision counts on from this image's own number and does not take over the other's,
        // so whoever remembered the old number sees that the pixels changed.
        ++revision;
    }
    return *this;
}

Image::~Image() = default;

void Image::SetPixel(int x, int y, const Colour& c)
{
    if (IsEmpty())
        return;
    // Coordinates outside the image go to the nearest edge pixel: with a width of 64, x = 70
    // writes column 63.
    x = Clamp(x, 0, Width() - 1);
    y = Clamp(y, 0, Height() - 1);
    int r = ToByte(c.r), g = ToByte(c.g), b = ToByte(c.b), a = ToByte(c.a);
    // One channel out of range turns the whole colour black, while the alpha is judged on its own
    // and becomes 0.
    if (r < 0 || g < 0 || b < 0)
        r = g = b = 0;
    if (a < 0)
        a = 0;
    PrepareForWrite(r, g, b, a);
    StoreRgb(colourPlane.format(), colourPlane.scanLine(y), x, r, g, b);
    // If there is still no alpha plane after PrepareForWrite, the new alpha is 255 and the colour
    // plane holds none, so nothing has to be stored.
    if (!alphaPlane.isNull())
        alphaPlane.scanLine(y)[x] = static_cast<uchar>(a);
    ++revision;
}

// An empty image reads as transparent black, and coordinates are clamped to the edge as in
// SetPixel. ReadPixels gives the same values for the whole image at once.
Colour Image::GetPixel(int x, int y) const
{
    if (IsEmpty())
        return Colour(0, 0, 0, 0);
    x = Clamp(x, 0, Width() - 1);
    y = Clamp(y, 0, Height() - 1);
    const auto& f = ByteToFloat();
    int r, g, b;
    const uchar* row = colourPlane.constScanLine(y);
    const QImage::Format format = colourPlane.format();
    FetchRgb(format, row, x, r, g, b);
    return Colour(f[r], f[g], f[b], f[AlphaAt(format, AlphaRow(y), row, x)]);
}

// The result is packed without the padding that a QImage row may have, so pixel (x, y) is at y * w
// + x. For a grey plane the red value is the grey.
std::vector<float> Image::ReadRed() const
{
    const int w = Width(), h = Height();
    std::vector<float> out(static_cast<std::size_t>(w) * h);
    const auto& f = ByteToFloat();
    const QImage::Format format = colourPlane.format();
#pragma omp parallel for schedule(static) if (WorthThreads(w, h))
    for (int y = 0; y < h; ++y)
    {
        const uchar* row = colourPlane.constScanLine(y);
        float* o = out.data() + static_cast<std::size_t>(y) * w;
        int r, g, b;
        for (int x = 0; x < w; ++x)
        {
            FetchRgb(format, row, x, r, g, b);
            o[x] = f[r];
        }
    }
    return out;
}

// The values come in steps of 1/65535 when there is a 16-bit plane, else in steps of 1/255. This
// plane is preferred without comparing it with the colours, which is why every write has to drop
// or replace it.
std::vector<float> Image::ReadFineRed() const
{
    if (finePlane.isNull())
        return ReadRed();
    std::vector<float> out(static_cast<std::size_t>(Width()) * Height());
    ReadFine(finePlane, out.data());
    return out;
}

std::vector<float> Image::ReadAlpha() const
{
    const int w = Width(), h = Height();
    std::vector<float> out(static_cast<std::size_t>(w) * h);
    const auto& f = ByteToFloat();
    const QImage::Format format = colourPlane.format();
#pragma omp parallel for schedule(static) if (WorthThreads(w, h))
    for (int y = 0; y < h; ++y)
    {
        const uchar* arow = AlphaRow(y);
        const uchar* crow = colourPlane.constScanLine(y);
        float* o = out.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            o[x] = f[AlphaAt(format, arow, crow, x)];
    }
    return out;
}

std::vector<std::uint8_t> Image::ReadRedBytes() const
{
    const int w = Width(), h = Height();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h);
    const QImage::Format format = colourPlane.format();
#pragma omp parallel for schedule(static) if (WorthThreads(w, h))
    for (int y = 0; y < h; ++y)
    {
        const uchar* row = colourPlane.constScanLine(y);
        std::uint8_t* o = out.data() + static_cast<std::size_t>(y) * w;
        int r, g, b;
        for (int x = 0; x < w; ++x)
        {
            FetchRgb(format, row, x, r, g, b);
            o[x] = static_cast<std::uint8_t>(r);
        }
    }
    return out;
}

// Each of the buffers must have room for Width() * Height() bytes. The threads need no lock, as
// every row writes its own range.
void Image::ReadRgbBytes(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) const
{
    const int w = Width(), h = Height();
    const QImage::Format format = colourPlane.format();
#pragma omp parallel for schedule(static) if (WorthThreads(w, h))
    for (int y = 0; y < h; ++y)
    {
        const uchar* row = colourPlane.constScanLine(y);
        const std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        int r, g, b;
        for (int x = 0; x < w; ++x)
        {
            FetchRgb(format, row, x, r, g, b);
            red[start + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(r);
            green[start + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(g);
            blue[start + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(b);
        }
    }
}

// An image without transparency gives 255 throughout, so callers need not ask whether there is an
// alpha plane.
std::vector<std::uint8_t> Image::ReadAlphaBytes() const
{
    const int w = Width(), h = Height();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h);
    const QImage::Format format = colourPlane.format();
#pragma omp parallel for schedule(static) if (WorthThreads(w, h))
    for (int y = 0; y < h; ++y)
    {
        const uchar* arow = AlphaRow(y);
        const uchar* crow = colourPlane.constScanLine(y);
        std::uint8_t* o = out.data() + static_cast<std::size_t>(y) * w;
        AlphaRowBytes(format, arow, crow, w, o, 1);
    }
    return out;
}

// A Colour is four floats, 16 bytes, so a 4096 x 4096 image takes 268,435,456 bytes here. The row
// readers and WriteColourRows do without such a full copy.
std::vector<Colour> Image::ReadPixels() const
{
    const int w = Width(), h = Height();
    std::vector<Colour> out(static_cast<std::size_t>(w) * h);
    const auto& f = ByteToFloat();
    const QImage::Format cf = colourPlane.format();
#pragma omp parallel for schedule(static) if (WorthThreads(w, h))
    for (int y = 0; y < h; ++y)
    {
        const uchar* crow = colourPlane.constScanLine(y);
        const uchar* arow = AlphaRow(y);
        Colour* o = out.data() + static_cast<std::size_t>(y) * w;
        int r, g, b;
        for (int x = 0; x < w; ++x)
        {
            FetchRgb(cf, crow, x, r, g, b);
            o[x] = Colour(f[r], f[g], f[b], f[AlphaAt(cf, arow, crow, x)]);
        }
    }
    return out;
}

// Planes in another format are replaced, not converted, so their old pixels are lost. This suits
// only a caller that goes on to write every pixel, as WriteColourRows does. Planes already in the
// right format are kept and reused.
void Image::EnsureWritablePlanes()
{
    finePlane = QImage();
    if (colourPlane.format() != QImage::Format_RGB888)
        colourPlane = QImage(colourPlane.size(), QImage::Format_RGB888);
    // A missing alpha plane has an invalid format and so is allocated here as well.
    if (alphaPlane.format() != QImage::Format_Grayscale8)
        alphaPlane = QImage(colourPlane.size(), QImage::Format_Grayscale8);
    if (colourPlane.isNull() || alphaPlane.isNull())
        throw std::bad_alloc();
}

namespace
{
// One row of pixels as WritePixels stores them; false when a pixel is not opaque.
bool StoreRow(const Colour* in, int w, uchar* crow, uchar* arow)
{
    // Opacity is judged by the stored byte, not the float: an alpha of 0.999 gives 254.7, is
    // stored as 254 and so makes the row count as not opaque.
    bool opaque = true;
    for (int x = 0; x < w; ++x)
    {
        int r = ToByte(in[x].r), g = ToByte(in[x].g), b = ToByte(in[x].b);
        int a = ToByte(in[x].a);
        if (r < 0 || g < 0 || b < 0)
            r = g = b = 0;
        if (a < 0)
            a = 0;
        crow[3 * x] = static_cast<uchar>(r);
        crow[3 * x + 1] = static_cast<uchar>(g);
        crow[3 * x + 2] = static_cast<uchar>(b);
        arow[x] = static_cast<uchar>(a);
        opaque = opaque && a == 255;
    }
    return opaque;
}
} // namespace

// The array must hold Width() * Height() colours, row by row without gaps. It is read from several
// threads and has to stay unchanged until the call returns.
void Image::WritePixels(const Colour* pixels)
{
    if (IsEmpty())
        return;
    const int w = Width();
    WriteColourRows(
        [pixels, w](int y, Colour* row)
        {
            std::copy(pixels + static_cast<std::size_t>(y) * w,
                      pixels + static_cast<std::size_t>(y + 1) * w, row);
        });
}

// Calls rowOf once for each row, from several threads and in no fixed order, so it must not depend
// on the row before or change shared data without a lock. It must not throw either, since an
// exception cannot leave an OpenMP region.
void Image::WriteColourRows(const std::function<void(int y, Colour* row)>& rowOf)
{
    if (IsEmpty())
        return;
    EnsureWritablePlanes();
    const int w = Width(), h = Height();
    // bits() detaches shared planes once, here, rather than in every thread.
    uchar* colourBits = colourPlane.bits();
    uchar* alphaBits = alphaPlane.bits();
    const std::size_t colourStride = static_cast<std::size_t>(colourPlane.bytesPerLine());
    const std::size_t alphaStride = static_cast<std::size_t>(alphaPlane.bytesPerLine());
    // The reduction gives each thread its own flag, starting at true, and joins them with && at
    // the end. One flag written by all the threads would be a data race.
    bool opaque = true;
#pragma omp parallel reduction(&& : opaque) if (WorthThreads(w, h))
    {
        std::vector<Colour> row(static_cast<std::size_t>(w));
#pragma omp for schedule(static)
        for (int y = 0; y < h; ++y)
        {
            // The buffer is reused for the thread's next row, so rowOf has to fill all w colours;
            // any it leaves out would carry over from an earlier row.
            rowOf(y, row.data());
            const bool rowOpaque =
                StoreRow(row.data(), w, colourBits + static_cast<std::size_t>(y) * colourStride,
                         alphaBits + static_cast<std::size_t>(y) * alphaStride);
            opaque = opaque && rowOpaque;
        }
    }
    // An opaque map keeps no alpha plane.
    if (opaque)
        alphaPlane = QImage();
    // The alpha view was built from the old pixels.
    alphaView = QImage();
    ++revision;
}

// Wraps a packed array of Width() * Height() values as a row function and hands it to
// WriteGreyRows, so both ways of writing greys share the same conversion and threading.
void Image::WriteGreys(const float* values)
{
    const int w = Width();
    WriteGreyRows(
        [values, w](int y, float* row)
        {
            const float* in = values + static_cast<std::size_t>(y) * w;
            std::copy(in, in + w, row);
        });
}

void Image::WriteGreyRows(const std::function<void(int y, float* row)>& rowOf)
{
    WriteGreys(rowOf, false);
}

void Image::WriteFineGreyRows(const std::function<void(int y, float* row)>& rowOf)
{
    WriteGreys(rowOf, true);
}

// Does the work for the three public ways of writing greys. The rules for rowOf are those of
// WriteColourRows: any thread, any order, the full row filled and no exception. With fine set, the
// same values are also stored in a 16-bit plane.
void Image::WriteGreys(const std::function<void(int y, float* row)>& rowOf, bool fine)
{
    if (IsEmpty())
        return;
    const int w = Width(), h = Height();
    // A plane in another format is replaced without converting it, as every pixel is about to be
    // overwritten.
    if (colourPlane.format() != QImage::Format_Grayscale8)
        colourPlane = QImage(colourPlane.size(), QImage::Format_Grayscale8);
    alphaPlane = QImage();
    alphaView = QImage();
    // Without fine this clears the 16-bit plane of an earlier write, which ReadFineRed would
    // otherwise prefer to the new greys.
    finePlane = fine ? QImage(colourPlane.size(), QImage::Format_Grayscale16) : QImage();
    if (colourPlane.isNull() || (fine && finePlane.isNull()))
        throw std::bad_alloc();
    uchar* bits = colourPlane.bits();
    const std::size_t stride = static_cast<std::size_t>(colourPlane.bytesPerLine());
    uchar* fineBits = fine ? finePlane.bits() : nullptr;
    const std::size_t fineStride = fine ? static_cast<std::size_t>(finePlane.bytesPerLine()) : 0;
#pragma omp parallel if (WorthThreads(w, h))
    {
        std::vector<float> values(static_cast<std::size_t>(w));
#pragma omp for schedule(static)
        for (int y = 0; y < h; ++y)
        {
            rowOf(y, values.data());
            uchar* row = bits + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < w; ++x)
            {
                // Here 0.5 is cut to 127, while the 16-bit plane below gets 32768 for the same
                // value.
                const int v = ToByte(values[static_cast<std::size_t>(x)]);
                row[x] = static_cast<uchar>(v < 0 ? 0 : v);
            }
            if (!fineBits)
                continue;
            auto* fineRow = reinterpret_cast<std::uint16_t*>(
                fineBits + static_cast<std::size_t>(y) * fineStride);
            for (int x = 0; x < w; ++x)
                fineRow[x] = ToWord(values[static_cast<std::size_t>(x)]);
        }
    }
    ++revision;
}

// Makes a black, opaque image with one byte a pixel. The null second plane selects the constructor
// that takes two planes, and leaves the image without alpha.
std::unique_ptr<Image> Image::Grey(int width, int height)
{
    QImage plane(width, height, QImage::Format_Grayscale8);
    if (width > 0 && height > 0 && plane.isNull())
        throw std::bad_alloc();
    plane.fill(0);
    return std::make_unique<Image>(plane, QImage());
}

// The buffer out takes 4 * Width() bytes in the order red, green, blue, alpha. The colour loops
// leave every fourth byte alone, and the last call fills those bytes from the alpha plane or the
// colour plane.
void Image::CombinedRow(int y, uchar* out) const
{
    const uchar* crow = colourPlane.constScanLine(y);
    const int w = Width();
    const QImage::Format format = colourPlane.format();
    // A loop per layout: the saver asks for every row of every map written.
    if (format == QImage::Format_RGB888)
    {
        for (int x = 0; x < w; ++x)
        {
            out[4 * x] = crow[3 * x];
            out[4 * x + 1] = crow[3 * x + 1];
            out[4 * x + 2] = crow[3 * x + 2];
        }
    }
    else if (format == QImage::Format_Grayscale8)
    {
        for (int x = 0; x < w; ++x)
            out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = crow[x];
    }
    else
    {
        int r, g, b;
        for (int x = 0; x < w; ++x)
        {
            FetchRgb(format, crow, x, r, g, b);
            out[4 * x] = static_cast<uchar>(r);
            out[4 * x + 1] = static_cast<uchar>(g);
            out[4 * x + 2] = static_cast<uchar>(b);
        }
    }
    AlphaRowBytes(format, AlphaRow(y), crow, w, out + 3, 4);
}

void Image::ReadRgbaRow(int y, std::uint8_t* out) const
{
    CombinedRow(y, out);
}

void Image::ReadAlphaRow(int y, std::uint8_t* out) const
{
    AlphaRowBytes(colourPlane.format(), AlphaRow(y), colourPlane.constScanLine(y), Width(), out, 1);
}

void Image::ReadRed16Row(int y, std::uint16_t* out) const
{
    const int w = Width();
    if (!finePlane.isNull())
    {
        const auto* in = reinterpret_cast<const std::uint16_t*>(finePlane.constScanLine(y));
        std::copy(in, in + w, out);
        return;
    }
    const uchar* row = colourPlane.constScanLine(y);
    const QImage::Format format = colourPlane.format();
    int r, g, b;
    for (int x = 0; x < w; ++x)
    {
        FetchRgb(format, row, x, r, g, b);
        // Multiplying by 257 repeats the byte in both halves of the word, so the full range is
        // reached: 0 stays 0, 128 becomes 32896 and 255 becomes 65535.
        out[x] = static_cast<std::uint16_t>(r * 257);
    }
}

// The planes are cut with the same rectangle, so that a pixel keeps its colour, alpha and 16-bit
// grey together. The missing ones stay missing in the part.
Image Image::Cropped(int x, int y, int width, int height) const
{
    Image part;
    const QRect rect(x, y, width, height);
    part.colourPlane = colourPlane.copy(rect);
    if (!alphaPlane.isNull())
        part.alphaPlane = alphaPlane.copy(rect);
    if (!finePlane.isNull())
        part.finePlane = finePlane.copy(rect);
    if (part.colourPlane.isNull() || (!alphaPlane.isNull() && part.alphaPlane.isNull()) ||
        (!finePlane.isNull() && part.finePlane.isNull()))
        throw std::bad_alloc();
    // The new image starts with default display settings, so these are carried over by hand.
    part.linearFiltering = linearFiltering;
    part.verticalTextureRepeat = verticalTextureRepeat;
    return part;
}

// Pastes the parts into one new image, each at its own x and y. The parts must lie wholly inside
// width x height, because the row copies below check no bounds. Where parts overlap, the later one
// in the list wins.
std::unique_ptr<Image> Image::Joined(int width, int height, const std::vector<Part>& parts)
{
    // One layout for all the parts when they share it (as frames of one generator do),
    // else 32-bit colour.
    QImage::Format format = QImage::Format_Invalid;
    bool alpha = false, fine = !parts.empty();
    for (const Part& part : parts)
    {
        const QImage::Format f = part.image->colourPlane.format();
        // Two RGB888 parts keep RGB888. RGB888 followed by Grayscale8 gives ARGB32, and another
        // RGB888 after that does not turn it back, since it differs from ARGB32.
        format = format == QImage::Format_Invalid || format == f ? f : QImage::Format_ARGB32;
        alpha = alpha || !part.image->alphaPlane.isNull() || f == QImage::Format_ARGB32;
        // The 16-bit plane is kept only if every part has one; otherwise the parts without it
        // would read as black from it.
        fine = fine && !part.image->finePlane.isNull();
    }
    if (format == QImage::Format_Invalid)
        format = QImage::Format_RGB888;
    std::unique_ptr<Image> joined(new Image());
    QImage colour(width, height, format);
    QImage alphas = alpha ? QImage(width, height, QImage::Format_Grayscale8) : QImage();
    QImage fines = fine ? QImage(width, height, QImage::Format_Grayscale16) : QImage();
    if (colour.isNull() || (alpha && alphas.isNull()) || (fine && fines.isNull()))
        throw std::bad_alloc();
    // QImage leaves new pixels unset, so the gaps between parts are cleared. They end as black,
    // and as transparent when the joined image has alpha.
    colour.fill(0);
    if (alpha)
        alphas.fill(0);
    // The bytes a pixel takes: 1 for 8-bit grey, 3 for RGB888 and 4 for the 32-bit formats.
    const int bytes = colour.depth() / 8;
    for (const Part& part : parts)
    {
        const Image& p = *part.image;
        const bool same = p.colourPlane.format() == format;
        std::vector<uchar> rgba(4 * static_cast<std::size_t>(p.Width()));
        for (int y = 0; y < p.Height(); ++y)
        {
            uchar* out = colour.scanLine(part.y + y) + static_cast<std::size_t>(part.x) * bytes;
            const uchar* in = p.colourPlane.constScanLine(y);
            if (same)
            {
                std::memcpy(out, in, static_cast<std::size_t>(p.Width()) * bytes);
            }
            else
            {
                // Formats differ only when the joined plane is ARGB32, so each pixel can be
                // written as one QRgb with the part's alpha in it.
                p.CombinedRow(y, rgba.data());
                for (int x = 0; x < p.Width(); ++x)
                    reinterpret_cast<QRgb*>(out)[x] =
                        qRgba(rgba[4 * x], rgba[4 * x + 1], rgba[4 * x + 2], rgba[4 * x + 3]);
            }
            if (alpha)
                AlphaRowBytes(p.colourPlane.format(), p.AlphaRow(y), in, p.Width(),
                              alphas.scanLine(part.y + y) + part.x, 1);
            // Each 16-bit grey takes two bytes, hence the doubled offset and length.
            if (fine)
                std::memcpy(fines.scanLine(part.y + y) + 2 * static_cast<std::size_t>(part.x),
                            p.finePlane.constScanLine(y), 2 * static_cast<std::size_t>(p.Width()));
        }
    }
    // A 32-bit colour plane holds its alpha itself.
    if (format == QImage::Format_ARGB32)
        alphas = QImage();
    joined->colourPlane = colour;
    joined->alphaPlane = alphas;
    joined->finePlane = fines;
    return joined;
}

// Builds a full ARGB32 copy for the formats that Qt writes; the PNG path takes its rows from
// CombinedRow directly.
QImage Image::Combined() const
{
    QImage combined(colourPlane.size(), QImage::Format_ARGB32);
    const int w = Width(), h = Height();
    uchar* bits = combined.bits();
    const std::size_t stride = static_cast<std::size_t>(combined.bytesPerLine());
#pragma omp parallel for schedule(static) if (WorthThreads(w, h))
    for (int y = 0; y < h; ++y)
    {
        QRgb* out = reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(y) * stride);
        // The row buffer is local to the loop body, so that threads do not share it. CombinedRow
        // gives bytes in RGBA order, and qRgba packs them into the QRgb that Qt expects.
        std::vector<uchar> row(static_cast<std::size_t>(w) * 4);
        CombinedRow(y, row.data());
        for (int x = 0; x < w; ++x)
            out[x] = qRgba(row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
    }
    return combined;
}

bool Image::SaveToDisk(const std::string& path) const
{
    std::string error;
    return SaveToDisk(path, error);
}

// The format follows from the extension, and the file is encoded completely in memory first. If
// encoding fails, the method returns before WriteReplacing is called, so an existing file is not
// touched.
bool Image::SaveToDisk(const std::string& path, std::string& error) const
{
    if (IsEmpty())
    {
        error = "the image is empty";
        return false;
    }
    const QString target = QString::fromUtf8(path.c_str());
    const int dot = target.lastIndexOf('.');
    const int slash = target.lastIndexOf('/');
    // A dot counts only after at least one character of the file name. This refuses "name" (both
    // positions are -1), ".png" (dot 0, slash -1) and "dir.v2/name", whose dot belongs to the
    // folder.
    if (dot <= slash + 1)
    {
        error = "the name has no extension to choose a format from";
        return false;
    }
    // Lower case lets "Map.PNG" take the same PNG path as "map.png".
    const QByteArray format = target.mid(dot + 1).toLower().toLatin1();
    QByteArray encoded;
    if (format == "png")
        // Rows are joined from the planes as the encoder asks for them: no full copy.
        // No resolution: the planes' is the display's, not the art's.
        encoded = PngWriter::Encode(
            Width(), Height(), [this](int y, std::uint8_t* out) { CombinedRow(y, out); }, 0, 0);
    else
    {
        // Combined into a separate image: the planes themselves stay as they are.
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        // Qt's writers store the image's resolution, so the fixed one is set on the combined copy
        // just before it is written.
        if (!writer.write(FileResolution::Fixed(Combined())))
        {
            error = writer.errorString().toStdString();
            return false;
        }
    }
    if (encoded.isEmpty())
    {
        error = "the image could not be encoded";
        return false;
    }
    return WriteReplacing(path, encoded.constData(), static_cast<std::size_t>(encoded.size()),
                          error);
}
