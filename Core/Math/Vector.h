#pragma once
// Plain 2-, 3- and 4-component single-precision vectors. No invariant is kept: a
// direction is not normalised unless the caller does it.
//
// These headers are included nearly everywhere: they pull in nothing but <cmath>.

#include <cmath>

namespace Orvane::Core {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    Vector2() = default;
    Vector2(float x_, float y_) : x(x_), y(y_) {}

    Vector2 operator+(const Vector2& v) const { return {x + v.x, y + v.y}; }
    Vector2 operator-(const Vector2& v) const { return {x - v.x, y - v.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(const float& s) const { return {x * s, y * s}; }
    bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }

    float Length() const { return std::sqrt(x * x + y * y); }

    // Multiplies by the reciprocal of the length and answers the length. A zero vector
    // gives non-finite components; there is no test.
    float Normalise()
    {
        const float length = Length();
        const float k = 1.0f / length;
        x *= k;
        y *= k;
        return length;
    }
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    Vector3 operator+(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vector3 operator-(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(const float& s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    float LengthSquared() const { return x * x + y * y + z * z; }

    // a - b componentwise into out.
    static void Subtract(Vector3& out, const Vector3& a, const Vector3& b)
    {
        out.x = a.x - b.x;
        out.y = a.y - b.y;
        out.z = a.z - b.z;
    }

    // Multiplies by the reciprocal of the length and answers the length (no zero test).
    float Normalise()
    {
        const float length = Length();
        const float k = 1.0f / length;
        x *= k;
        y *= k;
        z *= k;
        return length;
    }
};

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vector4() = default;
    Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }

    float Length() const { return std::sqrt(x * x + y * y + z * z + w * w); }

    // Multiplies by the reciprocal of the length and answers the length (no zero test).
    float Normalise()
    {
        const float length = Length();
        const float k = 1.0f / length;
        x *= k;
        y *= k;
        z *= k;
        w *= k;
        return length;
    }
};

inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace Orvane::Core
