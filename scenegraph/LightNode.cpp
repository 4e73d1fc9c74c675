#include "scenegraph/LightNode.h"

namespace Orvane::Scenegraph {

LightNode::LightNode() = default;

LightNode::~LightNode() = default;

uint64_t LightNode::GetTypeId() const { return kTypeId; }

bool LightNode::IsLight() { return true; }

} // namespace Orvane::Scenegraph
