#include "fwd/BasePostProcessNode.h"

namespace Orvane::Fwd {

BasePostProcessNode::BasePostProcessNode() = default;

BasePostProcessNode::~BasePostProcessNode() = default;

uint64_t BasePostProcessNode::GetTypeId() const { return kTypeId; }

void BasePostProcessNode::ResetTransforms(Scenegraph::BaseNode* parent)
{
    m_settingsChanged = 1;
    Scenegraph::BaseNode::ResetTransforms(parent);
}

void BasePostProcessNode::Process(RenderContext&, RenderManager&) {}

void BasePostProcessNode::Apply(D3D11::RenderTarget*&, RenderContext&) {}

} // namespace Orvane::Fwd
