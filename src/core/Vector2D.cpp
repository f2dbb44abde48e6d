/*
 * Implements component-wise arithmetic, length and normalisation for 2D float vectors.
 */
#include "Vector2D.h"

#include <cmath>

Vector2D& Vector2D::operator+=(const Vector2D& o)
{
    x += o.x;
    y += o.y;
    return *this;
}

Vector2D Vector2D::operator-(const Vector2D& o) const
{
    return Vector2D(x - o.x, y - o.y);
}

Vector2D Vector2D::operator*(float f) const
{
    return Vector2D(x * f, y * f);
}

Vector2D Vector2D::operator/(float f) const
{
    return Vector2D(x / f, y / f);
}

float Vector2D::GetMagnitude() const
{
    return std::sqrt(x * x + y * y);
}

void Vector2D::Normalise()
{
    // Taken before x changes, as both divisions need the old length; a zero vector becomes NaN.
    float m = GetMagnitude();
    x /= m;
    y /= m;
}
