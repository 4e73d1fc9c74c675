#include "scenegraph/CubeFaceTransform.h"

#include <cmath>

namespace Orvane::Scenegraph {

namespace {

// Single-precision quarter and half turns.
constexpr float kHalfPi = 1.57079632679489661923f;
constexpr float kPi = 3.14159265358979323846f;

struct FaceAngles {
    float m_pitch;
    float m_heading;
};

// Looks along +X, -X, +Y, -Y, +Z, -Z.
constexpr FaceAngles kFaceAngles[6] = {
    {0.0f, kHalfPi}, {0.0f, -kHalfPi}, {-kHalfPi, 0.0f}, {kHalfPi, 0.0f}, {0.0f, 0.0f}, {0.0f, kPi},
};

} // namespace

Core::Matrix4 HeadingPitchRotation(float pitch, float heading)
{
    const float sa = std::sin(pitch);
    const float ca = std::cos(pitch);
    const float sb = std::sin(heading);
    const float cb = std::cos(heading);
    return Core::Matrix4(cb, 0.0f, -sb, 0.0f,
                         sb * sa, ca, cb * sa, 0.0f,
                         sb * ca, -sa, cb * ca, 0.0f,
                         0.0f, 0.0f, 0.0f, 1.0f);
}

Core::Matrix4 GetCubeFaceRotation(int32_t face)
{
    if (face < 0 || face > 5)
        return Core::Matrix4();
    return HeadingPitchRotation(kFaceAngles[face].m_pitch, kFaceAngles[face].m_heading);
}

Core::Matrix4 GetCubeFaceTransform(int32_t face)
{
    // A pure rotation: its inverse is its transpose.
    return GetCubeFaceRotation(face).Transposed();
}

} // namespace Orvane::Scenegraph
