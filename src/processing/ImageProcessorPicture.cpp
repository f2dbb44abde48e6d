// The ImageProcessor steps that make maps from the picture alone: they read the Diffuse
// slot into planes, run the picture generators and store what they make.
#include "ImageProcessor.h"

#include "PictureMaps.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
// The diffuse map's channels as planes of bytes.
struct PictureCopy
{
    PictureMask red, green, blue;
    std::vector<std::uint8_t> alpha;
    // Points into the vectors above, so it is valid only as long as this object lives. A copy of
    // the object would still point at the buffers of the one it was copied from.
    PicturePlanes planes;

    explicit PictureCopy(const Image& image)
    {
        // Widened before multiplying: 70000 x 70000 is 4.9 billion pixels, more than a 32-bit int
        // holds.
        const std::size_t count =
            static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(image.Height());
        red.resize(count);
        green.resize(count);
        blue.resize(count);
        image.ReadRgbBytes(red.data(), green.data(), blue.data());
        alpha = image.ReadAlphaBytes();
        planes.width = image.Width();
        planes.height = image.Height();
        // The pointers are taken once the vectors have their final size; a later resize could
        // leave them dangling.
        planes.red = red.data();
        planes.green = green.data();
        planes.blue = blue.data();
        planes.alpha = alpha.data();
    }
};
// Normals from the picture's height: its shape and detail, or (for a blend) its detail alone.
std::vector<Vector3D> PictureNormals(const Image& diffuse, const PictureHeightSettings& settings,
                                     bool detailOnly)
{
    const PictureCopy picture(diffuse);
    // The same mask limits both steps that follow, so the height and the normals agree on where
    // the outline runs.
    const PictureMask inside = PictureMaps::Silhouette(picture.planes, settings);
    const PicturePlane heights =
        PictureMaps::Height(picture.planes, inside.data(), settings, detailOnly);
    std::vector<Vector3D> normals(picture.planes.Count());
    PictureMaps::NormalsFromHeight(heights.data(), inside.data(), picture.planes.width,
                                   picture.planes.height, settings.strength, normals.data());
    return normals;
}
} // namespace

// ComputeBestDimensions runs first, so the picture is compared with the working size as that call
// leaves it. A missing Diffuse image gives false.
bool ImageProcessor::PictureFitsWorkingSize()
{
    ComputeBestDimensions();
    const Image* diffuse = GetImage(ImageType::Diffuse);
    return HasPicture() && diffuse && diffuse->Width() == width && diffuse->Height() == height;
}

// The order matters: the picture's size, the frames resolved against it, the mip count and memory,
// level 0, and FinishNormals last. Without a picture it returns before changing anything.
void ImageProcessor::GenerateNormalsFromPicture(const PictureHeightSettings& settings, bool flipY)
{
    const Image* diffuse = GetImage(ImageType::Diffuse);
    if (!HasPicture() || !diffuse || diffuse->IsEmpty())
        return;
    Log("Generating normals from the picture...");
    // The picture sets the size: the normals made here replace any of another size.
    width = diffuse->Width();
    height = diffuse->Height();
    // Resolved before InitialiseMemory, so frames that do not fit end the step before the buffers
    // are set up again.
    const std::vector<FrameRect> frames = FramesOrTell();
    if (frames.empty())
        return;
    ComputeMipCount();
    InitialiseMemory();
    if (!SheetFrames::IsWhole(frames, width, height))
    {
        // Each frame gets its own silhouette and height, so a shape in one frame does not affect
        // its neighbour.
        SheetFrames::ForEach(
            frames,
            [&](std::size_t i)
            {
                const FrameRect& f = frames[i];
                const SheetFrames::Part part(diffuse, f, width, height);
                const std::vector<Vector3D> normals = PictureNormals(*part.get(), settings, false);
                SheetFrames::Paste(normals.data(), f, NormalLevel(0).data(), width);
            });
    }
    else
    {
        // The steps of PictureNormals written out, because the mask is also needed for the
        // messages below, and the normals can go straight into level 0 without a paste.
        const PictureCopy picture(*diffuse);
        const PictureMask inside = PictureMaps::Silhouette(picture.planes, settings);
        const std::size_t count = picture.planes.Count();
        // Counts the mask's ones. In a 4 x 4 picture, 0 means nothing is inside, 16 means the
        // outline is the image border, and 1 to 15 is the ordinary case with no message.
        const std::size_t in =
            static_cast<std::size_t>(std::count(inside.begin(), inside.end(), std::uint8_t(1)));
        if (in == 0)
            Log("The picture has no opaque pixels" +
                std::string(settings.useColourKey ? " outside its key colour" : "") +
                ": the normals are flat.");
        else if (in == count)
            Log(std::string(settings.useColourKey ? "No pixel has the key colour"
                                                  : "The picture has no transparent pixels") +
                ": its outline is the border of the image.");
        const PicturePlane heights =
            PictureMaps::Height(picture.planes, inside.data(), settings, false);
        PictureMaps::NormalsFromHeight(heights.data(), inside.data(), width, height,
                                       settings.strength, NormalLevel(0).data());
    }
    FinishNormals(flipY);
}

