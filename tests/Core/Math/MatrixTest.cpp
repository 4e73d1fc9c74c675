#include "Core/Math/Colour.h"
#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Plane.h"
#include "Core/Math/Quaternion.h"
#include "Core/Math/Vector.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Orvane::Core;

namespace {

constexpr float kMatrixPi = 3.14159265358979f;

void ExpectClose(const Matrix4& a, const Matrix4& b, float tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "element [" << r << "][" << c << "]";
}

void ExpectClose(const Vector3& a, const Vector3& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

float MaxDifference(const Matrix4& a, const Matrix4& b)
{
    float d = 0.0f;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            d = std::fmax(d, std::fabs(a.m[r][c] - b.m[r][c]));
    return d;
}

Matrix4 MakeTranslation(float x, float y, float z)
{
    Matrix4 m;
    m.SetTranslation(x, y, z);
    return m;
}

// A world x view x projection set-up shared by the projection tests.
struct Camera {
    Matrix4 world = Matrix4::RotationHPB(0.3f, -0.2f, 0.1f) * MakeTranslation(0.5f, -1.0f, 2.0f);
    Matrix4 view = Matrix4::LookAtView(Vector3(0, 0, 0), Vector3(1, 2, -10), Vector3(0, 1, 0));
    Matrix4 projection = Matrix4::PerspectiveFov(1.0f, 16.0f / 9.0f, 1.0f, 100.0f);
    Viewport viewport{10, 20, 1930, 1100};
};

} // namespace

// ----------------------------------------------------------------- products

TEST(Matrix4Test, ProductAppliesLeftOperandFirst)
{
    const Matrix4 t = MakeTranslation(1, 2, 3);
    const Matrix4 s = Matrix4::Scaling(2, 3, 4);
    const Vector3 p(1, 1, 1);
    // Translate, then scale.
    EXPECT_EQ(TransformPoint(p, t * s), Vector3(4, 9, 16));
    EXPECT_EQ(TransformPoint(p, s * t), Vector3(3, 5, 7));
    EXPECT_EQ(Matrix4::Product(t, s), t * s);
}

TEST(Matrix4Test, InPlaceProductMatchesProductAlsoWhenAliased)
{
    const Matrix4 a = Matrix4::RotationHPB(0.4f, 0.5f, 0.6f) * MakeTranslation(1, -2, 3);
    const Matrix4 b = Matrix4::FromHeadingPitchBank(-0.1f, 0.2f, 0.7f) * Matrix4::Scaling(1, 2, 3);
    Matrix4 c = a;
    c *= b;
    EXPECT_EQ(c, a * b);
    Matrix4 d = a;
    d *= d;
    EXPECT_EQ(d, a * a);
}

TEST(Matrix4Test, TransformsAndDeterminant)
{
    const Matrix4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11, 13, 14, 15, 16);
    EXPECT_EQ(m.Transposed(), Matrix4(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 12, 15, 4, 8, 11, 16));
    // 1(72-70) - 2(60-63) + 3(50-54)
    EXPECT_EQ(m.Determinant3x3(), -4.0f);
    EXPECT_EQ(TransformPoint(Vector3(1, 0, 0), m), Vector3(1 + 13, 2 + 14, 3 + 15));
    EXPECT_EQ(TransformNormal(Vector3(1, 0, 0), m), Vector3(1, 2, 3));
    const Vector4 v = TransformVector4(Vector4(0, 0, 0, 2), m);
    EXPECT_EQ(v, Vector4(26, 28, 30, 32));
}

// ----------------------------------------------------------------- inverses

TEST(Matrix4Test, IdentityIsItsOwnInverseInBothModes)
{
    const Matrix4 identity;
    Matrix4 general;
    Matrix4 affine;
    MatrixInverse(general, identity, false);
    MatrixInverse(affine, identity, true);
    EXPECT_EQ(general, identity);
    EXPECT_EQ(affine, identity);
    Matrix4 inPlace;
    inPlace.InvertAffine();
    EXPECT_EQ(inPlace, identity);
}

TEST(Matrix4Test, GeneralInverseOfSingularMatrixIsNonFiniteAndSilent)
{
    Orvane::Test::LogCapture capture;
    const Matrix4 singular(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 1, 0, 0, 1);
    const Matrix4 inverse = Matrix4::Inverse(singular);
    bool anyNonFinite = false;
    for (int i = 0; i < 16; ++i)
        anyNonFinite = anyNonFinite || !std::isfinite(inverse.Data()[i]);
    EXPECT_TRUE(anyNonFinite);
    EXPECT_TRUE(capture.Records().empty());
}

