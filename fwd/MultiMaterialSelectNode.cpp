#include "fwd/MultiMaterialSelectNode.h"

#include "fwd/RenderContext.h"
#include "resource/MaterialNode.h"
#include "scenegraph/Node.h"

namespace Orvane::Fwd {

MultiMaterialSelectNode::MultiMaterialSelectNode()
{
    m_falloffInput.AddAcceptedType(Scenegraph::Node::kTypeId);
}

MultiMaterialSelectNode::~MultiMaterialSelectNode() = default;

uint64_t MultiMaterialSelectNode::GetTypeId() const { return kTypeId; }

uint32_t MultiMaterialSelectNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_materialsInput);
    out.Add(&m_selectTextureInput);
    out.Add(&m_falloffInput);
    return BaseNode::GetInputs(out);
}

uint32_t MultiMaterialSelectNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_selectThreshold);
    out.Add(&m_blendSharpness);
    out.Add(&m_falloffPower);
    return BaseNode::GetEnvelopes(out);
}

uint32_t MultiMaterialSelectNode::GetBlendMaterials(const RenderContext& context,
                                                    OrvaneResource::MaterialNode* out[2]) const
{
    uint32_t found = 0;
    for (uint32_t i = 0; i < m_materialsInput.GetConnectionCount() && found < 2; ++i) {
        auto* node = dynamic_cast<Scenegraph::BaseNode*>(NodeInput::FollowSelectors(m_materialsInput.GetNode(i)));
        if (!node || !node->m_enabled || !node->IsKindOf(OrvaneResource::MaterialNode::kTypeId) ||
            !node->IsActiveAtTime(context.m_globalTime))
            continue;
        out[found++] = static_cast<OrvaneResource::MaterialNode*>(node);
    }
    for (uint32_t i = found; i < 2; ++i)
        out[i] = nullptr;
    return found;
}

Core::BaseTexture* MultiMaterialSelectNode::GetSelectTexture() const
{
    if (Core::BaseTexture* connected = NodeInput::GetFirstTexture(m_selectTextureInput))
        return connected;
    return m_selectionTexture;
}

} // namespace Orvane::Fwd
