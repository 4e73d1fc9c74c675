#pragma once
// Rotation and handle helpers of the interactive view operations of Effect. Angles are
// radians; points are (x, y, z), or (x, y) in view pixels with z unused.

#include "Core/Math/Matrix.h"
#include "Core/Math/Quaternion.h"
#include "Core/Math/Vector.h"

namespace Orvane::Scenegraph {
struct NodeInstance;
}

namespace Orvane::FXBase {

// Angle deltas (x bank, y heading, z attitude) of a rotation by `angle` about `axis`
// (normalised here). Near the poles (|test| above 0.9998) z = +-pi/2, x = 0 and
// y = +-2 atan2(axis.x sin(angle/2), cos(angle/2)). A zero axis gives 0, 0, 0.
Core::Vector3 AxisAngleToEuler(const Core::Vector3& axis, float angle);
// Quaternion of heading, attitude and bank through the rotation-matrix trace.
Core::Quaternion EulerToQuaternion(float heading, float attitude, float bank);
// Heading, attitude and bank (in x, y, z) of a unit quaternion.
Core::Vector3 QuaternionToEuler(const Core::Quaternion& q);
// 70 / the largest 2D distance of the three points from the centre; 1 when that
// distance is at most 0.007.
float GetHandleScale(const Core::Vector3 points[3], const Core::Vector3& centre);
// The point moved along its direction from the centre to 70 units from it; unchanged
// when it lies on the centre.
Core::Vector3 PushPointToDistance(const Core::Vector3& point, const Core::Vector3& centre);
// centre + (point - centre) x factor.
Core::Vector3 ScalePointAbout(const Core::Vector3& point, const Core::Vector3& centre, float factor);
// The identity with its first three rows replaced by the three vectors.
Core::Matrix4 MatrixFromAxes(const Core::Vector3& x, const Core::Vector3& y, const Core::Vector3& z);
// The inherited matrix of an instance record.
Core::Matrix4 GetInstanceMatrix(const Scenegraph::NodeInstance& instance);

} // namespace Orvane::FXBase