TEST(Matrix4Test, GivenScaleMultipliesTheAdjugateExactly)
{
    // The adjugate of diag(2, 3, 4, 5) is diag(60, 40, 30, 24).
    const Matrix4 diagonal = Matrix4::Scaling(2, 3, 4) * Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 5);
    const float one = 1.0f;
    EXPECT_EQ(Matrix4::Inverse(diagonal, &one), Matrix4(60, 0, 0, 0, 0, 40, 0, 0, 0, 0, 30, 0, 0, 0, 0, 24));

    const Matrix4 m = Matrix4::RotationHPB(0.3f, 0.2f, 0.1f) * MakeTranslation(4, 5, 6) * Matrix4::Scaling(1, 2, 3);
    const Matrix4 adjugate = Matrix4::Inverse(m, &one);
    const float scale = 0.37f;
    Matrix4 scaled;
    MatrixInverse(scaled, m, false, &scale);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(scaled.Data()[i], adjugate.Data()[i] * scale) << i;
}

TEST(Matrix4Test, InversesUndoTheMatrix)
{
    const Matrix4 affine = Matrix4::Scaling(2, 0.5f, 3) * Matrix4::RotationHPB(0.3f, 1.2f, -0.4f) * MakeTranslation(4, -5, 6);
    const Matrix4 general = affine * Matrix4::PerspectiveFov(0.9f, 1.5f, 0.5f, 50.0f);

    ExpectClose(general * Matrix4::Inverse(general), Matrix4(), 1e-4f);

    Matrix4 affineInverse;
    MatrixInverse(affineInverse, affine, true);
    ExpectClose(affine * affineInverse, Matrix4(), 1e-5f);
    ExpectClose(affineInverse, Matrix4::Inverse(affine), 1e-5f);

    Matrix4 inPlace = affine;
    inPlace.InvertAffine();
    EXPECT_EQ(inPlace, affineInverse);

    // The output may be the input.
    Matrix4 self = general;
    MatrixInverse(self, self, false);
    EXPECT_EQ(self, Matrix4::Inverse(general));
}

// ----------------------------------------------------------------- projection and view

TEST(Matrix4Test, PerspectiveMapsNearAndFarToDepthZeroAndOne)
{
    const Matrix4 p = Matrix4::PerspectiveFov(1.1f, 16.0f / 9.0f, 1.0f, 100.0f);
    const Vector4 nearPoint = TransformVector4(Vector4(0, 0, 1, 1), p);
    const Vector4 farPoint = TransformVector4(Vector4(0, 0, 100, 1), p);
    EXPECT_EQ(nearPoint.z / nearPoint.w, 0.0f);
    EXPECT_FLOAT_EQ(farPoint.z / farPoint.w, 1.0f);
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    // The top of the field of view reaches y = 1.
    const Vector4 top = TransformVector4(Vector4(0, std::tan(0.55f) * 10.0f, 10, 1), p);
    EXPECT_FLOAT_EQ(top.y / top.w, 1.0f);
}

TEST(Matrix4Test, ProjectThenUnprojectReturnsThePoint)
{
    const Camera cam;
    const Vector3 points[] = {{0.5f, -0.3f, 1.2f}, {-2.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 3.0f}};
    for (const Vector3& p : points) {
        const Vector3 window = Project(p, cam.viewport, cam.projection, cam.view, cam.world);
        EXPECT_GT(window.z, 0.0f);
        EXPECT_LT(window.z, 1.0f);
        ExpectClose(Unproject(window, cam.viewport, cam.projection, cam.view, cam.world), p, 2e-4f);
    }
    // The view target lands at the centre of the viewport.
    const Vector3 centre = Project(Vector3(0, 0, 0), cam.viewport, cam.projection, cam.view, Matrix4());
    EXPECT_NEAR(centre.x, 970.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 560.0f, 1e-3f);
}

