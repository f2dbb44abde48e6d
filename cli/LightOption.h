#pragma once

#include "LightList.h"

#include <string>

// The batch tool's -light value: "<type>,<x>,<y>,<z>,<colour>,<intensity>[,<radius>]",
// type point or directional, colour #rrggbb, positions as -lightX/Y/Z take them.
namespace LightOption
{
// False, with the field that is wrong in `error`, for anything else.
bool Parse(const std::string& value, Light& light, std::string& error);
constexpr const char* Form = "<type>,<x>,<y>,<z>,<colour>,<intensity>[,<radius>]";
} // namespace LightOption
