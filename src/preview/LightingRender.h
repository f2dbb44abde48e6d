#pragma once

#include "Camera.h"

#include <QImage>

#include <memory>
#include <string>

class LightingPreview;

// Still and animated renders of what the preview draws, into a frame buffer of the
// current GL context: the preview's own frame path, with its programs and textures.
// Files replace an existing one of that name only once complete.
class LightingRender
{
public:
    static constexpr int GifFrames = 30;
    // A rig larger than this on its longer side at scale 1 is rendered scaled down to it.
    static constexpr int LargestRigSide = 4096;

    // The size and camera of a render: the maps' size with the sprite edge to edge (a rig:
    // what it covers in its setup pose and the pose shown, one skeleton unit a pixel, as
    // at scale 1 in its editor or a game), or the view's size through the preview's own
    // camera.
    struct Framing
    {
        int width = 0;
        int height = 0;
        std::unique_ptr<Camera> camera; // null: the preview's camera
    };
    static Framing FramingOf(const LightingPreview& preview, bool nativeResolution);

    // One frame; a null image when no context is current or no frame buffer can be made.
    static QImage Still(LightingPreview& preview, const Framing& framing);
    // Each returns false with the reason in `error` when nothing was written.
    static bool SaveStill(LightingPreview& preview, const Framing& framing, const std::string& path,
                          std::string& error);
    // One light orbit in GifFrames frames; the light is put back afterwards.
    static bool SaveGif(LightingPreview& preview, const Framing& framing, const std::string& path,
                        std::string& error);
    // An image written through a temporary file beside `path`, format by its extension.
    static bool WriteImage(const QImage& image, const std::string& path, std::string& error);
};
