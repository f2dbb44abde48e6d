#pragma once

#include "Colour.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A map: a colour plane (8-bit grey, RGB or 32-bit colour, as loaded or made) and its
// alpha. The alpha is a plane of its own (8-bit, the colour plane's size) when it was
// written; without one it is the colour plane's own alpha, or opaque. An empty image has
// no planes. A grey image read from a 16-bit file, or made with WriteFineGreyRows, also
// keeps its 16-bit greys beside the 8-bit plane; only ReadFineRed and ReadRed16Row read
// them, everything else (GetPixel, the texture, 8-bit files) reads the 8-bit plane. Its GL texture
// belongs to the preview's texture cache, which the revision and the liveness token tell when to
// upload and when to release.
class Image
{
public:
    // Larger files are refused rather than exhausting memory in the generators.
    static constexpr std::int64_t MaxPixels = 8192LL * 8192LL;
    // Also per side: a few header bytes can announce a sliver millions of rows tall,
    // which decodes slowly row by row, and no GL texture is larger.
    static constexpr int MaxSide = 16384;

    // Throws std::bad_alloc when the planes cannot be allocated.
    Image(int width, int height);
    // Reads a file; an unreadable or oversized one gives an empty image (see LoadError).
    // This and the next throw std::bad_alloc when the planes cannot be built.
    explicit Image(const std::string& path);
    // Planes from an image decoded earlier (Decode); a null one gives an empty image
    // that reports `error`.
    Image(const QImage& decoded, std::string error);
    // Shares the planes (copied only when written): alpha is null (opaque, or the
    // colour plane's own) or Format_Grayscale8 of the colour plane's size.
    Image(const QImage& colour, const QImage& alpha);
    Image(const Image& other);
    Image& operator=(const Image& other);
    ~Image();

    bool IsEmpty() const { return colourPlane.isNull(); }
    int Width() const { return colourPlane.width(); }
    int Height() const { return colourPlane.height(); }
    const std::string& LoadError() const { return loadError; }
    // The file's decoded contents, or a null image and the reason. Safe to call from
    // several threads at once, so a set's files can be read side by side.
    static QImage Decode(const std::string& path, std::string& error);
    // The size a file's header gives, without decoding it; invalid when it says none.
    // With `bytesPerPixel`, what a pixel decodes to (1 for a grey PNG, else 4).
    static QSize FileSize(const std::string& path, int* bytesPerPixel = nullptr);
    // Whether Decode would give an image, and if not why, without keeping the pixels of
    // a PNG of the usual kind (anything else is decoded to tell).
    static bool Check(const std::string& path, std::string& error);
    // One channel of a decoded image as an 8-bit plane, as ReadRedBytes and ReadAlphaBytes
    // would read it from an Image of it: for members only one channel of which is used.
    static QImage RedPlaneOf(const QImage& decoded);
    static QImage AlphaPlaneOf(const QImage& decoded);

    void SetPixel(int x, int y, const Colour& c);
    Colour GetPixel(int x, int y) const;

