#include "scenegraph/LightNode.h"

namespace Orvane::Scenegraph {

LightNode::LightNode() = default;

LightNode::~LightNode() = default;

uint64_t LightNode::GetTypeId() const { return kTypeId; }

bool LightNode::IsLight() { return true; }

uint32_t LightNode::GetInputs(InputList& out)
{
    out.Add(&m_affectedNodesInput);
    out.Add(&m_excludedNodesInput);
    return Node::GetInputs(out);
}

uint32_t LightNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    for (Envelope* envelope : {&m_colourR, &m_colourG, &m_colourB, &m_innerAttenuationDistance,
                               &m_attenuationDistance, &m_lightConeAngle, &m_lightConeInnerAngle,
                               &m_scatteringIntensity, &m_projectionMapAmount, &m_falloffPower,
                               &m_penumbraFalloffPower})
        out.Add(envelope);
    return out.GetCount();
}

} // namespace Orvane::Scenegraph
