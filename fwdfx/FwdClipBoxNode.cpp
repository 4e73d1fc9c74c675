#include "fwdfx/FwdClipBoxNode.h"

namespace Orvane::FwdFX {

FwdClipBoxNode::FwdClipBoxNode()
{
    SetName("Clip Box");
}

FwdClipBoxNode::~FwdClipBoxNode() = default;

} // namespace Orvane::FwdFX
