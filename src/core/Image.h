#pragma once

#include "Colour.h"

#include <QImage>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QOpenGLContext;
class QOpenGLTexture;

// A map: colour plane and alpha plane (alpha as grey), plus a GL texture built lazily
// from the colour plane. Both planes are present and of one size, or both absent.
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

    void SetPixel(int x, int y, const Colour& c);
    Colour GetPixel(int x, int y) const;

    // Bulk access, row-major x + y * width, with exactly the values GetPixel and
    // SetPixel would read and write.
    std::vector<float> ReadRed() const;
    std::vector<float> ReadAlpha() const;
    std::vector<Colour> ReadPixels() const;
    void WritePixels(const Colour* pixels);

    // Writes through a temporary file beside the target, so a failed write never
    // replaces a good file. Returns false when nothing was written.
    bool SaveToDisk(const std::string& path) const;

    // GL: only while the preview's context is current. The texture is uploaded again
    // only when a write has changed the planes since the last upload.
    void UpdateTexture();
    QOpenGLTexture* GetTexture();
    void SetVerticalWrap(bool repeat);
    void SetFiltering(bool linear);
    bool GetVerticalWrap() const { return verticalTextureRepeat; }
    bool GetFiltering() const { return linearFiltering; }
    bool IsTextureStale() const { return !texture || textureRevision != revision; }
    // Bumped by every write to the planes. No two images share a revision, so a cache
    // keyed by image address and revision never takes a new image at a freed address
    // for the one it replaced.
    std::uint64_t GetRevision() const { return revision; }
    // Images destroyed while their texture's context was not current leave the texture
    // queued; the preview releases the queue at each frame with its context current.
    static void ReleasePendingTextures();
    static std::size_t PendingTextureCount();

    const QImage& GetColourPlane() const { return colourPlane; }
    const QImage& GetAlphaPlane() const { return alphaPlane; }

private:
    void TakePlanes(const QImage& decoded);
    // Colour and alpha planes joined: one row as bytes R, G, B, A, or the whole image.
    void CombinedRow(int y, uchar* out) const;
    QImage Combined() const;
    void ReleaseTexture();
    void EnsureWritablePlanes();
    static std::uint64_t FreshRevision();

    bool linearFiltering = false;
    QImage colourPlane;
    QImage alphaPlane;
    std::uint64_t revision = FreshRevision();
    std::uint64_t textureRevision = 0;
    std::unique_ptr<QOpenGLTexture> texture;
    QPointer<QOpenGLContext> textureContext;
    bool verticalTextureRepeat = true;
    std::string loadError;
};
