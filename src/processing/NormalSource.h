#pragma once

// Where a set's normals come from when it has lighting profiles too (a set without them
// uses its picture, the diffuse map).
enum class NormalSource : int
{
    Profiles = 0, // the profiles alone
    Picture = 1,  // the diffuse map alone
    Blend = 2,    // the profiles' shape with the picture's detail on top
};