    // Bulk access, row-major x + y * width, with exactly the values GetPixel and
    // SetPixel would read and write.
    std::vector<float> ReadRed() const;
    // The red as the 16-bit greys give it (v / 65535) when the image keeps them, else ReadRed.
    std::vector<float> ReadFineRed() const;
    std::vector<float> ReadAlpha() const;
    std::vector<Colour> ReadPixels() const;
    void WritePixels(const Colour* pixels);
    // The same as WritePixels from rows made on demand: rowOf(y, row) fills row y's
    // Width() pixels; called from several threads at once.
    void WriteColourRows(const std::function<void(int y, Colour* row)>& rowOf);
    // Opaque grey pixels (v, v, v, 1), exactly as WritePixels writes them, in one byte each.
    void WriteGreys(const float* values);
    // The same from rows made on demand: rowOf(y, row) fills row y's Width() values;
    // called from several threads at once.
    void WriteGreyRows(const std::function<void(int y, float* row)>& rowOf);
    // The same, keeping each grey also to 16 bits (round(v * 65535)); the 8-bit plane is
    // exactly what WriteGreyRows writes.
    void WriteFineGreyRows(const std::function<void(int y, float* row)>& rowOf);
    // An opaque black image with one byte per pixel, for WriteGreys; throws
    // std::bad_alloc when the plane cannot be had.
    static std::unique_ptr<Image> Grey(int width, int height);
    // The value each channel byte reads as (b / 255), a table of 256.
    static const float* ByteValues();
    // The red channel as bytes, row-major; the same values ReadRed gives times 255.
    std::vector<std::uint8_t> ReadRedBytes() const;
    // The three colour channels as bytes into planes of Width() * Height(), row-major.
    void ReadRgbBytes(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) const;
    // The alpha as bytes, row-major.
    std::vector<std::uint8_t> ReadAlphaBytes() const;
    // Row y as 8-bit R, G, B, A bytes, the pixels an 8-bit file gets.
    void ReadRgbaRow(int y, std::uint8_t* out) const;
    // Row y's alpha as bytes.
    void ReadAlphaRow(int y, std::uint8_t* out) const;
    // Row y's red as 16-bit values: the 16-bit greys when kept, else each byte times 257.
    void ReadRed16Row(int y, std::uint16_t* out) const;
    bool HasFineGreys() const { return !finePlane.isNull(); }
    // The part of the image inside the rectangle (which must lie within it), planes and all.
    Image Cropped(int x, int y, int width, int height) const;
    // A width x height image made of parts, each placed with its top left corner at its
    // point (and lying within the image): the inverse of Cropped. It keeps an alpha plane
    // when any part has alpha, and 16-bit greys when every part has them; pixels no part
    // covers are transparent black. Throws std::bad_alloc when the planes cannot be had.
    struct Part
    {
        int x = 0;
        int y = 0;
        const Image* image = nullptr;
    };
    static std::unique_ptr<Image> Joined(int width, int height, const std::vector<Part>& parts);

    // Writes through a temporary file beside the target, so a failed write never
    // replaces a good file. Returns false when nothing was written.
    bool SaveToDisk(const std::string& path) const;
    // The same, with the reason when it fails ("No space left on device").
    bool SaveToDisk(const std::string& path, std::string& error) const;

    // How the preview samples the map's texture; plain settings, no GL.
    void SetVerticalWrap(bool repeat) { verticalTextureRepeat = repeat; }
    void SetFiltering(bool linear) { linearFiltering = linear; }
    bool GetVerticalWrap() const { return verticalTextureRepeat; }
    bool GetFiltering() const { return linearFiltering; }
    // Bumped by every write to the planes. No two images share a revision, so a cache
    // keyed by image address and revision never takes a new image at a freed address
    // for the one it replaced.
    std::uint64_t GetRevision() const { return revision; }
    // Expires when the image is destroyed, so a cache can release what it built from
    // the image at a moment of its own choosing (for textures: with their context current).
    std::weak_ptr<const void> Liveness() const { return alive; }

    const QImage& GetColourPlane() const { return colourPlane; }
    // The alpha as an 8-bit plane; built on request when the image keeps none of its own.
    const QImage& GetAlphaPlane() const;
    // The alpha plane the image keeps: null when opaque or held by the colour plane.
    const QImage& StoredAlphaPlane() const { return alphaPlane; }

private:
    Image() = default;
    void TakePlanes(const QImage& decoded);
    void WriteGreys(const std::function<void(int y, float* row)>& rowOf, bool fine);
    // Colour and alpha planes joined: one row as bytes R, G, B, A, or the whole image.
    void CombinedRow(int y, uchar* out) const;
    QImage Combined() const;
    void EnsureWritablePlanes();
    // Before a pixel write: a colour the grey plane cannot hold widens it, and an alpha
    // kept nowhere yet gets a plane of its own.
    void PrepareForWrite(int r, int g, int b, int a);
    const uchar* AlphaRow(int y) const;
    static std::uint64_t FreshRevision();

    bool linearFiltering = false;
    QImage colourPlane;
    QImage alphaPlane;
    // Format_Grayscale16, or null (see the class comment).
    QImage finePlane;
    mutable QImage alphaView;
    std::uint64_t revision = FreshRevision();
    // A copy gets a token of its own: it is another image.
    std::shared_ptr<const void> alive = std::make_shared<char>(0);
    bool verticalTextureRepeat = true;
    std::string loadError;
};
