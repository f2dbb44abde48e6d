/*
 * Declares a 2D float vector that starts at zero and whose operators work component by component.
 */
#pragma once

class Vector2D
{
public:
    float x = 0;
    float y = 0;

    Vector2D() = default;
    Vector2D(float x, float y) : x(x), y(y) {}

    Vector2D& operator+=(const Vector2D& o);
    Vector2D operator-(const Vector2D& o) const;
    Vector2D operator*(float f) const;
    Vector2D operator/(float f) const;

    float GetMagnitude() const;
    void Normalise();
};
