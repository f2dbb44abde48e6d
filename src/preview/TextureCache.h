#pragma once

#include "ImageType.h"

#include <QMetaObject>
#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

class Image;
class ImageProcessor;
class QOpenGLContext;
class QOpenGLShaderProgram;
class QOpenGLTexture;

// The maps' textures of one GL context, keyed by the image and its revision: uploaded on
// first use and again after a write, released when the image is gone (at the next sweep)
// or the context is about to be destroyed. Everything but the constructor, the counts and
// the destructor needs the context current.
class TextureCache
{
public:
    explicit TextureCache(QOpenGLContext* context);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    QOpenGLContext* Context() const { return context; }
    // The image's texture, uploaded when it is new to the cache or was written since,
    // with the image's wrap setting and the filtering asked for; null for an empty image.
    QOpenGLTexture* TextureOf(const Image& image, bool linearFiltering);
    // Binds the slot's texture to a texture unit and names the unit in a sampler uniform
    // (location -1: no uniform).
    void BindTextureOfType(const ImageProcessor& processor, ImageType type, int unit, int location,
                           QOpenGLShaderProgram* program, bool linearFiltering);
    // The same for any image (the depth editor's selection and edges, say).
    void BindImage(const Image& image, int unit, int location, QOpenGLShaderProgram* program,
                   bool linearFiltering);
    // Releases the textures of images that no longer exist.
    void Sweep();
    void ReleaseAll();

    // True while the image has no texture here or one older than its last write.
    bool IsStale(const Image& image) const;
    std::size_t Size() const { return entries.size(); }
    // Entries whose image is gone and whose texture waits for the next sweep.
    std::size_t ReleasableCount() const;

private:
    struct Entry
    {
        std::weak_ptr<const void> alive;
        std::uint64_t revision = 0;
        std::unique_ptr<QOpenGLTexture> texture;
        bool linear = false;
        bool repeat = true;
    };

    const Entry* Find(const Image& image) const;
    void Upload(const Image& image, Entry& entry, bool linearFiltering);
    void Release(Entry& entry);
    void OnContextDestroyed();

    QPointer<QOpenGLContext> context;
    QMetaObject::Connection destroyedConnection;
    std::map<const Image*, Entry> entries;
};
