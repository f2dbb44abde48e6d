#pragma once

#include <string>

// What a bone takes from its parent's world transform.
enum class SpineInherit
{
    Normal,
    OnlyTranslation,
    NoRotationOrReflection,
    NoScale,
    NoScaleOrReflection
};

// The files' names for the modes ("noScale"); false for a name that is none of them.
bool SpineInheritFromName(const std::string& name, SpineInherit& inherit);
const char* SpineInheritName(SpineInherit inherit);
