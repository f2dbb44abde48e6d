/*
 * A left press sets the editor's mode before the base class forwards it; when no editor can be
 * reached, the press is still passed on.
 */
#include "DepthEditTool.h"

#include "DepthEditor.h"
#include "ImageProcessor.h"
#include "LightingPreview.h"
#include "PreviewInputReceiver.h"

void DepthEditTool::Press(const PreviewPointerEvent& event)
{
    if (core && event.button == PreviewPointerEvent::Left)
        if (LightingPreview* preview = core->GetLightingPreviewPointer())
            if (preview->processor)
                if (DepthEditor* editor = preview->processor->GetDepthEditor())
                    editor->SetMode(mode);
    LightTool::Press(event);
}