TEST(Matrix4Test, LookAtView)
{
    // Looking from -z at the origin: no rotation, the eye moved to the origin.
    const Matrix4 v = Matrix4::LookAtView(Vector3(0, 0, 0), Vector3(0, 0, -5), Vector3(0, 1, 0));
    EXPECT_EQ(v, MakeTranslation(0, 0, 5));

    // Eye equal to target: a zero 3x3 and the fourth column (0, 0, 0, 1).
    const Matrix4 degenerate = Matrix4::LookAtView(Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(0, 1, 0));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(degenerate.m[r][c], 0.0f);
    EXPECT_EQ(degenerate.m[0][3], 0.0f);
    EXPECT_EQ(degenerate.m[1][3], 0.0f);
    EXPECT_EQ(degenerate.m[2][3], 0.0f);
    EXPECT_EQ(degenerate.m[3][3], 1.0f);
}

// ----------------------------------------------------------------- rotations

TEST(Matrix4Test, ElementaryRotationsTurnTheRightWay)
{
    ExpectClose(Vector3(TransformNormal(Vector3(1, 0, 0), Matrix4::RotationZ(kMatrixPi / 2))), Vector3(0, 1, 0), 1e-6f);
    ExpectClose(TransformNormal(Vector3(0, 1, 0), Matrix4::RotationX(kMatrixPi / 2)), Vector3(0, 0, 1), 1e-6f);
    ExpectClose(TransformNormal(Vector3(0, 0, 1), Matrix4::RotationY(kMatrixPi / 2)), Vector3(1, 0, 0), 1e-6f);
    // An axis of any length; a zero axis gives the identity.
    ExpectClose(Matrix4::RotationAxis(0.7f, Vector3(0, 0, 2)), Matrix4::RotationZ(0.7f), 1e-6f);
    ExpectClose(Matrix4::RotationAxis(0.7f, Vector3(3, 0, 0)), Matrix4::RotationX(0.7f), 1e-6f);
    EXPECT_EQ(Matrix4::RotationAxis(0.7f, Vector3(0, 0, 0)), Matrix4());
}

TEST(Matrix4Test, EulerOrdersAgreeForOneAngleAndDifferOtherwise)
{
    const Vector3 single[] = {{0.7f, 0, 0}, {0, 0.7f, 0}, {0, 0, 0.7f}};
    for (const Vector3& a : single)
        ExpectClose(Matrix4::RotationHPB(a), Matrix4::FromHeadingPitchBank(a), 1e-6f);

    const Vector3 a(0.3f, 0.5f, 0.7f);
    EXPECT_GT(MaxDifference(Matrix4::RotationHPB(a), Matrix4::FromHeadingPitchBank(a)), 0.05f);
    ExpectClose(Matrix4::RotationHPB(a), Matrix4::RotationZ(a.z) * Matrix4::RotationX(a.x) * Matrix4::RotationY(a.y),
               1e-6f);
    ExpectClose(Matrix4::FromHeadingPitchBank(a),
               Matrix4::RotationX(a.x) * Matrix4::RotationY(a.y) * Matrix4::RotationZ(a.z), 1e-6f);

    // RotationHPB turns about Z first, FromHeadingPitchBank about X first.
    ExpectClose(TransformNormal(Vector3(1, 0, 0), Matrix4::RotationHPB(kMatrixPi / 2, 0, kMatrixPi / 2)), Vector3(0, 0, 1), 1e-6f);
    ExpectClose(TransformNormal(Vector3(1, 0, 0), Matrix4::FromHeadingPitchBank(kMatrixPi / 2, 0, kMatrixPi / 2)),
               Vector3(0, 1, 0), 1e-6f);
}

TEST(Matrix3Test, ProductTransposed)
{
    const Matrix3 a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const Matrix3 b(1, 0, 0, 0, 2, 0, 1, 1, 1);
    // [i][j] = row i of a . row j of b
    EXPECT_EQ(a.ProductTransposed4x4(b), Matrix4(1, 4, 6, 0, 4, 10, 15, 0, 7, 16, 24, 0, 0, 0, 0, 1));
}

TEST(PlaneTest, TransformedMovesAndTurnsThePlane)
{
    // z = 1 moved by 2 along z.
    const Plane moved = Plane::Transformed(Plane(0, 0, 1, 1), MakeTranslation(0, 0, 2));
    EXPECT_EQ(moved.n, Vector3(0, 0, 1));
    EXPECT_EQ(moved.d, 3.0f);
    // x = 2 turned a quarter about z becomes y = 2.
    const Plane turned = Plane::Transformed(Plane(1, 0, 0, 2), Matrix4::RotationZ(kMatrixPi / 2));
    ExpectClose(turned.n, Vector3(0, 1, 0), 1e-6f);
    EXPECT_NEAR(turned.d, 2.0f, 1e-6f);
}

