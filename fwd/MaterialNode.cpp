#include "fwd/MaterialNode.h"

#include "fwd/ShadingBaseNode.h"

namespace Orvane::Fwd {

MaterialNode::MaterialNode() = default;

MaterialNode::~MaterialNode() = default;

ShadingBaseNode* MaterialNode::GetShadingRoot() const
{
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (child && child->m_enabled && child->IsKindOf(ShadingBaseNode::kTypeId))
            if (auto* shading = dynamic_cast<ShadingBaseNode*>(child))
                return shading;
    }
    return nullptr;
}

void MaterialNode::UpdateShadingNodes()
{
    ShadingBaseNode* root = GetShadingRoot();
    if (!root || !root->IsCodeChangedInTree())
        return;
    std::string code = root->BuildShaderCode();
    if (code != m_shadingCode)
        m_shadingCode = std::move(code);
    root->ClearCodeChangedInTree();
}

} // namespace Orvane::Fwd
