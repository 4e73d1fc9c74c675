#include "scenegraph/GameplayRendererNode.h"

namespace Orvane::Gameplay {

GameplayRendererNode::GameplayRendererNode() = default;

GameplayRendererNode::~GameplayRendererNode() = default;

uint64_t GameplayRendererNode::GetTypeId() const { return kTypeId; }

} // namespace Orvane::Gameplay
