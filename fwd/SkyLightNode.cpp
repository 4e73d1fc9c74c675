#include "fwd/SkyLightNode.h"

namespace Orvane::Fwd {

SkyLightNode::SkyLightNode() = default;

SkyLightNode::~SkyLightNode() = default;

uint64_t SkyLightNode::GetTypeId() const { return kTypeId; }

} // namespace Orvane::Fwd
