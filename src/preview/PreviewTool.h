#pragma once

#include "PreviewPointerEvent.h"

// What the preview widget hands its mouse to: the light by default, the depth editor's
// brushes and selections later. The widget holds one current tool.
class PreviewTool
{
public:
    virtual ~PreviewTool() = default;
    virtual void Press(const PreviewPointerEvent& event) = 0;
    virtual void Move(const PreviewPointerEvent& event) = 0;
    virtual void Release(const PreviewPointerEvent& event) = 0;
    virtual void Wheel(const PreviewPointerEvent& event) = 0;
    // The cursor came over the widget, or left it.
    virtual void Enter() {}
    virtual void Leave() {}
};
