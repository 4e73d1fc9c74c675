#include "fwd/RigidBodyShape.h"

namespace Orvane::Fwd {

void RigidBodyShape::ReleaseBuffers() { m_built = false; }

void RigidBodyShape::ResetShape(const Core::Matrix4& world)
{
    m_transform = world;
    m_previousTransform = world;
    m_built = false;
}

void RigidBodyShape::StoreReferenceTransform() { m_previousTransform = m_transform; }

void RigidBodyShape::GatherShapeNodes(Scenegraph::BaseNode* owner) { m_shapeNode = owner; }

void RigidBodyShape::Step(RenderContext&, RigidBodySolverBuffers*, const OrvaneResource::RigidBodyProperties&,
                          const Core::Matrix4& world, const Core::Matrix4& previousWorld)
{
    // Without the solver's integration the body follows the node.
    m_transform = world;
    m_previousTransform = previousWorld;
    ++m_stepCount;
}

void RigidBodyShape::ApplyToRenderContext(RenderContext&) {}

} // namespace Orvane::Fwd
