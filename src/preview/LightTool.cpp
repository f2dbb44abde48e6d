/*
 * Passes presses, releases and moves on to the core, while the wheel zooms the preview's camera
 * directly. Drag works from the button state and flags held in the preview's input, and turns the
 * step between two positions into a zoom, a pan, a light move or a depth stroke.
 */
#include "LightTool.h"

#include "DepthEditor.h"
#include "ImageProcessor.h"
#include "LightingPreview.h"
#include "PreviewInputReceiver.h"

void LightTool::SendButton(const PreviewPointerEvent& event, bool released)
{
    if (core && event.button != PreviewPointerEvent::NoButton)
        core->ReceiveMouseButton(event.x, event.y, event.button, released);
}

void LightTool::Press(const PreviewPointerEvent& event)
{
    // Left drags of this tool move light 1, whatever the tool before it did.
    if (event.button == PreviewPointerEvent::Left && core)
        if (LightingPreview* preview = core->GetLightingPreviewPointer())
            preview->input.movingSelectedLight = false;
    SendButton(event, false);
}

void LightTool::Release(const PreviewPointerEvent& event)
{
    SendButton(event, true);
}

void LightTool::Move(const PreviewPointerEvent& event)
{
    if (core)
        core->ReceiveMousePosition(event.x, event.y);
}

void LightTool::Wheel(const PreviewPointerEvent& event)
{
    if (!core)
        return;
    if (LightingPreview* preview = core->GetLightingPreviewPointer())
    {
        WheelZoom(preview->camera, event.wheelDelta);
        preview->RequestFrame();
    }
}

void LightTool::WheelZoom(Camera& camera, int delta)
{
    if (delta == 0)
        return;
    // Integer division drops any remainder: a delta of 240 gives -2 steps and Zoom(-1.5), while 60
    // gives 0 steps and no zoom.
    const int steps = -(delta / 120);
    camera.Zoom(static_cast<float>(steps) * 0.75f);
}

void LightTool::Drag(LightingPreview& preview, Vector2D previous, Vector2D current)
{
    const PreviewInput& input = preview.input;
    // Both buttons must be tested first, or the left branch would take the drag. With the right
    // alone, the camera moves against the pointer.
    if (input.leftButtonDown && input.rightButtonDown)
        preview.camera.Zoom(current.y - previous.y);
    else if (input.leftButtonDown)
    {
        // Painting while depth editing belongs to the depth editor, not the light. The
        // editor gets the position of the previous event, where the press painted first.
        PreviewLighting& lighting = preview.lighting;
        if (!preview.display.depthEditing && input.movingSelectedLight)
        {
            // Adding the step keeps the light's offset from the pointer and its z; the next branch
            // instead puts the first light right at the pointer.
            Vector3D& p = lighting.SelectedLight().position;
            p.x += current.x - previous.x;
            p.y += current.y - previous.y;
        }
        else if (!preview.display.depthEditing)
            lighting.firstLight().position = Vector3D(current.x, current.y, lighting.lightZSetting);
        else if (preview.processor && preview.processor->GetDepthEditor())
            preview.processor->GetDepthEditor()->ReceiveMousePosition(previous);
    }
    else if (input.rightButtonDown)
        preview.camera.Pan(previous - current);
}
