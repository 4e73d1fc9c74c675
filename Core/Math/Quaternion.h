#pragma once
// Rotation quaternion (x, y, z, w), w the scalar part; identity (0, 0, 0, 1). The
// operations that build rotations expect unit length but do not enforce it.

namespace Orvane::Core {

class Matrix4;

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    Quaternion() = default;
    Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }

    // Hamilton product this (x) rhs.
    Quaternion operator*(const Quaternion& rhs) const;

    // Unit length; the zero quaternion becomes the identity.
    void Normalise();

    // Quaternion of the upper-left 3x3 of a rotation matrix. Answers out.
    static Quaternion& FromMatrix(Quaternion& out, const Matrix4& m);

    // Spherical interpolation from q1 (t = 0) to q2 (t = 1), without renormalisation.
    // q2 is never negated to take the shorter arc. Answers out (which may be q1 or q2).
    static Quaternion& Slerp(Quaternion& out, const Quaternion& q1, const Quaternion& q2, float t);
};

} // namespace Orvane::Core