// ----------------------------------------------------------------- quaternions

TEST(QuaternionTest, HamiltonProductAndNormalise)
{
    const Quaternion i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0);
    EXPECT_EQ(i * j, k);
    EXPECT_EQ(j * i, Quaternion(0, 0, -1, 0));
    EXPECT_EQ(i * i, Quaternion(0, 0, 0, -1));

    Quaternion zero(0, 0, 0, 0);
    zero.Normalise();
    EXPECT_EQ(zero, Quaternion(0, 0, 0, 1));
    Quaternion q(0, 3, 0, 4);
    q.Normalise();
    EXPECT_FLOAT_EQ(q.y, 0.6f);
    EXPECT_FLOAT_EQ(q.w, 0.8f);
}

TEST(QuaternionTest, FromMatrixOfFromQuaternionGivesTheQuaternionBack)
{
    // Cases for every branch: large w, and each of x, y, z dominant with small w.
    const Quaternion cases[] = {
        {0.1f, 0.2f, 0.3f, 0.9f}, {0.9f, 0.2f, 0.1f, 0.05f}, {0.1f, -0.9f, 0.2f, 0.1f}, {0.2f, 0.1f, 0.9f, -0.1f},
        {0, 0, 0, 1},             {1, 0, 0, 0},
    };
    for (Quaternion q : cases) {
        q.Normalise();
        Quaternion back;
        Quaternion::FromMatrix(back, Matrix4::FromQuaternion(q));
        const float sign = (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(back.x, sign * q.x, 1e-5f);
        EXPECT_NEAR(back.y, sign * q.y, 1e-5f);
        EXPECT_NEAR(back.z, sign * q.z, 1e-5f);
        EXPECT_NEAR(back.w, sign * q.w, 1e-5f);
    }
}

TEST(QuaternionTest, FromMatrixWithZeroTraceTakesTheDiagonalBranch)
{
    // A third of a turn about (1, 1, 1): x -> y -> z -> x, trace exactly 0. All diagonal
    // elements tie, so x is computed first.
    const Matrix4 m(0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1);
    Quaternion q;
    Quaternion::FromMatrix(q, m);
    EXPECT_EQ(q, Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Matrix4::FromQuaternion(q), m);
    // A half turn about z: trace -1, z is largest.
    Quaternion::FromMatrix(q, Matrix4::Scaling(-1, -1, 1));
    EXPECT_EQ(q, Quaternion(0, 0, 1, 0));
}

TEST(QuaternionTest, Slerp)
{
    Quaternion q1(0.1f, 0.2f, 0.3f, 0.9f);
    Quaternion q2(-0.4f, 0.5f, 0.1f, 0.6f);
    q1.Normalise();
    q2.Normalise();
    Quaternion out;
    EXPECT_EQ(Quaternion::Slerp(out, q1, q2, 0.0f), q1);
    Quaternion::Slerp(out, q1, q2, 1.0f);
    EXPECT_FLOAT_EQ(out.x, q2.x);
    EXPECT_FLOAT_EQ(out.y, q2.y);
    EXPECT_FLOAT_EQ(out.z, q2.z);
    EXPECT_FLOAT_EQ(out.w, q2.w);
    // Halfway has unit length and equal angles to both ends.
    Quaternion::Slerp(out, q1, q2, 0.5f);
    EXPECT_NEAR(out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w, 1.0f, 1e-6f);
    EXPECT_NEAR(out.x * q1.x + out.y * q1.y + out.z * q1.z + out.w * q1.w,
                out.x * q2.x + out.y * q2.y + out.z * q2.z + out.w * q2.w, 1e-6f);

    // Opposite ends: the path runs through a quaternion perpendicular to q1.
    const Quaternion minus(-q1.x, -q1.y, -q1.z, -q1.w);
    EXPECT_EQ(Quaternion::Slerp(out, q1, minus, 0.0f), q1);
    Quaternion::Slerp(out, q1, minus, 1.0f);
    EXPECT_NEAR(out.x * q1.x + out.y * q1.y + out.z * q1.z + out.w * q1.w, 0.0f, 1e-6f);
    EXPECT_NEAR(out.x, -q1.y, 1e-6f);
    EXPECT_NEAR(out.y, q1.x, 1e-6f);
    EXPECT_NEAR(out.z, -q1.w, 1e-6f);
    EXPECT_NEAR(out.w, q1.z, 1e-6f);

    // The output may be an input.
    Quaternion a = q1;
    Quaternion::Slerp(a, a, q2, 0.5f);
    Quaternion expected;
    Quaternion::Slerp(expected, q1, q2, 0.5f);
    EXPECT_EQ(a, expected);
}

// ----------------------------------------------------------------- vectors

TEST(VectorTest, NormaliseAnswersTheLength)
{
    Vector3 v(3, 0, 4);
    EXPECT_EQ(v.Normalise(), 5.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    Vector2 zero;
    EXPECT_EQ(zero.Normalise(), 0.0f);
    EXPECT_TRUE(std::isnan(zero.x));
    Vector4 w(0, 0, 0, 2);
    EXPECT_EQ(w.Normalise(), 2.0f);
    EXPECT_EQ(w, Vector4(0, 0, 0, 1));
    Vector3 d;
    Vector3::Subtract(d, Vector3(5, 5, 5), Vector3(1, 2, 3));
    EXPECT_EQ(d, Vector3(4, 3, 2));
}

// ----------------------------------------------------------------- scalar conversions

TEST(ConversionTest, FloatToHalf)
{
    struct Case {
        float value;
        uint16_t half;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65535.9f, 0x7BFF},
        {65536.0f, 0x7C00},
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -25), 0x0000},
        {std::ldexp(1.0f, -14), 0x0400},
        {std::ldexp(1.0f, -15), 0x0200},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0e-40f, 0x0000},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {1.0009765625f, 0x3C01},
        {1.00097f, 0x3C00}, // truncated, not rounded
        {nan, 0x7C01},
        {-nan, 0xFC01},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;

    // A NaN with another payload still becomes fraction 1.
    const uint32_t bits = 0x7FBFFFFFu;
    float signalling;
    std::memcpy(&signalling, &bits, sizeof bits);
    EXPECT_EQ(FloatToHalf(signalling), 0x7C01);
}

