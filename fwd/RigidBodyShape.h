#pragma once
// The settings a node brings into the GPU rigid-body simulation as a body: its collision
// shape with the shape's dimensions, its dynamics mode, whether the simulated transform is
// applied to the node, and the physical attributes of its surface. The rigid-body node,
// the object node and other body nodes embed them; the framework nodes write them.

#include "scenegraph/Envelope.h"

#include <cstdint>

namespace Orvane::Fwd {

struct RigidBodyShape {
    enum DynamicsMode : int32_t { kStatic = 0, kKinematic = 1, kDynamic = 2, kDisabled = 3 };
    enum Shape : int32_t { kSphere = 0, kPlane = 1, kBox = 2, kConvexHull = 3, kOriginalGeometry = 4 };

    // The number of objects the shape was built from (convex hulls and original geometry).
    uint32_t GetObjectCount() const { return m_objectCount; }

    Scenegraph::Envelope m_sphereRadius{"Rigid Body Sphere Radius", 1.0f};
    Scenegraph::Envelope m_boxSizeX{"Rigid Body Box Size X", 1.0f};
    Scenegraph::Envelope m_boxSizeY{"Rigid Body Box Size Y", 1.0f};
    Scenegraph::Envelope m_boxSizeZ{"Rigid Body Box Size Z", 1.0f};
    int32_t m_dynamicsMode = kKinematic;
    int32_t m_shape = kConvexHull;
    int32_t m_applyDynamicsToTransform = 1;
    int32_t m_convexHullMode = 4; // 0-6: cylinders, capsules along X, Y, Z, rounded box
    uint32_t m_objectCount = 0;
};

// The physical attributes of a body's surface.
struct PhysicsSettings {
    Scenegraph::Envelope m_density{"Density", 1.0f};
    Scenegraph::Envelope m_bounciness{"Bounciness", 0.0f};
    Scenegraph::Envelope m_friction{"Friction", 0.0f};
    Scenegraph::Envelope m_spinX{"Spin X", 0.0f};
    Scenegraph::Envelope m_spinY{"Spin Y", 0.0f};
    Scenegraph::Envelope m_spinZ{"Spin Z", 0.0f};
};

} // namespace Orvane::Fwd
