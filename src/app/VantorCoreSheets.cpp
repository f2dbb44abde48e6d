// The core's sprite-sheet commands: the current set's frames and stepping the preview
// through them.
#include "LightingPreview.h"
#include "VantorCore.h"

void VantorCore::SetCurrentFrames(const FrameLayout& layout)
{
    if (ImageProcessor* processor = GetCurrentProcessor())
        processor->SetFrames(layout);
}

FrameLayout VantorCore::GetCurrentFrames()
{
    const ImageProcessor* processor = GetCurrentProcessor();
    return processor ? processor->GetFrames() : FrameLayout();
}

// The dimensions are computed before the rectangles are asked for. PlayableFrames relies on this
// order too, as it reads the processor's size after calling here.
std::vector<FrameRect> VantorCore::CurrentFrameRects(std::string* problem)
{
    ImageProcessor* processor = GetCurrentProcessor();
    if (!processor)
        return {};
    processor->ComputeBestDimensions();
    return processor->FrameRects(problem);
}

// An animation needs two frames, so fewer give an empty list. The count is tested again at the end
// because removing empty cells can leave one or none.
std::vector<FrameRect> VantorCore::PlayableFrames()
{
    std::vector<FrameRect> frames = CurrentFrameRects();
    ImageProcessor* processor = GetCurrentProcessor();
    if (frames.size() < 2 || !processor)
        return {};
    // Empty cells of a sheet (its last row half full, say) are not frames to show.
    const Image* diffuse = processor->GetImage(ImageType::Diffuse);
    // The alpha bytes are looked up at the rectangles' own positions, so the diffuse map must be
    // exactly as large as the set. If it is not, the frames stay unfiltered.
    if (processor->IsLoaded(ImageType::Diffuse) && diffuse->Width() == processor->GetWidth() &&
        diffuse->Height() == processor->GetHeight())
        frames = SheetFrames::Occupied(frames, diffuse->ReadAlphaBytes().data(), diffuse->Width());
    return frames.size() < 2 ? std::vector<FrameRect>() : frames;
}

void VantorCore::ShowFrame(const FrameRect* frame)
{
    const ImageProcessor* processor = GetCurrentProcessor();
    TextureWindow window;
    if (frame && processor && processor->GetWidth() > 0 && processor->GetHeight() > 0)
    {
        const float w = static_cast<float>(processor->GetWidth());
        const float h = static_cast<float>(processor->GetHeight());
        // Pixels become fractions of the sheet: on a 256 x 128 sheet, a 64 x 64 frame at (64, 0)
        // gives 0.25, 0, 0.5, 0.5.
        window = TextureWindow{frame->x / w, frame->y / h, (frame->x + frame->width) / w,
                               (frame->y + frame->height) / h};
    }
    // ChangingPreview is called only for a window that differs.
    if (!(lightingPreview->display.window == window))
        ChangingPreview().display.window = window;
}
