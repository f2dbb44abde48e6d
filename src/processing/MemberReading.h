#pragma once

// How a set's member file is taken in when the set is loaded. The batch tool reads of
// each member only what the line's maps are made from.
enum class MemberReading
{
    Whole,
    // Only the red channel is kept, as a grey plane: lighting profiles for normals.
    Red,
    // Only the alpha is kept: a diffuse map that masks the generated maps.
    Alpha,
    // Not kept: the slot gets its blank, and a file there that cannot be read is reported
    // as a whole read would report it.
    Check,
    // Not even looked at: the line makes that map anew.
    Skip,
};
