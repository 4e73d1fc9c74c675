#include "Core/Math/Quaternion.h"

#include "Core/Math/Matrix.h"

#include <cmath>

namespace Orvane::Core {

// 2^-23, the spacing of floats just above 1.
static constexpr float kEpsilon = 1.1920929e-7f;

Quaternion Quaternion::operator*(const Quaternion& rhs) const
{
    const float x1 = x, y1 = y, z1 = z, w1 = w;
    const float x2 = rhs.x, y2 = rhs.y, z2 = rhs.z, w2 = rhs.w;
    return {w1 * x2 + w2 * x1 + y1 * z2 - z1 * y2,
            w1 * y2 + w2 * y1 + z1 * x2 - x1 * z2,
            w1 * z2 + w2 * z1 + x1 * y2 - y1 * x2,
            w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2};
}

void Quaternion::Normalise()
{
    const float n = x * x + y * y + z * z + w * w;
    if (n == 0.0f) {
        *this = Quaternion();
        return;
    }
    const float k = 1.0f / std::sqrt(n);
    x *= k;
    y *= k;
    z *= k;
    w *= k;
}

Quaternion& Quaternion::FromMatrix(Quaternion& out, const Matrix4& matrix)
{
    const auto& m = matrix.m;
    const float tr = m[0][0] + m[1][1] + m[2][2];
    if (tr > 0.0f) {
        const float r = std::sqrt(tr + 1.0f);
        const float k = 0.5f / r;
        out = Quaternion((m[1][2] - m[2][1]) * k, (m[2][0] - m[0][2]) * k, (m[0][1] - m[1][0]) * k, 0.5f * r);
        return out;
    }

    // The largest diagonal element picks the component computed first; ties keep the
    // smaller index.
    int i = m[1][1] > m[0][0] ? 1 : 0;
    if (m[2][2] > m[i][i])
        i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;

    const float h = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    if (h < kEpsilon) {
        out = Quaternion();
        return out;
    }
    float q[3];
    q[i] = 0.5f * h;
    const float s = 0.5f / h;
    const float w = (m[j][k] - m[k][j]) * s;
    q[j] = (m[i][j] + m[j][i]) * s;
    q[k] = (m[i][k] + m[k][i]) * s;
    out = Quaternion(q[0], q[1], q[2], w);
    return out;
}

Quaternion& Quaternion::Slerp(Quaternion& out, const Quaternion& q1, const Quaternion& q2, float t)
{
    const float c = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;

    if (c + 1.0f > kEpsilon) {
        float w1;
        float w2;
        if (1.0f - c > kEpsilon) {
            // Weights in double precision from a single-precision angle.
            const float theta = std::acos(c);
            const float oneMinusT = 1.0f - t;
            const double k = 1.0 / std::sin(static_cast<double>(theta));
            w1 = static_cast<float>(std::sin(static_cast<double>(oneMinusT) * static_cast<double>(theta)) * k);
            w2 = static_cast<float>(std::sin(static_cast<double>(t) * static_cast<double>(theta)) * k);
        } else {
            // Nearly equal: linear weights.
            w1 = 1.0f - t;
            w2 = t;
        }
        out = Quaternion(q1.x * w1 + q2.x * w2, q1.y * w1 + q2.y * w2, q1.z * w1 + q2.z * w2,
                         q1.w * w1 + q2.w * w2);
        return out;
    }

    // Nearly opposite: turn through a quaternion perpendicular to q1.
    const Quaternion p(-q1.y, q1.x, -q1.w, q1.z);
    const float a = std::sin((1.0f - t) * 1.5707964f);
    const float b = std::sin(t * 1.5707964f);
    out = Quaternion(q1.x * a + p.x * b, q1.y * a + p.y * b, q1.z * a + p.z * b, q1.w * a + p.w * b);
    return out;
}

} // namespace Orvane::Core
