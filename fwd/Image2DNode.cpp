#include "fwd/Image2DNode.h"

namespace Orvane::Fwd {

Image2DNode::Image2DNode() = default;

Image2DNode::~Image2DNode() = default;

uint64_t Image2DNode::GetTypeId() const { return kTypeId; }

} // namespace Orvane::Fwd
