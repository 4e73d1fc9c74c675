#include "fwd/Mesh.h"

#include "fwd/CloneInstanceData.h"
#include "fwd/MeshGeometry.h"
#include "fwd/MeshRenderElement.h"
#include "fwd/ObjectLayer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "resource/Object.h"

#include <cstring>

namespace Orvane::Fwd {

ObjectLayer* Mesh::GetLayer() const { return dynamic_cast<ObjectLayer*>(m_layer); }

MeshGeometry* Mesh::GetMeshGeometry() const { return dynamic_cast<MeshGeometry*>(m_meshGeometry); }

void Mesh::CopyMaterialDescription(RenderContext& context) const
{
    if (const OrvaneResource::Material* material = GetEffectiveMaterial())
        context.m_material = material->m_material;
}

MeshRenderElement* Mesh::Submit(RenderManager& manager, RenderContext& context)
{
    m_overrideMaterial = context.m_overrideMaterial;
    CopyMaterialDescription(context);
    MeshGeometry* geometry = GetMeshGeometry();
    auto* uberShader = m_material ? dynamic_cast<Shader*>(m_material->m_effect) : nullptr;
    if (!uberShader || !geometry || !GetEffectiveMaterial())
        return nullptr;

    m_description.m_uberShader = uberShader;
    m_description.m_mesh = geometry->GetDrawGeometry();
    m_description.m_material = context.m_material;
    m_record.m_geometry[0] = &m_description;
    std::memcpy(m_record.m_boundsMin, m_boundsMin, sizeof m_boundsMin);
    std::memcpy(m_record.m_boundsMax, m_boundsMax, sizeof m_boundsMax);
    MeshRenderElement* drawcall = manager.AddMeshDrawcall(context, m_record);
    if (!drawcall)
        return nullptr;
    drawcall->m_meshPart = this;
    const ObjectDeformContext& deform = context.m_objectDeformContext;
    if (deform.m_useIndexCountBuffer && deform.m_indexCountBuffer)
        drawcall->m_indexCountBuffer = deform.m_indexCountBuffer;
    // The context keeps no texture-override list of its own yet, so there is nothing to put
    // back here.
    return drawcall;
}

void Mesh::DispatchTriangles(BaseShader& effect, RenderContext& context)
{
    MeshGeometry* geometry = GetMeshGeometry();
    if (!geometry)
        return;
    if (ObjectLayer* layer = GetLayer()) {
        layer->EnsureGPUData();
        ObjectDeformContext& deform = context.m_objectDeformContext;
        if (!deform.m_objectPositionBuffer)
            deform.m_objectPositionBuffer = layer->GetBuffer(ObjectLayer::kPositionBuffer);
    }
    geometry->DispatchPerTriangle(effect, context);
    context.m_sceneTriangleIndexOffset += geometry->m_numTriangles;
}

void Mesh::DrawForPass(RenderContext& context, BaseShader& effect, int32_t passId,
                       D3D11::StructuredBuffer* indexCountBuffer)
{
    MeshGeometry* geometry = GetMeshGeometry();
    if (!geometry)
        return;
    if (passId == kTriangleCapturePass) {
        DispatchTriangles(effect, context);
        return;
    }
    const CloneInstanceData& instances = context.m_cloneInstanceData;
    D3D11::StructuredBuffer* indexOffsets = context.m_objectDeformContext.m_indexOffsetBuffer;
    if (instances.GetBuffer(CloneInstanceData::kTransforms))
        geometry->DrawInstancedIndirect(context, effect, instances.GetBuffer(CloneInstanceData::kCounts),
                                        indexCountBuffer, indexOffsets);
    else if (indexCountBuffer)
        geometry->DrawIndirectFromCounts(context, effect, indexCountBuffer, indexOffsets);
    else
        geometry->BindDrawParameters(context, effect);
    context.m_sceneTriangleIndexOffset += geometry->m_numTriangles;
}

} // namespace Orvane::Fwd
