/*
 * Keeps one GL texture per image for a context. TextureOf is the way in for drawing: it uploads
 * when the image is new or its revision has moved on, and otherwise adjusts filter and wrap in
 * place. Entries are keyed by address, so a liveness token tells a living image from a later one
 * at the same address. Release decides whether a texture can be deleted now or must be orphaned,
 * depending on the current context.
 */
#include "TextureCache.h"

#include "Image.h"
#include "ImageProcessor.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>

#include <vector>

namespace
{
// Wrappers whose context is gone: their GL objects died with it, and deleting a wrapper
// without that context would touch it. Kept reachable, never freed.
void Orphan(std::unique_ptr<QOpenGLTexture> texture)
{
    // Allocated with new and left undeleted, so no static destructor runs over these wrappers at
    // exit.
    static auto* orphans = new std::vector<std::unique_ptr<QOpenGLTexture>>();
    orphans->push_back(std::move(texture));
}

bool Alive(const std::weak_ptr<const void>& token, const Image& image)
{
    // Holding the lock keeps the token from expiring during the comparison. An image created at a
    // reused address has a different token and so does not match.
    const std::shared_ptr<const void> held = token.lock();
    return held && held == image.Liveness().lock();
}
} // namespace

TextureCache::TextureCache(QOpenGLContext* context) : context(context)
{
    // The direct connection runs the handler inside the signal, while the context still exists.
    // With a null context nothing is connected and TextureOf returns null.
    if (context)
        destroyedConnection = QObject::connect(
            context, &QOpenGLContext::aboutToBeDestroyed, context, [this] { OnContextDestroyed(); },
            Qt::DirectConnection);
}

TextureCache::~TextureCache()
{
    // The handler captures this, so it must be cut off before the members go.
    QObject::disconnect(destroyedConnection);
    ReleaseAll();
}

void TextureCache::Release(Entry& entry)
{
    if (!entry.texture)
        return;
    QOpenGLContext* current = QOpenGLContext::currentContext();
    // Textures belong to the whole share group, so any current context that shares with ours can
    // delete them. Either way entry.texture ends up null, and the entry itself stays for the
    // caller to erase or refill.
    if (context && current && QOpenGLContext::areSharing(current, context.data()))
    {
        entry.texture->destroy();
        entry.texture.reset();
    }
    else
        Orphan(std::move(entry.texture));
}

void TextureCache::ReleaseAll()
{
    for (auto& [image, entry] : entries)
        Release(entry);
    entries.clear();
}

void TextureCache::OnContextDestroyed()
{
    // Qt does not promise the context is current here; make it so when it has a surface,
    // and give the caller back whatever was current before.
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    QSurface* previousSurface = previous ? previous->surface() : nullptr;
    if (previous != context && context && context->surface() &&
        context->makeCurrent(context->surface()))
    {
        ReleaseAll();
        if (previous && previousSurface)
            previous->makeCurrent(previousSurface);
        else
            context->doneCurrent();
    }
    else
        ReleaseAll();
    // From here on TextureOf returns null, so nothing is uploaded to the dying context.
    context.clear();
}

void TextureCache::Sweep()
{
    for (auto it = entries.begin(); it != entries.end();)
    {
        if (it->second.alive.expired())
        {
            Release(it->second);
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            it = entries.erase(it);
        }
        else
            ++it;
    }
}

const TextureCache::Entry* TextureCache::Find(const Image& image) const
{
    const auto it = entries.find(&image);
    if (it == entries.end() || !Alive(it->second.alive, image))
        return nullptr;
    return &it->second;
}

bool TextureCache::IsStale(const Image& image) const
{
    const Entry* entry = Find(image);
    // Filter and wrap are left out, since changing them needs no new upload.
    return !entry || !entry->texture || entry->revision != image.GetRevision();
}

std::size_t TextureCache::ReleasableCount() const
{
    std::size_t count = 0;
    for (const auto& [image, entry] : entries)
        count += entry.alive.expired() ? 1 : 0;
    return count;
}

void TextureCache::Upload(const Image& image, Entry& entry, bool linearFiltering)
{
    Release(entry);
    // These four fields record what the texture was made from; TextureOf compares against them on
    // the next call.
    entry.alive = image.Liveness();
    entry.revision = image.GetRevision();
    entry.linear = linearFiltering;
    entry.repeat = image.GetVerticalWrap();
    entry.texture =
        std::make_unique<QOpenGLTexture>(image.GetColourPlane(), QOpenGLTexture::GenerateMipMaps);
    entry.texture->setMinificationFilter(QOpenGLTexture::Linear);
    entry.texture->setMagnificationFilter(linearFiltering ? QOpenGLTexture::Linear
                                                          : QOpenGLTexture::Nearest);
    entry.texture->setWrapMode(QOpenGLTexture::DirectionT,
                               entry.repeat ? QOpenGLTexture::Repeat : QOpenGLTexture::ClampToEdge);
}

QOpenGLTexture* TextureCache::TextureOf(const Image& image, bool linearFiltering)
{
    // Checked before the map is indexed, so an empty image adds no entry.
    if (image.IsEmpty() || !context || QOpenGLContext::currentContext() == nullptr)
        return nullptr;
    // A first use inserts an entry with a null texture, which leads straight to the upload below.
    Entry& entry = entries[&image];
    // A new image at a freed address, or a write since the upload.
    if (!entry.texture || !Alive(entry.alive, image) || entry.revision != image.GetRevision())
    {
        Upload(image, entry, linearFiltering);
        return entry.texture.get();
    }
    if (entry.linear != linearFiltering)
    {
        entry.linear = linearFiltering;
        entry.texture->setMagnificationFilter(linearFiltering ? QOpenGLTexture::Linear
                                                              : QOpenGLTexture::Nearest);
    }
    if (entry.repeat != image.GetVerticalWrap())
    {
        entry.repeat = image.GetVerticalWrap();
        entry.texture->setWrapMode(QOpenGLTexture::DirectionT, entry.repeat
                                                                   ? QOpenGLTexture::Repeat
                                                                   : QOpenGLTexture::ClampToEdge);
    }
    return entry.texture.get();
}

void TextureCache::BindTextureOfType(const ImageProcessor& processor, ImageType type, int unit,
                                     int location, QOpenGLShaderProgram* program,
                                     bool linearFiltering)
{
    // With no image in the slot the sampler uniform is left as it was too.
    if (const Image* image = processor.GetImage(type))
        BindImage(*image, unit, location, program, linearFiltering);
}

void TextureCache::BindImage(const Image& image, int unit, int location,
                             QOpenGLShaderProgram* program, bool linearFiltering)
{
    // ResetTextureUnit restores the unit that was active before the bind.
    if (QOpenGLTexture* texture = TextureOf(image, linearFiltering))
        texture->bind(static_cast<uint>(unit), QOpenGLTexture::ResetTextureUnit);
    if (program && location >= 0)
        program->setUniformValue(location, unit);
}
