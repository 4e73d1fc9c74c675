#include "Core/Math/Matrix.h"

#include "Core/Math/Quaternion.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Orvane::Core {

// ---------------------------------------------------------------- construction

Matrix4::Matrix4()
    : m{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}
{
}

Matrix4::Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                 float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
    : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
{
}

bool Matrix4::operator==(const Matrix4& o) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != o.m[r][c])
                return false;
    return true;
}

Matrix4 Matrix4::Scaling(const Vector3& s) { return Scaling(s.x, s.y, s.z); }

Matrix4 Matrix4::Scaling(float x, float y, float z)
{
    Matrix4 r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

void Matrix4::SetTranslation(float x, float y, float z)
{
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
}

Matrix4 Matrix4::PerspectiveFov(float fovY, float aspect, float zNear, float zFar)
{
    const float ys = 1.0f / std::tan(fovY * 0.5f);
    Matrix4 r(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    r.m[0][0] = ys / aspect;
    r.m[1][1] = ys;
    r.m[2][2] = zFar / (zFar - zNear);
    r.m[2][3] = 1.0f;
    r.m[3][2] = -(zNear * zFar) / (zFar - zNear);
    return r;
}

// Divides by the length unless the squared length is exactly 0 (a zero vector stays zero).
static Vector3 NormalisedOrZero(const Vector3& v)
{
    const float sq = v.x * v.x + v.y * v.y + v.z * v.z;
    if (sq == 0.0f)
        return v;
    const float length = std::sqrt(sq);
    return {v.x / length, v.y / length, v.z / length};
}

Matrix4 Matrix4::LookAtView(const Vector3& target, const Vector3& eye, const Vector3& up)
{
    const Vector3 f = NormalisedOrZero(target - eye);
    const Vector3 s = NormalisedOrZero(Cross(up, f));
    const Vector3 u = Cross(f, s);
    return Matrix4(s.x, u.x, f.x, 0.0f,
                   s.y, u.y, f.y, 0.0f,
                   s.z, u.z, f.z, 0.0f,
                   -Dot(s, eye), -Dot(u, eye), -Dot(f, eye), 1.0f);
}

Matrix4 Matrix4::FromQuaternion(const Quaternion& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    return Matrix4(1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * w * z, 2.0f * x * z - 2.0f * w * y, 0.0f,
                   2.0f * x * y - 2.0f * w * z, 1.0f - 2.0f * x * x - 2.0f * z * z, 2.0f * y * z + 2.0f * w * x, 0.0f,
                   2.0f * x * z + 2.0f * w * y, 2.0f * y * z - 2.0f * w * x, 1.0f - 2.0f * x * x - 2.0f * y * y, 0.0f,
                   0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix4 Matrix4::RotationAxis(float angle, const Vector3& axis)
{
    const float sq = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
    if (sq == 0.0f)
        return Matrix4();
    const float length = std::sqrt(sq);
    const float x = axis.x / length, y = axis.y / length, z = axis.z / length;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    return Matrix4(x * x * t + c, x * y * t + z * s, x * z * t - y * s, 0.0f,
                   x * y * t - z * s, y * y * t + c, y * z * t + x * s, 0.0f,
                   x * z * t + y * s, y * z * t - x * s, z * z * t + c, 0.0f,
                   0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix4 Matrix4::RotationX(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix4(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix4 Matrix4::RotationY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix4(c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix4 Matrix4::RotationZ(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix4(c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix4 Matrix4::RotationHPB(const Vector3& angles) { return RotationHPB(angles.x, angles.y, angles.z); }

Matrix4 Matrix4::RotationHPB(float x, float y, float z)
{
    Matrix4 xy = RotationX(x);
    xy *= RotationY(y);
    return RotationZ(z) * xy;
}

Matrix4 Matrix4::FromHeadingPitchBank(const Vector3& angles)
{
    return FromHeadingPitchBank(angles.x, angles.y, angles.z);
}

Matrix4 Matrix4::FromHeadingPitchBank(float x, float y, float z)
{
    const float sa = std::sin(x), ca = std::cos(x);
    const float sb = std::sin(y), cb = std::cos(y);
    const float sc = std::sin(z), cc = std::cos(z);
    return Matrix4(cc * cb, sc * cb, -sb, 0.0f,
                   sb * sa * cc - sc * ca, sb * sa * sc + cc * ca, cb * sa, 0.0f,
                   sb * ca * cc + sc * sa, sb * ca * sc - cc * sa, cb * ca, 0.0f,
                   0.0f, 0.0f, 0.0f, 1.0f);
}

// ---------------------------------------------------------------- arithmetic

// Element [r][c] of a x b, summed left to right.
#define ORV_MAT_MUL(a, b, r, c) \
    ((a)[r][0] * (b)[0][c] + (a)[r][1] * (b)[1][c] + (a)[r][2] * (b)[2][c] + (a)[r][3] * (b)[3][c])

#if defined(__SSE2__)
namespace {

// Row r of a x b as four lanes: ((a[r][0] b0 + a[r][1] b1) + a[r][2] b2) + a[r][3] b3,
// the rows of b taken whole. Each lane is the scalar sum of ORV_MAT_MUL in the same
// order, with separate multiplies and adds, so the bits are the same.
inline __m128 ProductRow(const float* row, __m128 b0, __m128 b1, __m128 b2, __m128 b3)
{
    __m128 sum = _mm_mul_ps(_mm_set1_ps(row[0]), b0);
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row[1]), b1));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row[2]), b2));
    return _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row[3]), b3));
}

} // namespace
#endif

Matrix4 Matrix4::Product(const Matrix4& a, const Matrix4& b)
{
#if defined(__SSE2__)
    const __m128 b0 = _mm_loadu_ps(b.m[0]);
    const __m128 b1 = _mm_loadu_ps(b.m[1]);
    const __m128 b2 = _mm_loadu_ps(b.m[2]);
    const __m128 b3 = _mm_loadu_ps(b.m[3]);
    const __m128 r0 = ProductRow(a.m[0], b0, b1, b2, b3);
    const __m128 r1 = ProductRow(a.m[1], b0, b1, b2, b3);
    const __m128 r2 = ProductRow(a.m[2], b0, b1, b2, b3);
    const __m128 r3 = ProductRow(a.m[3], b0, b1, b2, b3);
    Matrix4 out; // every element is stored below
    _mm_storeu_ps(out.m[0], r0);
    _mm_storeu_ps(out.m[1], r1);
    _mm_storeu_ps(out.m[2], r2);
    _mm_storeu_ps(out.m[3], r3);
    return out;
#else
    const auto& x = a.m;
    const auto& y = b.m;
    return Matrix4(ORV_MAT_MUL(x, y, 0, 0), ORV_MAT_MUL(x, y, 0, 1), ORV_MAT_MUL(x, y, 0, 2), ORV_MAT_MUL(x, y, 0, 3),
                   ORV_MAT_MUL(x, y, 1, 0), ORV_MAT_MUL(x, y, 1, 1), ORV_MAT_MUL(x, y, 1, 2), ORV_MAT_MUL(x, y, 1, 3),
                   ORV_MAT_MUL(x, y, 2, 0), ORV_MAT_MUL(x, y, 2, 1), ORV_MAT_MUL(x, y, 2, 2), ORV_MAT_MUL(x, y, 2, 3),
                   ORV_MAT_MUL(x, y, 3, 0), ORV_MAT_MUL(x, y, 3, 1), ORV_MAT_MUL(x, y, 3, 2), ORV_MAT_MUL(x, y, 3, 3));
#endif
}

#undef ORV_MAT_MUL

Matrix4 Matrix4::operator*(const Matrix4& rhs) const { return Product(*this, rhs); }

// Replaces one row of `row` (a float[4]) by that row times y.
static void MultiplyRow(float* row, const float (&y)[4][4])
{
#if defined(__SSE2__)
    _mm_storeu_ps(row, ProductRow(row, _mm_loadu_ps(y[0]), _mm_loadu_ps(y[1]), _mm_loadu_ps(y[2]), _mm_loadu_ps(y[3])));
#else
    const float r0 = row[0], r1 = row[1], r2 = row[2], r3 = row[3];
    row[0] = r0 * y[0][0] + r1 * y[1][0] + r2 * y[2][0] + r3 * y[3][0];
    row[1] = r0 * y[0][1] + r1 * y[1][1] + r2 * y[2][1] + r3 * y[3][1];
    row[2] = r0 * y[0][2] + r1 * y[1][2] + r2 * y[2][2] + r3 * y[3][2];
    row[3] = r0 * y[0][3] + r1 * y[1][3] + r2 * y[2][3] + r3 * y[3][3];
#endif
}

Matrix4& Matrix4::operator*=(const Matrix4& rhs)
{
    // Each row depends only on itself and rhs, so rows are replaced one after the
    // other. When rhs is this matrix its rows would change under us: use a copy.
    if (&rhs == this) {
        const Matrix4 copy = rhs;
        return *this *= copy;
    }
    MultiplyRow(m[0], rhs.m);
    MultiplyRow(m[1], rhs.m);
    MultiplyRow(m[2], rhs.m);
    MultiplyRow(m[3], rhs.m);
    return *this;
}

Matrix4 Matrix4::Transposed() const
{
    return Matrix4(m[0][0], m[1][0], m[2][0], m[3][0], m[0][1], m[1][1], m[2][1], m[3][1],
                   m[0][2], m[1][2], m[2][2], m[3][2], m[0][3], m[1][3], m[2][3], m[3][3]);
}

float Matrix4::Determinant3x3() const
{
    return m[0][0] * m[1][1] * m[2][2] + m[0][1] * m[1][2] * m[2][0] + m[0][2] * m[1][0] * m[2][1] -
           m[0][2] * m[1][1] * m[2][0] - m[0][1] * m[1][0] * m[2][2] - m[0][0] * m[1][2] * m[2][1];
}

// Signed cofactor of element (row, col) of m: the determinant of the 3x3 minor without
// that row and column, as three triple products minus three triple products (the two
// groups swapped for the negative signs).
static inline float Cofactor(const float (&m)[4][4], int row, int col)
{
    const int r0 = row == 0 ? 1 : 0;
    const int r1 = row <= 1 ? 2 : 1;
    const int r2 = row <= 2 ? 3 : 2;
    const int c0 = col == 0 ? 1 : 0;
    const int c1 = col <= 1 ? 2 : 1;
    const int c2 = col <= 2 ? 3 : 2;
    const float p1 = m[r0][c0] * m[r1][c1] * m[r2][c2];
    const float p2 = m[r0][c1] * m[r1][c2] * m[r2][c0];
    const float p3 = m[r0][c2] * m[r1][c0] * m[r2][c1];
    const float n1 = m[r0][c2] * m[r1][c1] * m[r2][c0];
    const float n2 = m[r0][c1] * m[r1][c0] * m[r2][c2];
    const float n3 = m[r0][c0] * m[r1][c2] * m[r2][c1];
    if (((row + col) & 1) == 0)
        return p1 + p2 + p3 - n1 - n2 - n3;
    return n1 + n2 + n3 - p1 - p2 - p3;
}

static void GeneralInverse(Matrix4& out, const Matrix4& in, const float* scale)
{
    const auto& m = in.m;
    // Adjugate: element [r][c] is the cofactor of m at [c][r]. Built in a local so that
    // out may be the input.
    float a[4][4] = {
        {Cofactor(m, 0, 0), Cofactor(m, 1, 0), Cofactor(m, 2, 0), Cofactor(m, 3, 0)},
        {Cofactor(m, 0, 1), Cofactor(m, 1, 1), Cofactor(m, 2, 1), Cofactor(m, 3, 1)},
        {Cofactor(m, 0, 2), Cofactor(m, 1, 2), Cofactor(m, 2, 2), Cofactor(m, 3, 2)},
        {Cofactor(m, 0, 3), Cofactor(m, 1, 3), Cofactor(m, 2, 3), Cofactor(m, 3, 3)},
    };
    float s;
    if (scale) {
        s = *scale;
    } else {
        // Expansion along the first column of m with the adjugate's first row.
        const float det = m[0][0] * a[0][0] + m[1][0] * a[0][1] + m[2][0] * a[0][2] + m[3][0] * a[0][3];
        s = 1.0f / det;
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a[r][c] * s;
}

static void AffineInverse(Matrix4& out, const Matrix4& in, const float* scale)
{
    const auto& m = in.m;
    // Reciprocal of the 3x3 determinant; a caller-given value stands for that reciprocal.
    const float k = scale ? *scale : 1.0f / in.Determinant3x3();
    const float r00 = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * k;
    const float r01 = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
    const float r02 = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
    const float r10 = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * k;
    const float r11 = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
    const float r12 = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
    const float r20 = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * k;
    const float r21 = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
    const float r22 = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
    const float t0 = m[3][0], t1 = m[3][1], t2 = m[3][2];
    const float c0 = m[0][3], c1 = m[1][3], c2 = m[2][3], c3 = m[3][3];
    out = Matrix4(r00, r01, r02, c0,
                  r10, r11, r12, c1,
                  r20, r21, r22, c2,
                  -(t0 * r00 + t1 * r10 + t2 * r20), -(t0 * r01 + t1 * r11 + t2 * r21),
                  -(t0 * r02 + t1 * r12 + t2 * r22), c3);
}

void MatrixInverse(Matrix4& out, const Matrix4& m, bool affine, const float* scale)
{
    if (affine)
        AffineInverse(out, m, scale);
    else
        GeneralInverse(out, m, scale);
}

Matrix4 Matrix4::Inverse(const Matrix4& m, const float* scale)
{
    Matrix4 r;
    GeneralInverse(r, m, scale);
    return r;
}

void Matrix4::InvertAffine() { AffineInverse(*this, *this, nullptr); }

// ---------------------------------------------------------------- Matrix3

Matrix3::Matrix3() : m{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}} {}

Matrix3::Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                 float m22)
    : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
{
}

Matrix4 Matrix3::ProductTransposed4x4(const Matrix3& b) const
{
    Matrix4 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * b.m[j][0] + m[i][1] * b.m[j][1] + m[i][2] * b.m[j][2];
    return r;
}

// ---------------------------------------------------------------- transforms

Vector3 TransformPoint(const Vector3& p, const Matrix4& mat)
{
    const auto& m = mat.m;
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

Vector3 TransformNormal(const Vector3& v, const Matrix4& mat)
{
    const auto& m = mat.m;
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
            v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

Vector4 TransformVector4(const Vector4& v, const Matrix4& mat)
{
    const auto& m = mat.m;
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + v.w * m[3][0],
            v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + v.w * m[3][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + v.w * m[3][2],
            v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + v.w * m[3][3]};
}

Vector3 Project(const Vector3& v, const Viewport& viewport, const Matrix4& projection, const Matrix4& view,
                const Matrix4& world)
{
    const Matrix4 m = (world * view) * projection;
    const Vector4 c = TransformVector4(Vector4(v, 1.0f), m);
    const float k = 1.0f / c.w;
    const float left = static_cast<float>(viewport.left);
    const float top = static_cast<float>(viewport.top);
    const float right = static_cast<float>(viewport.right);
    const float bottom = static_cast<float>(viewport.bottom);
    return {(right - left) * (c.x * k * 0.5f + 0.5f) + left,
            (bottom - top) * (c.y * k * -0.5f + 0.5f) + top,
            c.z * k};
}

Vector3 Unproject(const Vector3& v, const Viewport& viewport, const Matrix4& projection, const Matrix4& view,
                  const Matrix4& world)
{
    const Matrix4 m = Matrix4::Inverse((world * view) * projection);
    const float left = static_cast<float>(viewport.left);
    const float top = static_cast<float>(viewport.top);
    const float right = static_cast<float>(viewport.right);
    const float bottom = static_cast<float>(viewport.bottom);
    const float nx = (v.x - left) * 2.0f / (right - left) - 1.0f;
    const float ny = 1.0f - (v.y - top) * 2.0f / (bottom - top);
    const Vector4 c = TransformVector4(Vector4(nx, ny, v.z, 1.0f), m);
    return {c.x / c.w, c.y / c.w, c.z / c.w};
}

} // namespace Orvane::Core
