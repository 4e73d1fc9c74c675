#include "fwd/MoEffectorNodes.h"

namespace Orvane::Fwd {

PlainMoEffectorNode::PlainMoEffectorNode() = default;
PlainMoEffectorNode::~PlainMoEffectorNode() = default;

TargetMoEffectorNode::TargetMoEffectorNode() = default;
TargetMoEffectorNode::~TargetMoEffectorNode() = default;

RandomiseMoEffectorNode::RandomiseMoEffectorNode() = default;
RandomiseMoEffectorNode::~RandomiseMoEffectorNode() = default;

SineMoEffectorNode::SineMoEffectorNode() = default;
SineMoEffectorNode::~SineMoEffectorNode() = default;

} // namespace Orvane::Fwd
