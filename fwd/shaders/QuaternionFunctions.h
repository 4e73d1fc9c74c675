// Built-in header: rotation quaternions (x, y, z, w), w the scalar part.
#ifndef QUATERNIONFUNCTIONS_H
#define QUATERNIONFUNCTIONS_H

// Hamilton product a (x) b.
float4 QuatMul(float4 a, float4 b)
{
    return float4(a.w * b.x + b.w * a.x + a.y * b.z - a.z * b.y,
                  a.w * b.y + b.w * a.y + a.z * b.x - a.x * b.z,
                  a.w * b.z + b.w * a.z + a.x * b.y - a.y * b.x,
                  a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// Unit length; the zero quaternion becomes the identity.
float4 QuatNormalise(float4 q)
{
    float n = dot(q, q);
    return n == 0.0 ? float4(0.0, 0.0, 0.0, 1.0) : q * (1.0 / sqrt(n));
}

// Spherical interpolation from a (t = 0) to b (t = 1); b is not negated for the shorter
// arc. Nearly equal quaternions blend linearly.
float4 QuatSlerp(float4 a, float4 b, float t)
{
    const float epsilon = 1.1920929e-7;
    float c = dot(a, b);
    if (c + 1.0 > epsilon) {
        float wa = 1.0 - t;
        float wb = t;
        if (1.0 - c > epsilon) {
            float theta = acos(c);
            float k = 1.0 / sin(theta);
            wa = sin((1.0 - t) * theta) * k;
            wb = sin(t * theta) * k;
        }
        return a * wa + b * wb;
    }
    float4 p = float4(-a.y, a.x, -a.w, a.z);
    return a * sin((1.0 - t) * 1.5707964) + p * sin(t * 1.5707964);
}

// The rotation of Euler angles e (radians) applied z first, then x, then y: the same
// rotation as the matrix Rz x Rx x Ry for row vectors.
float4 QuaternionFromEulers(float3 e)
{
    float3 h = e * 0.5;
    float4 qx = float4(sin(h.x), 0.0, 0.0, cos(h.x));
    float4 qy = float4(0.0, sin(h.y), 0.0, cos(h.y));
    float4 qz = float4(0.0, 0.0, sin(h.z), cos(h.z));
    return QuatMul(qy, QuatMul(qx, qz));
}

#endif // QUATERNIONFUNCTIONS_H
