#include "scenegraph/MappingNode.h"

namespace Orvane::Scenegraph {

MappingNode::MappingNode() = default;

MappingNode::~MappingNode() = default;

Core::Matrix4 MappingNode::GetMappingMatrix(RenderContext*)
{
    if (m_mappingType == 5)
        return m_world;
    return Core::Matrix4::Inverse(m_world);
}

uint32_t MappingNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_uvScaleX);
    out.Add(&m_uvScaleY);
    out.Add(&m_uvOffsetX);
    out.Add(&m_uvOffsetY);
    out.Add(&m_active);
    return out.GetCount();
}

} // namespace Orvane::Scenegraph