// Without normals, or with a picture of another size, only the blend is skipped: FinishNormals
// still runs.
void ImageProcessor::BlendPictureDetail(const PictureHeightSettings& settings, bool flipY)
{
    if (NormalLevelCount() > 0 && PictureFitsWorkingSize())
    {
        Log("Laying the picture's detail on the normals...");
        const Image* diffuse = GetImage(ImageType::Diffuse);
        std::vector<FrameRect> frames = FrameRects();
        if (frames.empty()) // the normals were made whole, so is their detail
            frames = {FrameRect{0, 0, width, height}};
        // Made frame by frame into one plane of the sheet's size, so that entry i lines up with
        // pixel i of level 0. The size check above is what makes the two match.
        const std::vector<Vector3D> detail = SheetFrames::PlaneEach<Vector3D>(
            frames, width, height,
            [&](const FrameRect& f)
            {
                const SheetFrames::Part part(diffuse, f, width, height);
                return PictureNormals(*part.get(), settings, true);
            });
        // Changes level 0 in place, so calling this twice on the same normals lays the detail on
        // twice. It must precede FinishNormals, which completes the result.
        PictureMaps::BlendDetail(detail.data(), detail.size(), NormalLevel(0).data());
    }
    FinishNormals(flipY);
}

// Works at the picture's own size and leaves width and height alone, so normals of another size
// are not disturbed. The outline settings decide which pixels are inside, the specular settings
// how they shine.
void ImageProcessor::GenerateSpecularFromPicture(const PictureHeightSettings& outline,
                                                 const PictureSpecularSettings& settings)
{
    const Image* diffuse = GetImage(ImageType::Diffuse);
    if (!HasPicture() || !diffuse || diffuse->IsEmpty())
        return;
    Log("Generating specular map from the picture...");
    // The frames of the picture's size (the working size may be another).
    const int w = diffuse->Width(), h = diffuse->Height();
    std::string problem;
    // Calls Resolve directly because FrameRects would use the working size. With no frames the
    // step ends before StoreImage, and the Specular slot keeps what it had.
    std::vector<FrameRect> frames = SheetFrames::Resolve(frameSpec, w, h, diffuse, problem);
    if (frames.empty())
    {
        Tell(problem, "Frames do not fit");
        return;
    }
    const std::vector<float> gloss = SheetFrames::PlaneEach<float>(
        frames, w, h,
        [&](const FrameRect& f)
        {
            const SheetFrames::Part part(diffuse, f, w, h);
            const PictureCopy picture(*part.get());
            const PictureMask inside = PictureMaps::Silhouette(picture.planes, outline);
            const PicturePlane gloss =
                PictureMaps::Specular(picture.planes, inside.data(), settings);
            // Copied value by value into the plain vector that PlaneEach is given here for each
            // frame.
            return std::vector<float>(gloss.begin(), gloss.end());
        });
    std::unique_ptr<Image> specular = Image::Grey(w, h);
    specular->WriteGreys(gloss.data());
    // Stored only once its greys are written; the move hands over ownership, so specular must not
    // be used after this.
    StoreImage(ImageType::Specular, std::move(specular));
    Log("Specular map completed.");
}
