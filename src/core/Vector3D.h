#pragma once

#include "Vector2D.h"

#include <cmath>

class TransformMatrix;

// The arithmetic is inline so per-pixel loops keep it in registers and can vectorise;
// every operation is the same float operation, in the same order, as it always was.
class Vector3D
{
public:
    float x = 0;
    float y = 0;
    float z = 0;

    Vector3D() = default;
    Vector3D(float x, float y, float z) : x(x), y(y), z(z) {}

    Vector3D operator+(const Vector3D& o) const { return Vector3D(x + o.x, y + o.y, z + o.z); }
    Vector3D& operator+=(const Vector3D& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3D operator-(const Vector3D& o) const { return Vector3D(x - o.x, y - o.y, z - o.z); }
    Vector3D operator*(float f) const { return Vector3D(x * f, y * f, z * f); }
    Vector3D& operator*=(float f)
    {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    // Row vector times matrix, with the projective divide.
    Vector3D& operator*=(const TransformMatrix& m);

    float GetMagnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float GetMagnitudeSquared() const { return x * x + y * y + z * z; }
    // A zero vector becomes NaN: callers test the length first.
    void Normalise()
    {
        float m = GetMagnitude();
        x /= m;
        y /= m;
        z /= m;
    }
    Vector2D XY() const { return Vector2D(x, y); }

    static float DotProduct(const Vector3D& a, const Vector3D& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
};
