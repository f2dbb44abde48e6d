/*
 * Thrown by Colour::GetFromString for text lacking brackets or enough fields.
 */
#pragma once

#include <exception>

class Exception_ColourRead : public std::exception
{
public:
    const char* what() const noexcept override { return "Reading colour from string exception."; }
};
