#include "Vector3D.h"

#include "TransformMatrix.h"

#include <cmath>

Vector3D Vector3D::operator+(const Vector3D& o) const
{
    return Vector3D(x + o.x, y + o.y, z + o.z);
}

Vector3D& Vector3D::operator+=(const Vector3D& o)
{
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
}

Vector3D Vector3D::operator-(const Vector3D& o) const
{
    return Vector3D(x - o.x, y - o.y, z - o.z);
}

Vector3D Vector3D::operator*(float f) const
{
    return Vector3D(x * f, y * f, z * f);
}

Vector3D& Vector3D::operator*=(float f)
{
    x *= f;
    y *= f;
    z *= f;
    return *this;
}

Vector3D& Vector3D::operator*=(const TransformMatrix& m)
{
    float w = x * m.Get14() + y * m.Get24() + z * m.Get34() + m.Get44();
    float nx = (x * m.Get11() + y * m.Get21() + z * m.Get31() + m.Get41()) / w;
    float ny = (x * m.Get12() + y * m.Get22() + z * m.Get32() + m.Get42()) / w;
    float nz = (x * m.Get13() + y * m.Get23() + z * m.Get33() + m.Get43()) / w;
    x = nx;
    y = ny;
    z = nz;
    return *this;
}

float Vector3D::GetMagnitude() const
{
    return std::sqrt(x * x + y * y + z * z);
}

float Vector3D::GetMagnitudeSquared() const
{
    return x * x + y * y + z * z;
}

void Vector3D::Normalise()
{
    float m = GetMagnitude();
    x /= m;
    y /= m;
    z /= m;
}

float Vector3D::DotProduct(const Vector3D& a, const Vector3D& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
