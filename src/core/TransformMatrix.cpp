/*
 * Builds identity and rotation matrices; each builder overwrites all sixteen elements, so
 * rotations do not accumulate.
 */
#include "TransformMatrix.h"

#include <cmath>

TransformMatrix::TransformMatrix()
{
    m.fill(0);
    Set(1, 1, 1);
    Set(2, 2, 1);
    Set(3, 3, 1);
    Set(4, 4, 1);
}

void TransformMatrix::MakeRotationAboutZ(float angle)
{
    m.fill(0);
    float c = std::cos(angle);
    float s = std::sin(angle);
    Set(1, 1, c);
    // With row vectors, (1, 0) turns into (c, s), so a quarter turn takes x to y.
    Set(1, 2, s);
    Set(2, 1, -s);
    Set(2, 2, c);
    Set(3, 3, 1);
    Set(4, 4, 1);
}

void TransformMatrix::MakeRotationAboutAxis(const Vector3D& u, float angle)
{
    m.fill(0);
    float k = std::cos(angle);
    float s = std::sin(angle);
    float t = 1 - k;
    // u must have unit length: at angle pi, u = (2, 0, 0) would give M11 = 4 * 2 - 1 = 7.
    Set(1, 1, u.x * u.x * t + k);
    Set(1, 2, u.x * u.y * t - s * u.z);
    Set(1, 3, u.x * u.z * t + s * u.y);
    Set(2, 1, u.x * u.y * t + s * u.z);
    Set(2, 2, u.y * u.y * t + k);
    Set(2, 3, u.y * u.z * t - s * u.x);
    Set(3, 1, u.x * u.z * t - s * u.y);
    Set(3, 2, u.y * u.z * t + s * u.x);
    Set(3, 3, u.z * u.z * t + k);
    Set(4, 4, 1);
}
