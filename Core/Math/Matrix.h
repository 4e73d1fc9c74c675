#pragma once
// 4x4 and 3x3 single-precision matrices.
//
// Conventions used by every formula: row vectors (a point is (x, y, z, 1) x M), the
// translation in the fourth row, A x B applies A first (world x view x projection),
// left-handed coordinates looking along +z with perspective depth 0..1, radians.
// Element m[r][c] is stored at index 4r + c.

#include "Core/Math/Vector.h"

#include <cstdint>

namespace Orvane::Core {

struct Quaternion;

class Matrix4 {
public:
    float m[4][4];

    // Identity.
    Matrix4();
    Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
            float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33);
    Matrix4(const Matrix4&) = default;
    Matrix4& operator=(const Matrix4&) = default;

    bool operator==(const Matrix4& o) const;

    const float* Data() const { return &m[0][0]; }
    float* Data() { return &m[0][0]; }

    // --- construction -------------------------------------------------------------
    static Matrix4 Identity() { return Matrix4(); }
    static Matrix4 Scaling(const Vector3& s);
    static Matrix4 Scaling(float x, float y, float z);
    // Sets the fourth row's x, y, z; the other twelve elements are left alone.
    void SetTranslation(float x, float y, float z);
    // Left-handed perspective projection with depth 0 at near and 1 at far.
    static Matrix4 PerspectiveFov(float fovY, float aspect, float zNear, float zFar);
    static Matrix4 LookAtView(const Vector3& target, const Vector3& eye, const Vector3& up);
    // Rotation of a unit quaternion (not normalised here), translation 0.
    static Matrix4 FromQuaternion(const Quaternion& q);
    // Rotation about an axis of any length; a zero axis gives the identity.
    static Matrix4 RotationAxis(float angle, const Vector3& axis);
    static Matrix4 RotationX(float angle);
    static Matrix4 RotationY(float angle);
    static Matrix4 RotationZ(float angle);
    // Rz(z) x Rx(x) x Ry(y): a point turns about Z, then X, then Y.
    static Matrix4 RotationHPB(const Vector3& angles);
    static Matrix4 RotationHPB(float x, float y, float z);
    // Rx(x) x Ry(y) x Rz(z): a point turns about X, then Y, then Z.
    static Matrix4 FromHeadingPitchBank(float x, float y, float z);
    static Matrix4 FromHeadingPitchBank(const Vector3& angles);

    // --- arithmetic ---------------------------------------------------------------
    Matrix4 operator*(const Matrix4& rhs) const;
    static Matrix4 Product(const Matrix4& a, const Matrix4& b);
    Matrix4& operator*=(const Matrix4& rhs);
    Matrix4 Transposed() const;
    float Determinant3x3() const;
    // General inverse (see MatrixInverse); `scale`, when given, is the reciprocal of the
    // determinant to use.
    static Matrix4 Inverse(const Matrix4& m, const float* scale = nullptr);
    // Inverts this affine matrix in place.
    void InvertAffine();
};

class Matrix3 {
public:
    float m[3][3];

    // Identity.
    Matrix3();
    Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
            float m22);

    // The identity with its upper-left 3x3 replaced by this x transpose(b):
    // element [i][j] = row i of this . row j of b.
    Matrix4 ProductTransposed4x4(const Matrix3& b) const;
};

// Writes the inverse of m into out (out may be m).
// General mode (affine false): adjugate times the scale, the scale being *scale when
// given, else 1 / det. There is no zero test: a singular matrix gives non-finite
// elements and nothing is reported.
// Affine mode: the upper-left 3x3 inverted by its adjugate, the fourth column copied,
// the translation row -(t x inverted 3x3). *scale, when given, replaces 1 / det there
// too.
void MatrixInverse(Matrix4& out, const Matrix4& m, bool affine, const float* scale = nullptr);

// (x, y, z, 1) x M, first three components, no division by w.
Vector3 TransformPoint(const Vector3& p, const Matrix4& m);
// (x, y, z) x upper-left 3x3: no translation, no renormalisation.
Vector3 TransformNormal(const Vector3& v, const Matrix4& m);
// (x, y, z, w) x M.
Vector4 TransformVector4(const Vector4& v, const Matrix4& m);

// A viewport in window pixels.
struct Viewport {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Window x, y (pixels, y down) and depth z of a world point.
Vector3 Project(const Vector3& v, const Viewport& viewport, const Matrix4& projection,
                const Matrix4& view, const Matrix4& world);
// The world point of a window point (x, y in pixels, z depth).
Vector3 Unproject(const Vector3& v, const Viewport& viewport, const Matrix4& projection,
                  const Matrix4& view, const Matrix4& world);

} // namespace Orvane::Core
