#include "fwdfx/FwdIKChainNode.h"

namespace Orvane::FwdFX {

FwdIKChainNode::FwdIKChainNode()
{
    SetName("IK Chain");
}

FwdIKChainNode::~FwdIKChainNode() = default;

} // namespace Orvane::FwdFX
