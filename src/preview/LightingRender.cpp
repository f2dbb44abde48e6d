/*
 * Turns what the preview draws into image files. FramingOf picks size and camera, a frame buffer
 * of that size is made, and the preview draws into it through RenderAtAnimationTime, once for a
 * still or once per GIF frame. Stills are then encoded by WriteImage, while GIF frames go straight
 * to the GifSaver. A GL context must be current throughout, and the saving methods report failure
 * as false with a reason in `error`.
 */
#include "LightingRender.h"

#include "FileResolution.h"
#include "GifSaver.h"
#include "ImageProcessor.h"
#include "LightingPreview.h"
#include "ReplacingFile.h"
#include "SpineData.h"

#include <QBuffer>
#include <QFileInfo>

#include <QImageWriter>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <algorithm>
#include <cmath>

namespace
{
// Null for a missing context, a size of zero or less, or a buffer the driver rejects; callers turn
// that into a null image or an error text.
std::unique_ptr<QOpenGLFramebufferObject> MakeTarget(int width, int height)
{
    if (!QOpenGLContext::currentContext() || width <= 0 || height <= 0)
        return nullptr;
    // With depth, so the mesh and skeletons overlap as on screen.
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    format.setTextureTarget(GL_TEXTURE_2D);
    auto target = std::make_unique<QOpenGLFramebufferObject>(width, height, format);
    if (!target->isValid())
        return nullptr;
    return target;
}

// Takes what follows the last dot, in lower case: "a.b.PNG" gives "png". A name without a dot
// gives an empty string, which WriteImage refuses.
std::string Extension(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).suffix().toLower().toStdString();
}
} // namespace

LightingRender::Framing LightingRender::FramingOf(const LightingPreview& preview,
                                                  bool nativeResolution)
{
    Framing framing;
    if (nativeResolution && preview.spine && preview.spine->IsLoaded())
    {
        // Joining both boxes leaves room for the setup pose and for the pose on show, whichever
        // reaches further on a side.
        SpineBounds box = preview.spine->SetupPoseBounds();
        box.Add(preview.spine->PoseBounds());
        // An empty or flat box falls through to the maps' size below.
        if (!box.empty && box.Width() > 0 && box.Height() > 0)
        {
            const float unitsPerWorld = 1 / SpineData::worldScale;
            const float longest = std::max(box.Width(), box.Height()) * unitsPerWorld;
            // Both sides shrink by the same factor: a rig of 8192 x 2048 units gets 0.5 and is
            // rendered at 4096 x 1024.
            const float shrink = longest > LargestRigSide ? LargestRigSide / longest : 1.0f;
            const float pixelsPerWorld = unitsPerWorld * shrink;
            // Whole pixels; a hair over one from single-precision vertices is none.
            auto pixels = [pixelsPerWorld](float extent)
            { return std::max(1, static_cast<int>(std::ceil(extent * pixelsPerWorld - 0.01f))); };
            framing.width = pixels(box.Width());
            framing.height = pixels(box.Height());
            // Whole pixels of exactly one unit each, from the box's lower left corner.
            framing.camera = std::make_unique<Camera>(framing.width, framing.height);
            // The height comes from the rounded pixel count, not from the box, so a pixel keeps
            // its exact size. It must be set before the centre is worked out, which reads the
            // camera's width and height. The space gained by rounding up falls at the right and
            // top.
            framing.camera->SetHeight(framing.height / pixelsPerWorld);
            framing.camera->centre = Vector2D(box.left + framing.camera->width / 2,
                                              box.bottom + framing.camera->height / 2);
            return framing;
        }
    }
    const ImageProcessor* processor = preview.processor;
    if (nativeResolution && processor && processor->GetWidth() > 0)
    {
        // The normal map decides the sprite's shape, so it decides the render's too.
        const Image* normal = processor->IsLoaded(ImageType::Normal)
                                  ? processor->GetImage(ImageType::Normal)
                                  : nullptr;
        framing.width = normal && normal->Width() > 0 ? normal->Width() : processor->GetWidth();
        framing.height = normal && normal->Height() > 0 ? normal->Height() : processor->GetHeight();
        // A sheet's frame shown alone is rendered at its own size.
        if (!preview.display.depthEditing && !preview.display.window.IsWhole())
        {
            // A window covering a quarter of a 512 pixel wide sheet gives 128 pixels; a very thin
            // one still gives 1.
            const TextureWindow& w = preview.display.window;
            framing.width =
                std::max(1, static_cast<int>(std::lround(framing.width * (w.u1 - w.u0))));
            framing.height =
                std::max(1, static_cast<int>(std::lround(framing.height * (w.v1 - w.v0))));
        }
        framing.camera = std::make_unique<Camera>(framing.width, framing.height);
        // Two world units is the view height at which the sprite fills the frame from edge to
        // edge.
        framing.camera->SetHeight(2);
        return framing;
    }
    // No camera is set, so the render shows the preview's own view, in logical pixels without the
    // screen's pixel ratio.
    framing.width = preview.display.viewWidth;
    framing.height = preview.display.viewHeight;
    return framing;
}

