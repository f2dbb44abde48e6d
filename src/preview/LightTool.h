#pragma once

#include "PreviewTool.h"
#include "Vector2D.h"

class Camera;
class LightingPreview;
class PreviewInputReceiver;

// The preview's default tool. Buttons and moves go through the core, which records them
// in the preview (and will hand depth-editing clicks on); the preview then applies the
// drag rules below: left drag moves the light (not while depth editing), right drag pans,
// both buttons zoom. The wheel zooms.
class LightTool : public PreviewTool
{
public:
    explicit LightTool(PreviewInputReceiver* core) : core(core) {}

    void Press(const PreviewPointerEvent& event) override;
    void Move(const PreviewPointerEvent& event) override;
    void Release(const PreviewPointerEvent& event) override;
    void Wheel(const PreviewPointerEvent& event) override;

    // The cursor went from `previous` to `current` (world units) with the preview's
    // buttons held as recorded.
    static void Drag(LightingPreview& preview, Vector2D previous, Vector2D current);
    // One wheel event on a camera: 0.75 units of height per notch, whole notches only.
    static void WheelZoom(Camera& camera, int delta);

protected:
    void SendButton(const PreviewPointerEvent& event, bool released);

    PreviewInputReceiver* core;
};
