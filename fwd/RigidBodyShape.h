#pragma once
// The settings a node brings into the GPU rigid-body simulation as a body: its collision
// shape with the shape's dimensions, its dynamics mode, whether the simulated transform is
// applied to the node, and the physical attributes of its surface. The rigid-body node,
// the object node and other body nodes embed them; the framework nodes write them.

#include "Core/Math/Matrix.h"
#include "scenegraph/Envelope.h"

#include <cstdint>

namespace Orvane::OrvaneResource {
class RigidBodyProperties;
}
namespace Orvane::Scenegraph {
class BaseNode;
}

namespace Orvane::Fwd {

class RenderContext;

// The GPU buffers of the rigid-body solver a shape steps with (not owned).
struct RigidBodySolverBuffers;

struct RigidBodyShape {
    enum DynamicsMode : int32_t { kStatic = 0, kKinematic = 1, kDynamic = 2, kDisabled = 3 };
    enum Shape : int32_t { kSphere = 0, kPlane = 1, kBox = 2, kConvexHull = 3, kOriginalGeometry = 4 };

    // The number of objects the shape was built from (convex hulls and original geometry).
    uint32_t GetObjectCount() const { return m_objectCount; }

    // The shape's body in the simulation. The solver builds the shape and keeps its
    // transforms; until then these leave the node's own transform in charge.
    // Gives the shape's GPU buffers back; the shape is no longer built.
    void ReleaseBuffers();
    // Back to the node's world matrix: both transforms take it, the shape is rebuilt later.
    void ResetShape(const Core::Matrix4& world);
    // The current transform becomes the previous one (once per frame).
    void StoreReferenceTransform();
    // Notes the node whose geometry the shape is gathered from.
    void GatherShapeNodes(Scenegraph::BaseNode* owner);
    // One solver step with the body's properties and the node's world and previous world.
    void Step(RenderContext& context, RigidBodySolverBuffers* buffers, const OrvaneResource::RigidBodyProperties& properties,
              const Core::Matrix4& world, const Core::Matrix4& previousWorld);
    // What the shape sets in a render context for drawing the node; nothing while no solver
    // drives it.
    void ApplyToRenderContext(RenderContext& context);

    Scenegraph::Envelope m_sphereRadius{"Rigid Body Sphere Radius", 1.0f};
    Scenegraph::Envelope m_boxSizeX{"Rigid Body Box Size X", 1.0f};
    Scenegraph::Envelope m_boxSizeY{"Rigid Body Box Size Y", 1.0f};
    Scenegraph::Envelope m_boxSizeZ{"Rigid Body Box Size Z", 1.0f};
    int32_t m_dynamicsMode = kKinematic;
    int32_t m_shape = kConvexHull;
    int32_t m_applyDynamicsToTransform = 1;
    int32_t m_convexHullMode = 4; // 0-6: cylinders, capsules along X, Y, Z, rounded box
    uint32_t m_objectCount = 0;

    // Built by the solver; the owner flag: the shape owns the clone transforms it draws with.
    bool m_built = false;
    bool m_owner = false;
    Core::Matrix4 m_transform;
    Core::Matrix4 m_previousTransform;
    Scenegraph::BaseNode* m_shapeNode = nullptr; // not owned
    uint32_t m_stepCount = 0;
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
