#include "fwd/MaterialNodeInput.h"

#include "fwd/RenderContext.h"
#include "resource/MaterialNode.h"
#include "scenegraph/SelectInputNode.h"

namespace Orvane::Fwd {

MaterialNodeInput::MaterialNodeInput(const char* name, int32_t value)
    : NodeInput(name, value)
{
    AddAcceptedType(OrvaneResource::MaterialNode::kTypeId);
    AddAcceptedType(Scenegraph::SelectInputNode::kTypeId);
}

MaterialNodeInput::~MaterialNodeInput() = default;

OrvaneResource::MaterialNode* MaterialNodeInput::ResolveMaterial(const RenderContext& context) const
{
    const auto hasActiveBit = [](const Core::BaseNode& node) {
        return (node.m_flags & Core::BaseNode::kFlagActive) != 0;
    };
    for (uint32_t i = 0; i < GetConnectionCount(); ++i) {
        Core::BaseNode* connected = GetNode(i);
        if (!connected || !hasActiveBit(*connected) ||
            !connected->IsActiveAt(context.m_globalTime - connected->GetStartTime()))
            continue;
        Core::BaseNode* node = FollowSelectors(connected);
        if (node && hasActiveBit(*node) && node->IsKindOf(OrvaneResource::MaterialNode::kTypeId))
            return static_cast<OrvaneResource::MaterialNode*>(static_cast<Scenegraph::BaseNode*>(node));
    }
    return nullptr;
}

} // namespace Orvane::Fwd
