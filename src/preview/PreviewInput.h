#pragma once

#include "Vector2D.h"

// The mouse as the preview last saw it.
struct PreviewInput
{
    // World position of the cursor at the last mouse event.
    Vector2D cursorPosition{0, 0};
    int lastMouseX = 0;
    int lastMouseY = 0;
    bool leftButtonDown = false;
    bool rightButtonDown = false;
    // A left drag moves the selected light (the move tool's) rather than light 1.
    bool movingSelectedLight = false;
};
