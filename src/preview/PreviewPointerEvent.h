#pragma once

// One mouse or wheel event over the preview, free of Qt so tools can be driven by tests.
struct PreviewPointerEvent
{
    // The button that was pressed or released.
    enum Button
    {
        NoButton = -1,
        Left = 0,
        Right = 1
    };

    // Widget pixels, y down.
    int x = 0;
    int y = 0;
    Button button = NoButton;
    // Buttons held once the event has happened.
    bool leftHeld = false;
    bool rightHeld = false;
    bool shift = false;
    bool control = false;
    bool alt = false;
    // Vertical wheel turn in eighths of a degree (120 a notch); 0 for other events.
    int wheelDelta = 0;
};
