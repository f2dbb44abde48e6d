#pragma once

#include "DepthEditMode.h"
#include "LightTool.h"

// The depth editor's gestures over the preview, chosen while depth is being edited: the
// selection brush (painting or, with a negative intensity, removing) and the edge picker
// (adding or removing edges between pixels). A left press puts the editor in the tool's
// mode and starts a stroke through the core, which hands presses and releases to the
// editor; moves paint. Right drags pan and the wheel zooms, as with the light tool.
class DepthEditTool : public LightTool
{
public:
    DepthEditTool(PreviewInputReceiver* core, DepthEditMode mode) : LightTool(core), mode(mode) {}

    DepthEditMode Mode() const { return mode; }
    void Press(const PreviewPointerEvent& event) override;

private:
    DepthEditMode mode;
};
