#pragma once

#include "Vector3D.h"

#include <array>

// 4 x 4 matrix for row vectors on the left; translation lives in row 4.
// Elements are stored column by column: M11, M21, M31, M41, M12, ...
class TransformMatrix
{
public:
    TransformMatrix(); // identity

    float Get(int row, int column) const { return m[(column - 1) * 4 + (row - 1)]; }
    void Set(int row, int column, float v) { m[(column - 1) * 4 + (row - 1)] = v; }

    float Get11() const { return Get(1, 1); }
    float Get12() const { return Get(1, 2); }
    float Get13() const { return Get(1, 3); }
    float Get14() const { return Get(1, 4); }
    float Get21() const { return Get(2, 1); }
    float Get22() const { return Get(2, 2); }
    float Get23() const { return Get(2, 3); }
    float Get24() const { return Get(2, 4); }
    float Get31() const { return Get(3, 1); }
    float Get32() const { return Get(3, 2); }
    float Get33() const { return Get(3, 3); }
    float Get34() const { return Get(3, 4); }
    float Get41() const { return Get(4, 1); }
    float Get42() const { return Get(4, 2); }
    float Get43() const { return Get(4, 3); }
    float Get44() const { return Get(4, 4); }

    // Anticlockwise in the x-y plane, y up.
    void MakeRotationAboutZ(float angle);
    // Clockwise about u seen from its tip; normal tilting depends on this sense.
    void MakeRotationAboutAxis(const Vector3D& u, float angle);

private:
    std::array<float, 16> m;
};
