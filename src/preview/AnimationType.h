#pragma once

// How the light moves by itself; the values are the animation chooser's order.
enum AnimationType
{
    VerticalOrbit = 0,
    HorizontalOrbit = 1,
    NoAnimation = 2
};
