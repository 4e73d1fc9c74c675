#include "resource/MDDNode.h"

namespace Orvane::OrvaneResource {

MDDNode::MDDNode() = default;

MDDNode::~MDDNode() = default;

uint32_t MDDNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_falloffNodeInput);
    return Node::GetInputs(out);
}

uint32_t MDDNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_falloff);
    return out.GetCount();
}

void MDDNode::CopyTo(Scenegraph::BaseNode* destination)
{
    Node::CopyTo(destination);
    if (!destination || destination == this || !destination->IsKindOf(kTypeId))
        return;
    auto* d = static_cast<MDDNode*>(destination);
    d->m_filePath = m_filePath;
    d->m_mddFile = m_mddFile;
    d->m_blendMode = m_blendMode;
    d->m_falloffEnabled = m_falloffEnabled;
    d->m_cacheStartTime = m_cacheStartTime;
    Core::Envelope::ShareKeyframe(&m_falloff, &d->m_falloff);
    d->m_falloff.SetDefaultValue(m_falloff.GetDefaultValue());
}

Core::Matrix4 MDDNode::GetWeightTransform() const
{
    if (!m_falloffEnabled) {
        Core::Matrix4 origin = Core::Matrix4::Scaling(0.0f, 0.0f, 0.0f);
        origin.m[3][3] = 1.0f;
        return origin;
    }
    const Core::BaseNode* centre = this;
    if (m_falloffNodeInput.GetConnectionCount() > 0 && m_falloffNodeInput.GetNode(0))
        centre = m_falloffNodeInput.GetNode(0);
    const float radius = m_falloff.GetValue();
    return Core::Matrix4::Inverse(Core::Matrix4::Scaling(radius, radius, radius) * centre->m_world);
}

} // namespace Orvane::OrvaneResource
