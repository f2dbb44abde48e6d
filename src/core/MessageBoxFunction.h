#pragma once

#include <functional>
#include <string>

// Tells the user of a refused or failed operation: (message, title).
using MessageBoxFunction = std::function<void(const std::string&, const std::string&)>;
