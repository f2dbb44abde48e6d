/*
 * Checks integer wrapping, clamping, absolute value, the 2D and 3D vectors and the 4 x 4 transform
 * against results worked out by hand. Scalar cases sit in tables run through one loop, with the
 * inputs streamed into the message so that a failing row can be told apart. The matrix tests fill
 * a TransformMatrix by row and column, push a Vector3D through it with Transformed and compare
 * components with ExpectNear. Together they fix the conventions callers depend on: row vectors,
 * translation in row 4, column storage and the two opposite senses of rotation.
 */
#include "MathFunctions.h"
#include "TransformMatrix.h"
#include "Vector2D.h"
#include "Vector3D.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace
{
// An absolute tolerance, which suits the small magnitudes compared with it here. Results that are
// exact in float use EXPECT_EQ instead.
constexpr float Eps = 1e-5f;

// The checks are non-fatal, so one failure still reports the other components. Failures are
// located in this helper, which is why looping callers add SCOPED_TRACE.
void ExpectNear(const Vector3D& actual, const Vector3D& expected)
{
    EXPECT_NEAR(actual.x, expected.x, Eps);
    EXPECT_NEAR(actual.y, expected.y, Eps);
    EXPECT_NEAR(actual.z, expected.z, Eps);
}

// Takes the vector by value because *= transforms in place; the caller's vector stays as it was.
Vector3D Transformed(Vector3D v, const TransformMatrix& m)
{
    v *= m;
    return v;
}
} // namespace