QImage LightingRender::Still(LightingPreview& preview, const Framing& framing)
{
    const auto target = MakeTarget(framing.width, framing.height);
    if (!target)
        return QImage();
    // A negative time leaves the light where it is.
    return preview.RenderAtAnimationTime(-1, target.get(), framing.camera.get());
}

bool LightingRender::WriteImage(const QImage& image, const std::string& path, std::string& error)
{
    const std::string extension = Extension(path);
    // Checked before encoding, so an unsupported name fails without touching an existing file.
    if (extension != "png" && extension != "jpg" && extension != "jpeg" && extension != "bmp")
    {
        error = "a render is saved as .png, .jpg or .bmp";
        return false;
    }
    // Encoded in memory first: Qt's PNG writer leaks a buffer when the file write fails
    // inside it, and a failed file write is reported the same way for every format.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray::fromStdString(extension));
    // RGB32 has no alpha, so the file is opaque even where blending left partial alpha in the
    // buffer.
    if (!writer.write(FileResolution::Fixed(image.convertToFormat(QImage::Format_RGB32))))
    {
        error = writer.errorString().toStdString();
        return false;
    }
    // The buffer writes into `encoded` directly, so it is closed before that array is replaced.
    buffer.close();
    encoded = FileResolution::WithoutPngResolution(encoded);
    return WriteReplacing(path, encoded.constData(), static_cast<std::size_t>(encoded.size()),
                          error);
}

bool LightingRender::SaveStill(LightingPreview& preview, const Framing& framing,
                               const std::string& path, std::string& error)
{
    const QImage image = Still(preview, framing);
    if (image.isNull())
    {
        error = "no frame buffer of " + std::to_string(framing.width) + " x " +
                std::to_string(framing.height) + " pixels could be made";
        return false;
    }
    return WriteImage(image, path, error);
}

bool LightingRender::SaveGif(LightingPreview& preview, const Framing& framing,
                             const std::string& path, std::string& error)
{
    const auto target = MakeTarget(framing.width, framing.height);
    if (!target)
    {
        error = "no frame buffer of " + std::to_string(framing.width) + " x " +
                std::to_string(framing.height) + " pixels could be made";
        return false;
    }
    GifSaver gif(GifFrames, path, framing.width, framing.height);
    if (!gif.IsOpen())
    {
        error = "the file cannot be created" + (gif.Error().empty() ? "" : ": " + gif.Error());
        return false;
    }
    // The frames move light 1 itself, so its position is kept here to be put back.
    const Vector3D light = preview.lighting.firstLight().position;
    bool framesOk = true;
    // Frame i shows the orbit at i / 30, 12 degrees after the one before. The last is at 29 / 30,
    // not 1, so the loop doesn't show its starting point twice. StepFrame, which advances a
    // skeleton, is not called between frames.
    for (int i = 0; i < GifFrames && framesOk; ++i)
    {
        const QImage frame = preview
                                 .RenderAtAnimationTime(static_cast<float>(i) / GifFrames,
                                                        target.get(), framing.camera.get())
                                 .convertToFormat(QImage::Format_RGBA8888);
        // Passes the row length in bytes as Qt reports it, so the saver need not assume rows are
        // width * 4 long. The first refused frame ends the loop.
        framesOk = gif.AddFrame(frame.constBits(), static_cast<std::size_t>(frame.bytesPerLine()));
    }
    // Restored before the result is tested, so a failed GIF puts the light back too.
    preview.lighting.firstLight().position = light;
    if (!framesOk || !gif.SaveGif())
    {
        error = gif.Error().empty() ? "writing the file failed" : gif.Error();
        return false;
    }
    return true;
}
