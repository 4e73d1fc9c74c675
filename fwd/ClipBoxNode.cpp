#include "fwd/ClipBoxNode.h"

namespace Orvane::Fwd {

ClipBoxNode::ClipBoxNode() = default;

ClipBoxNode::~ClipBoxNode() = default;

} // namespace Orvane::Fwd
