/*
 * Converts colours between float channels and QColor.
 */
#include "QtVN.h"

namespace QtVN
{
QColor VNToQt(const Colour& c)
{
    QColor q;
    // The cast truncates, so 0.5 becomes 127; setRgb needs each channel within 0 to 255.
    q.setRgb(static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255),
             static_cast<int>(c.a * 255));
    return q;
}

Colour QtToVN(const QColor& q)
{
    return Colour(static_cast<float>(q.redF()), static_cast<float>(q.greenF()),
                  static_cast<float>(q.blueF()), static_cast<float>(q.alphaF()));
}
} // namespace QtVN
