/*
 * Handles the press that starts a drag of the selected light. It first selects the light whose
 * icon is under the cursor, if there is one, then marks the drag in the shared input state and
 * passes the press on.
 */
#include "MoveLightTool.h"

#include "LightIcons.h"
#include "LightingPreview.h"
#include "PreviewInputReceiver.h"

void MoveLightTool::Press(const PreviewPointerEvent& event)
{
    LightingPreview* preview = core ? core->GetLightingPreviewPointer() : nullptr;
    if (preview && event.button == PreviewPointerEvent::Left && !preview->display.depthEditing)
    {
        PreviewLighting& lighting = preview->lighting;
        // Hidden icons cannot be aimed at.
        const int hit = lighting.showLight()
                            ? LightIcons::At(lighting.lights(),
                                             preview->camera.GetPositionFromPixel(
                                                 event.x, event.y, preview->display.rotation))
                            : -1;
        // Pressing the light already selected does not call the listener again.
        if (hit >= 0 && hit != lighting.SelectedIndex())
        {
            lighting.selectedLight = hit;
            if (preview->lightSelected)
                preview->lightSelected(hit);
        }
        // Set even when no icon was hit, so a drag can start anywhere; it comes before SendButton
        // so that the flag already stands when the press is passed on.
        preview->input.movingSelectedLight = true;
    }
    SendButton(event, false);
}
