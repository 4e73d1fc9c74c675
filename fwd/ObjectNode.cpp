#include "fwd/ObjectNode.h"

#include "fwd/DefaultShaderInstance.h"
#include "fwd/ObjectLayer.h"

namespace Orvane::Fwd {

ObjectNode::ObjectNode() { AcquireObjectUberShader(m_builtInUberShader); }

ObjectNode::~ObjectNode() { ReleaseObjectUberShader(m_builtInUberShader); }

uint32_t ObjectNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    OrvaneResource::ObjectNode::GetEnvelopes(out);
    Scenegraph::Envelope* const own[] = {
        &m_maxTessellationFactor, &m_smoothingIterations, &m_deformerTemporalSmoothing,
        &m_uvScaleX,              &m_uvScaleY,            &m_uvOffsetX,
        &m_uvOffsetY,
    };
    for (Scenegraph::Envelope* envelope : own)
        out.Add(envelope);
    m_physics.GetEnvelopes(out);
    for (Scenegraph::Envelope* envelope : {&m_rigidBodyShape.m_sphereRadius, &m_rigidBodyShape.m_boxSizeX,
                                           &m_rigidBodyShape.m_boxSizeY, &m_rigidBodyShape.m_boxSizeZ})
        out.Add(envelope);
    return out.GetCount();
}

ObjectLayer* ObjectNode::GetCurrentLayer() const
{
    return dynamic_cast<ObjectLayer*>(OrvaneResource::ObjectNode::GetCurrentLayer());
}

void ObjectNode::SetShaderSource(Shader* shader) { m_customShader = shader; }

} // namespace Orvane::Fwd
