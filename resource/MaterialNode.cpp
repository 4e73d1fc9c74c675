#include "resource/MaterialNode.h"

#include "scenegraph/RenderContext.h"

namespace Orvane::OrvaneResource {

MaterialNode::MaterialNode() = default;

MaterialNode::~MaterialNode() = default;

uint64_t MaterialNode::GetTypeId() const { return kTypeId; }

bool MaterialNode::IsActive(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager)
{
    EvaluateEnvelopes(context, context.m_time, 0);
    UpdateShadingNodes();
    return BaseNode::IsActive(context, renderManager);
}

uint32_t MaterialNode::GetInputs(Scenegraph::InputList& out)
{
    // The property group's texture inputs in slot order, then its mapping input.
    for (uint32_t i = 0; i < ObjectMaterialProperties::kTextureInputCount; ++i)
        out.Add(&m_properties.GetTextureInput(static_cast<ObjectMaterialProperties::TextureInput>(i)));
    out.Add(&m_properties.GetMappingInput());
    return BaseNode::GetInputs(out);
}

uint32_t MaterialNode::GetEnvelopes(Scenegraph::EnvelopeList& out) { return m_properties.GetEnvelopes(out); }

void MaterialNode::UpdateShadingNodes() {}

void MaterialNode::ToMaterialSettings(MaterialSettings& settings) const { settings = m_settings; }

} // namespace Orvane::OrvaneResource