TEST(ConversionTest, HalfToFloatIsExactForEveryHalf)
{
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(HalfToFloat(0xC000), -2.0f);
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfToFloat(0x03FF), std::ldexp(1023.0f, -24));
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    EXPECT_TRUE(std::isinf(HalfToFloat(0xFC00)));
    EXPECT_EQ(HalfToFloat(0x7C00), std::numeric_limits<float>::infinity());
    // A NaN keeps its sign but not its payload: the float's fraction is 1.
    for (const uint16_t nan : {uint16_t(0x7E00), uint16_t(0x7C01), uint16_t(0xFFFF)}) {
        const float value = HalfToFloat(nan);
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        EXPECT_EQ(bits, (nan & 0x8000u ? 0x80000000u : 0u) | 0x7F800001u) << nan;
    }
    // Every finite half comes back unchanged through the truncating conversion.
    for (uint32_t h = 0; h < 0x10000; ++h) {
        if (((h >> 10) & 0x1F) == 31) {
            EXPECT_TRUE(std::isinf(HalfToFloat(uint16_t(h))) || std::isnan(HalfToFloat(uint16_t(h))));
        } else {
            ASSERT_EQ(FloatToHalf(HalfToFloat(uint16_t(h))), h) << h;
        }
    }
}

TEST(ConversionTest, ToPackedARGB)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Colour::ToPackedARGB(1.0f, 0.5f, 0.0f, 2.0f), 0xFFFF7F00u);
    EXPECT_EQ(Colour::ToPackedARGB(-1.0f, 0.0f, 0.0f, 0.0f), 0u);
    EXPECT_EQ(Colour::ToPackedARGB(nan, 1.0f, 1.0f, 1.0f), 0xFF00FFFFu);
    EXPECT_EQ(Colour::ToPackedARGB(1.0f, 1.0f, 1.0f, nan), 0x00FFFFFFu);
    EXPECT_EQ(Colour(0.0f, 0.0f, 1.0f, 1.0f).ToPackedARGB(), 0xFF0000FFu);
}
