#pragma once

class LightingPreview;

// What the light tool hands the preview's mouse input to (the application core).
// Declared here so the widget and its tools do not depend on the layer above them.
class PreviewInputReceiver
{
public:
    virtual ~PreviewInputReceiver() = default;
    // button 0 is the left button, 1 the right; widget pixels, y down.
    virtual void ReceiveMouseButton(int x, int y, int button, bool released) = 0;
    virtual void ReceiveMousePosition(int x, int y) = 0;
    virtual LightingPreview* GetLightingPreviewPointer() = 0;
};
