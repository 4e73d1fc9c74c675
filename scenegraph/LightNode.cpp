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

} // namespace Orvane::Scenegraph
