#pragma once

// How the light moves by itself. Not the animation chooser's order: the chooser lists
// None, Vertical and Horizontal, and the Preview tab maps its index to these values.
enum AnimationType
{
    VerticalOrbit = 0,
    HorizontalOrbit = 1,
    NoAnimation = 2
};
