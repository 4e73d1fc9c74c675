#pragma once
// The lens description a renderer scene carries for lens-aware cameras and outputs: eye
// separation, a radial distortion with its exponent, focal length, a tolerance, the near
// and far planes of the lens set-up and its field of view. Plain values; a new record
// holds the defaults.

namespace Orvane::Core {

struct LensModel {
    LensModel();

    // Back to the defaults.
    void Reset();

    float m_eyeSeparation;       // 0.064
    float m_distortion;          // -0.2
    float m_distortionExponent;  // 2
    float m_focalLength;         // 24
    float m_tolerance;           // 0.0001
    float m_nearPlane;           // 0.1
    float m_farPlane;            // 10
    float m_fieldOfViewDegrees;  // 45
};

} // namespace Orvane::Core
