#pragma once

#include "Vector2D.h"

class TransformMatrix;

class Vector3D
{
public:
    float x = 0;
    float y = 0;
    float z = 0;

    Vector3D() = default;
    Vector3D(float x, float y, float z) : x(x), y(y), z(z) {}

    Vector3D operator+(const Vector3D& o) const;
    Vector3D& operator+=(const Vector3D& o);
    Vector3D operator-(const Vector3D& o) const;
    Vector3D operator*(float f) const;
    Vector3D& operator*=(float f);
    // Row vector times matrix, with the projective divide.
    Vector3D& operator*=(const TransformMatrix& m);

    float GetMagnitude() const;
    float GetMagnitudeSquared() const;
    // A zero vector becomes NaN: callers test the length first.
    void Normalise();
    Vector2D XY() const { return Vector2D(x, y); }

    static float DotProduct(const Vector3D& a, const Vector3D& b);
};
