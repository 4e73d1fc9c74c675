#include "fwd/MultiMaterialSelectNode.h"

#include "Core/Math/Matrix.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/MaterialTextureInputs.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderElement.h"
#include "resource/MaterialNode.h"
#include "resource/ObjectMaterialProperties.h"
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

bool MultiMaterialSelectNode::SetupMaterialBlend(RenderContext& context) const
{
    OrvaneResource::MaterialNode* materials[2] = {nullptr, nullptr};
    if (GetBlendMaterials(context, materials) < 2)
        return false;
    Scenegraph::DrawState& state = context.m_drawState;
    state.m_materialSelectTexture = GetSelectTexture();
    state.m_materialSelectThreshold = m_selectThreshold.GetValue();
    state.m_hardness = m_blendSharpness.GetValue();
    state.m_falloffPower = m_falloffPower.GetValue();
    state.m_falloffTransform = Core::Matrix4();
    state.m_falloffMode = 0;
    if (m_falloffInput.GetConnectionCount() > 0)
        if (Core::BaseNode* falloff = m_falloffInput.GetNode(0)) {
            state.m_falloffTransform = Core::Matrix4::Inverse(falloff->m_world);
            state.m_falloffMode = 1;
        }
    materials[1]->ToMaterialSettings(context.m_secondMaterial);
    state.m_switches[DrawStateSwitch::kSecondMaterial] = 1;
    return true;
}

OrvaneResource::MaterialNode* MultiMaterialSelectNode::GetFirstActiveMaterial(const RenderContext& context) const
{
    OrvaneResource::MaterialNode* materials[2] = {nullptr, nullptr};
    return GetBlendMaterials(context, materials) > 0 ? materials[0] : nullptr;
}

OrvaneResource::MaterialNode* ResolveGeometryMaterial(const MaterialNodeInput& input, RenderContext& context)
{
    for (uint32_t i = 0; i < input.GetConnectionCount(); ++i) {
        auto* multi = dynamic_cast<MultiMaterialSelectNode*>(input.GetNode(i));
        if (!multi || !multi->m_enabled)
            continue;
        multi->SetupMaterialBlend(context);
        if (OrvaneResource::MaterialNode* first = multi->GetFirstActiveMaterial(context))
            return first;
    }
    return input.ResolveMaterial(context);
}

OrvaneResource::MaterialNode* ApplyGeometryMaterial(const MaterialNodeInput& input,
                                                    OrvaneResource::ObjectMaterialProperties& own,
                                                    RenderContext& context)
{
    OrvaneResource::MaterialNode* materialNode = ResolveGeometryMaterial(input, context);
    ResolveMaterialTextureInputs(&context, materialNode ? materialNode->m_properties : own);
    if (materialNode)
        materialNode->ToMaterialSettings(context.m_material);
    else
        own.ToMaterialSettings(context.m_material, &context, true);
    return materialNode;
}

void SetMaterialDrawcallFields(EffectRenderElement& drawcall, const OrvaneResource::MaterialDescription& material,
                               Core::BaseNode* owner)
{
    drawcall.m_sortOffset = material.m_alphaSortBias;
    drawcall.m_ownerNode = owner;
    drawcall.m_transparent = material.m_alphaMode == 2 ? 1 : 0;
    drawcall.m_castsShadows = material.m_castsShadows ? 1 : 0;
    drawcall.m_lit = material.m_lit ? 1 : 0;
}

} // namespace Orvane::Fwd
