/*
 * Transforms a 3D point by a 4 x 4 matrix.
 */
#include "Vector3D.h"

#include "TransformMatrix.h"

Vector3D& Vector3D::operator*=(const TransformMatrix& m)
{
    float w = x * m.Get14() + y * m.Get24() + z * m.Get34() + m.Get44();
    float nx = (x * m.Get11() + y * m.Get21() + z * m.Get31() + m.Get41()) / w;
    float ny = (x * m.Get12() + y * m.Get22() + z * m.Get32() + m.Get42()) / w;
    float nz = (x * m.Get13() + y * m.Get23() + z * m.Get33() + m.Get43()) / w;
    // Stored only now, because each sum above needs the old x, y and z.
    x = nx;
    y = ny;
    z = nz;
    return *this;
}