TEST(WrapTest, LandsInRange)
{
    struct Case
    {
        int a, n, expected;
    };
    // The % operator keeps the sign of the dividend: -11 % 10 is -1, and adding 10 gives 9. For
    // -10 the remainder is 0, so adding 10 without reducing again would give 10, which is out of
    // range. INT_MAX catches code that adds n before taking the remainder, as that sum overflows.
    const std::vector<Case> cases = {
        {0, 10, 0},
        {9, 10, 9},
        {10, 10, 0},
        {23, 10, 3},
        {-1, 10, 9},
        {-10, 10, 0},
        {-25, 10, 5},
        {-11, 10, 9},
        {-7, 1, 0},
        {5, 1, 0},
        {-3, 3, 0},
        {-4, 3, 2},
        {INT_MAX, 10, INT_MAX % 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Wrap(c.a, c.n), c.expected) << "Wrap(" << c.a << ", " << c.n << ")";
}

TEST(WrapTest, MostNegativeIntStaysInRange)
{
    // INT_MIN has no positive counterpart in int, so negating it would overflow. For n = 10 the
    // remainder is -8, and adding 10 gives 2.
    for (int n : {1, 2, 3, 7, 10, 255, 256, 1000, INT_MAX})
    {
        const int w = Wrap(INT_MIN, n);
        EXPECT_GE(w, 0) << "n = " << n;
        EXPECT_LT(w, n) << "n = " << n;
        const long long expected = ((static_cast<long long>(INT_MIN) % n) + n) % n;
        EXPECT_EQ(w, expected) << "n = " << n;
    }
}

TEST(ClampTest, Int)
{
    struct Case
    {
        int v, low, high, expected;
    };
    const std::vector<Case> cases = {
        {-3, 0, 9, 0}, {12, 0, 9, 9},      {0, 0, 9, 0},       {9, 0, 9, 9},
        {4, 0, 9, 4},  {INT_MIN, 0, 9, 0}, {INT_MAX, 0, 9, 9}, {5, 5, 5, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clamp(c.v, c.low, c.high), c.expected)
            << "Clamp(" << c.v << ", " << c.low << ", " << c.high << ")";
}

TEST(ClampTest, Float)
{
    struct Case
    {
        float v, low, high, expected;
    };
    // With bounds 6 and 2, the value 7 passes the low test and the high test then gives 2. The
    // value 5 shows the order: low first gives 6, high first would give 2.
    const std::vector<Case> cases = {
        {-3.0f, 0.0f, 9.0f, 0.0f},
        {12.0f, 0.0f, 9.0f, 9.0f},
        {4.5f, 0.0f, 9.0f, 4.5f},
        {0.0f, 0.0f, 1.0f, 0.0f},
        {1.0f, 0.0f, 1.0f, 1.0f},
        // Inverted bounds: the low test comes first.
        {5.0f, 6.0f, 2.0f, 6.0f},
        {1.0f, 6.0f, 2.0f, 6.0f},
        {7.0f, 6.0f, 2.0f, 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clamp(c.v, c.low, c.high), c.expected)
            << "Clamp(" << c.v << ", " << c.low << ", " << c.high << ")";
}

TEST(ClampTest, FloatPassesNaNThrough)
{
    // Comparisons with NaN are false, so neither bound is chosen and the value itself comes back.
    EXPECT_TRUE(std::isnan(Clamp(NAN, 0.0f, 1.0f)));
}

TEST(FAbsTest, NeverNegative)
{
    struct Case
    {
        float x, expected;
    };
    const std::vector<Case> cases = {
        {-2.5f, 2.5f}, {2.5f, 2.5f}, {-INFINITY, INFINITY},
        {-0.0f, 0.0f}, {0.0f, 0.0f}, {-1e-40f, 1e-40f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FAbs(c.x), c.expected) << c.x;
        // Since -0.0f == 0.0f, the equality check alone would accept a negative zero; only the
        // sign bit tells them apart.
        EXPECT_FALSE(std::signbit(FAbs(c.x))) << c.x;
    }
}

TEST(Vector2DTest, Arithmetic)
{
    Vector2D a(1, 2);
    a += Vector2D(3, -5);
    EXPECT_EQ(a.x, 4);
    EXPECT_EQ(a.y, -3);

    const Vector2D d = Vector2D(4, -3) - Vector2D(1, 1);
    EXPECT_EQ(d.x, 3);
    EXPECT_EQ(d.y, -4);
    // (3, -4) has squared length 25, whose root is exact, so no tolerance is needed.
    EXPECT_EQ(d.GetMagnitude(), 5);

    const Vector2D m = d * 2;
    EXPECT_EQ(m.x, 6);
    EXPECT_EQ(m.y, -8);
    const Vector2D q = d / 2;
    EXPECT_EQ(q.x, 1.5f);
    EXPECT_EQ(q.y, -2);
}

TEST(Vector2DTest, Normalise)
{
    Vector2D v(3, -4);
    v.Normalise();
    EXPECT_NEAR(v.x, 0.6f, Eps);
    EXPECT_NEAR(v.y, -0.8f, Eps);

    // Zero length has no guard: the result is NaN in both components, not an unchanged zero
    // vector. Callers that may hold a zero vector have to test for it first.
    Vector2D zero;
    zero.Normalise();
    EXPECT_TRUE(std::isnan(zero.x));
    EXPECT_TRUE(std::isnan(zero.y));
}

TEST(Vector3DTest, Arithmetic)
{
    const Vector3D a(1, 2, 3), b(4, -5, 6);
    ExpectNear(a + b, Vector3D(5, -3, 9));
    ExpectNear(a - b, Vector3D(-3, 7, -3));
    ExpectNear(a * -2, Vector3D(-2, -4, -6));

    Vector3D c = a;
    c += b;
    ExpectNear(c, Vector3D(5, -3, 9));
    c *= 0.5f;
    ExpectNear(c, Vector3D(2.5f, -1.5f, 4.5f));

    EXPECT_EQ(Vector3D::DotProduct(a, b), 4 - 10 + 18);
    // 4 + 9 + 36 is 49, a perfect square, so both length checks can be exact.
    EXPECT_EQ(Vector3D(2, 3, 6).GetMagnitude(), 7);
    EXPECT_EQ(Vector3D(2, 3, 6).GetMagnitudeSquared(), 49);

    const Vector2D xy = b.XY();
    EXPECT_EQ(xy.x, 4);
    EXPECT_EQ(xy.y, -5);
}

TEST(Vector3DTest, Normalise)
{
    Vector3D v(2, -3, 6);
    v.Normalise();
    ExpectNear(v, Vector3D(2.0f / 7, -3.0f / 7, 6.0f / 7));
    EXPECT_NEAR(v.GetMagnitude(), 1, Eps);

    Vector3D zero;
    zero.Normalise();
    EXPECT_TRUE(std::isnan(zero.x));
    EXPECT_TRUE(std::isnan(zero.y));
    EXPECT_TRUE(std::isnan(zero.z));
}

TEST(TransformMatrixTest, DefaultIsIdentity)
{
    const TransformMatrix m;
    // Rows and columns count from 1, matching the digits in the named getters.
    for (int row = 1; row <= 4; ++row)
        for (int column = 1; column <= 4; ++column)
            EXPECT_EQ(m.Get(row, column), row == column ? 1 : 0) << row << "," << column;
    ExpectNear(Transformed(Vector3D(1.5f, -2, 3), m), Vector3D(1.5f, -2, 3));
}

TEST(TransformMatrixTest, NamedGettersMatchRowAndColumn)
{
    TransformMatrix m;
    for (int row = 1; row <= 4; ++row)
        for (int column = 1; column <= 4; ++column)
            m.Set(row, column, static_cast<float>(10 * row + column));

    const float named[16] = {m.Get11(), m.Get12(), m.Get13(), m.Get14(), m.Get21(), m.Get22(),
                             m.Get23(), m.Get24(), m.Get31(), m.Get32(), m.Get33(), m.Get34(),
                             m.Get41(), m.Get42(), m.Get43(), m.Get44()};
    // The value encodes its own position: i = 6 is row 2, column 3, so 23 is expected. A getter
    // reading the transposed cell would give 32.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(named[i], static_cast<float>(10 * (i / 4 + 1) + i % 4 + 1)) << i;
}

TEST(TransformMatrixTest, StoresColumnByColumn)
{
    // The element order matters wherever the matrix is handed over as 16 floats.
    static_assert(sizeof(TransformMatrix) == 16 * sizeof(float), "plain 4 x 4 floats");
    TransformMatrix m;
    for (int row = 1; row <= 4; ++row)
        for (int column = 1; column <= 4; ++column)
            m.Set(row, column, static_cast<float>(10 * row + column));
    // Element (row, column) lies at index (column - 1) * 4 + row - 1, so raw[1] is 21 and raw[4]
    // is 12.
    const float* raw = reinterpret_cast<const float*>(&m);
    const float expected[16] = {11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43, 14, 24, 34, 44};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(raw[i], expected[i]) << i;
}

TEST(TransformMatrixTest, RowVectorProductWithTranslationAndProjectiveDivide)
{
    // A new matrix is the identity, so it is cleared first to leave only the entries set below.
    TransformMatrix m;
    for (int row = 1; row <= 4; ++row)
        for (int column = 1; column <= 4; ++column)
            m.Set(row, column, 0);
    // Rows 1..3 scale x, y, z into distinct outputs; row 4 translates; column 4 gives w.
    m.Set(1, 1, 2);
    m.Set(2, 2, 3);
    m.Set(3, 3, 4);
    m.Set(2, 1, 1); // y also feeds x
    m.Set(4, 1, 10);
    m.Set(4, 2, 20);
    m.Set(4, 3, 30);
    m.Set(1, 4, 0.5f);
    m.Set(2, 4, 0.25f);
    m.Set(3, 4, 0.125f);
    m.Set(4, 4, 1);

    const Vector3D v(2, 4, 8);
    // Here w is 1 + 1 + 1 + 1 = 4. The undivided sums are 18, 32 and 62, giving (4.5, 8, 15.5).
    // The entry at (2, 1) is the asymmetric one: a column-vector product would feed x into y
    // instead.
    const float w = 2 * 0.5f + 4 * 0.25f + 8 * 0.125f + 1;
    ExpectNear(Transformed(v, m),
               Vector3D((2 * 2 + 4 * 1 + 10) / w, (4 * 3 + 20) / w, (8 * 4 + 30) / w));
}

TEST(TransformMatrixTest, RotationAboutZIsAnticlockwise)
{
    for (float theta : {0.0f, 0.3f, 1.0f, 2.5f, -1.2f})
    {
        SCOPED_TRACE(theta);
        TransformMatrix m;
        m.MakeRotationAboutZ(theta);
        ExpectNear(Transformed(Vector3D(1, 0, 0), m),
                   Vector3D(std::cos(theta), std::sin(theta), 0));
        ExpectNear(Transformed(Vector3D(0, 1, 0), m),
                   Vector3D(-std::sin(theta), std::cos(theta), 0));
        ExpectNear(Transformed(Vector3D(0, 0, 1), m), Vector3D(0, 0, 1));
    }
}

TEST(TransformMatrixTest, RotationReplacesPreviousContents)
{
    TransformMatrix m;
    // These cells lie outside the 3 x 3 rotation part, so a rotation that wrote only that part
    // would leave them behind. The second half repeats this for the axis version with other cells.
    m.Set(4, 1, 5);
    m.Set(1, 4, 2);
    m.MakeRotationAboutZ(0.4f);
    EXPECT_EQ(m.Get41(), 0);
    EXPECT_EQ(m.Get14(), 0);
    EXPECT_EQ(m.Get44(), 1);

    m.Set(4, 2, 5);
    m.Set(3, 4, 2);
    m.MakeRotationAboutAxis(Vector3D(0, 1, 0), 0.4f);
    EXPECT_EQ(m.Get42(), 0);
    EXPECT_EQ(m.Get34(), 0);
    EXPECT_EQ(m.Get44(), 1);
}

// The sense is opposite to MakeRotationAboutZ: about (0, 0, 1), an angle theta here acts like
// -theta there. Exchanging one call for the other needs a change of sign.
TEST(TransformMatrixTest, RotationAboutAxisIsClockwiseSeenFromTip)
{
    // Gives the diagonal axis unit length, as 0.5 + 0.5 = 1. The input (1, 1, 0) is parallel to it
    // and must not move.
    const float s2 = std::sqrt(0.5f);
    struct Case
    {
        const char* name;
        Vector3D axis, in, expected;
    };
    for (float theta : {0.3f, 1.0f, -0.7f})
    {
        const float c = std::cos(theta), s = std::sin(theta);
        const std::vector<Case> cases = {
            {"z axis, x in", {0, 0, 1}, {1, 0, 0}, {c, -s, 0}},
            {"z axis, y in", {0, 0, 1}, {0, 1, 0}, {s, c, 0}},
            {"x axis, z in", {1, 0, 0}, {0, 0, 1}, {0, s, c}},
            {"x axis, y in", {1, 0, 0}, {0, 1, 0}, {0, c, -s}},
            {"y axis, x in", {0, 1, 0}, {1, 0, 0}, {c, 0, s}},
            {"axis itself is fixed", {s2, s2, 0}, {1, 1, 0}, {1, 1, 0}},
        };
        for (const Case& k : cases)
        {
            SCOPED_TRACE(std::string(k.name) + ", theta " + std::to_string(theta));
            TransformMatrix m;
            m.MakeRotationAboutAxis(k.axis, theta);
            ExpectNear(Transformed(k.in, m), k.expected);
        }
    }
}

TEST(TransformMatrixTest, AxisRotationKeepsLength)
{
    Vector3D axis(1, 2, 2);
    axis.Normalise();
    TransformMatrix m;
    m.MakeRotationAboutAxis(axis, 0.9f);
    const Vector3D v(0.3f, -1.2f, 2.0f);
    const Vector3D r = Transformed(v, m);
    // Length and the component along the axis survive a turn in either direction, so these checks
    // catch scaling or skew, while the table of cases above settles the sense.
    EXPECT_NEAR(r.GetMagnitude(), v.GetMagnitude(), Eps);
    EXPECT_NEAR(Vector3D::DotProduct(r, axis), Vector3D::DotProduct(v, axis), Eps);
}
