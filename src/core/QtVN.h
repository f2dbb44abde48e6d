/*
 * Declares the two-way conversion between Colour and Qt's QColor.
 */
#pragma once

#include "Colour.h"

#include <QColor>

namespace QtVN
{
QColor VNToQt(const Colour& c);
Colour QtToVN(const QColor& q);
} // namespace QtVN
