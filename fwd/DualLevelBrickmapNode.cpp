#include "fwd/DualLevelBrickmapNode.h"

namespace Orvane::Fwd {

DualLevelBrickmapNode::DualLevelBrickmapNode() = default;
DualLevelBrickmapNode::~DualLevelBrickmapNode() = default;

uint64_t DualLevelBrickmapNode::GetTypeId() const { return kTypeId; }

void DualLevelBrickmapNode::RenderLighting(RenderContext& /*context*/, RenderManager& /*renderManager*/) {}

} // namespace Orvane::Fwd
