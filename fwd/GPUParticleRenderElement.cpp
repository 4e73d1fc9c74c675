#include "fwd/GPUParticleRenderElement.h"

#include "fwd/MaterialParameters.h"
#include "fwd/ParticleRenderNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"

namespace Orvane::Fwd {

bool GPUParticleRenderElement::UsesPass(int32_t passId, RenderContext& context)
{
    return m_node && m_node->UsesPass(passId, context);
}

void GPUParticleRenderElement::UpdateSortDepth(const Core::Matrix4&)
{
    m_sortDepth = m_sortOffset * 1000.0f - static_cast<float>(m_insertionNumber) * 10.0f;
}

void GPUParticleRenderElement::Render(RenderContext& context, RenderManager& manager, int32_t passId)
{
    if (!m_node)
        return;
    const Core::Matrix4 savedWorld = context.m_world;
    context.m_world = m_world;
    context.m_motionBlurVelocityScale = m_motionBlurVelocityScale;
    context.m_objectIndex = m_objectIndex;
    context.m_drawState = m_drawState;
    context.m_material = m_material;
    context.UpdateWorldMatrices();
    if (passId == -5) {
        MaterialParameters material;
        material.Init();
        material.SetFromMaterial(m_material);
        const uint32_t index = manager.AddMaterialParameters(material);
        float boundsMin[3];
        float boundsMax[3];
        if (m_node->GetMaterialBounds(boundsMin, boundsMax))
            manager.ExtendMaterialBounds(index, boundsMin, boundsMax);
        context.m_drawState.m_materialIndex = static_cast<int32_t>(index);
    }
    m_node->Draw(context, passId);
    context.m_world = savedWorld;
    context.UpdateWorldMatrices();
    context.UpdateViewProjectionMatrices();
}

} // namespace Orvane::Fwd
