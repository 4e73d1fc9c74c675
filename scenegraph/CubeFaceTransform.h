#pragma once
// The cube-face table shared by the cameras that render the sphere around them as six
// square 90-degree views (panorama, fisheye) or as a ring of four (cylindrical).
//
// Faces follow the Direct3D cube-map order and orientation (+X, -X, +Y, -Y, +Z, -Z), so
// slice k of a six-slice texture array filled from face k is a valid cube map.

#include "Core/Math/Matrix.h"

#include <cstdint>

namespace Orvane::Scenegraph {

// Vertical field of view of every cube face, in degrees (square faces).
inline constexpr float kCubeFaceFieldOfViewY = 90.0f;

// The rotation R built from a pitch a and a heading b (radians, bank 0), with row vectors:
//   row 0 (cos b, 0, -sin b)            - the view's right axis
//   row 1 (sin b sin a, cos a, cos b sin a) - its up axis
//   row 2 (sin b cos a, -sin a, cos b cos a) - the direction it looks along
Core::Matrix4 HeadingPitchRotation(float pitch, float heading);

// R_k of face k (0..5); any other index gives the identity (the +Z face).
Core::Matrix4 GetCubeFaceRotation(int32_t face);

// T_k = inverse(R_k): a camera-space point p becomes the face-view point p x T_k.
// Any other index gives the identity.
Core::Matrix4 GetCubeFaceTransform(int32_t face);

} // namespace Orvane::Scenegraph
