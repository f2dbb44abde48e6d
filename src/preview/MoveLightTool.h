#pragma once

#include "LightTool.h"

// The tool beside the light tool for scenes of several lights: a left press on a light's
// icon selects that light, and a left drag moves the selected light by as much as the
// cursor moves (light 1 no longer jumps to the cursor). Right drags pan, both buttons
// and the wheel zoom, as with the light tool.
class MoveLightTool : public LightTool
{
public:
    explicit MoveLightTool(PreviewInputReceiver* core) : LightTool(core) {}

    void Press(const PreviewPointerEvent& event) override;
};
