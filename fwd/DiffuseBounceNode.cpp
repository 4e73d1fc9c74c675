#include "fwd/DiffuseBounceNode.h"

namespace Orvane::Fwd {

DiffuseBounceNode::DiffuseBounceNode() = default;
DiffuseBounceNode::~DiffuseBounceNode() = default;

uint64_t DiffuseBounceNode::GetTypeId() const { return kTypeId; }

void DiffuseBounceNode::RenderLighting(RenderContext& /*context*/, RenderManager& /*renderManager*/) {}

} // namespace Orvane::Fwd
