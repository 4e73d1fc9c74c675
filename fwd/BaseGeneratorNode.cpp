#include "fwd/BaseGeneratorNode.h"

namespace Orvane::Fwd {

BaseGeneratorNode::BaseGeneratorNode() = default;

BaseGeneratorNode::~BaseGeneratorNode() = default;

uint64_t BaseGeneratorNode::GetTypeId() const { return kTypeId; }

void BaseGeneratorNode::DrawOverTarget(RenderContext&, D3D11::RenderTarget**) {}

void BaseGeneratorNode::CreateMipMappedOutput() {}

} // namespace Orvane::Fwd
