#include "fwd/MeshRenderElement.h"

#include "Core/Math/BoundingBox.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/MaterialParameters.h"
#include "fwd/Mesh.h"
#include "fwd/MeshGeometry.h"
#include "fwd/RayShadeBuffers.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/PipelineTypes.h"
#include "scenegraph/BaseNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Orvane::Fwd {

namespace MeshRenderElementRules {

// The value the picking pass stores for a drawcall: its owner node's address as a scene
// node, which the scene matches against its registered nodes; 0 without an owner.
uint64_t PickingAddress(const Core::BaseNode* owner)
{
    const auto* node = dynamic_cast<const Scenegraph::BaseNode*>(owner);
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node));
}

bool IsVoxelPass(int32_t passId)
{
    return passId == -26 || passId == -24 || passId == -21 || passId == -20;
}

// Passes that draw every instance as it is: no per-view frustum culling of instances.
bool CullsInstances(int32_t passId)
{
    return passId != -29 && passId != -27 && passId != -15 && passId != 4;
}

bool HasTexture(const OrvaneResource::MaterialDescription& material, OrvaneResource::MaterialDescription::TextureSlot slot)
{
    return material.m_textures[slot].m_texture != nullptr;
}

} // namespace MeshRenderElementRules

bool MeshRenderElement::UsesPass(int32_t passId, RenderContext& context)
{
    if (context.m_captureFlag)
        return true;
    if (passId == -7 && m_material.m_alphaMode != 2)
        return false;
    if (passId == -15)
        return true;
    if (!m_visible)
        return false;
    if (m_startTime > m_objectState.m_transform.m_time)
        return false;
    if (IsShadowPass(passId) && !m_castsShadows)
        return false;
    if (!IsShadowPass(passId) && m_drawState.m_switches[DrawStateSwitch::kShadowOnly])
        return false;
    if (IsDepthOnly() && (passId == -27 || passId == -11 || passId == -10 || passId == -9 || passId == 1))
        return false;
    return RenderElement::UsesPass(passId, context);
}

void MeshRenderElement::UpdateSortDepth(const Core::Matrix4& view)
{
    if (IsDepthOnly()) {
        m_sortDepth = -FLT_MAX;
        return;
    }
    const Core::BoundingBox world(Core::Vector3(m_worldBoundsMin[0], m_worldBoundsMin[1], m_worldBoundsMin[2]),
                                  Core::Vector3(m_worldBoundsMax[0], m_worldBoundsMax[1], m_worldBoundsMax[2]));
    const Core::BoundingBox box = Core::BoundingBox::Transformed(world, view);
    Core::Vector3 corners[8];
    box.GetCorners(corners);
    float depth = 0.0f;
    if (!box.Contains(Core::Vector3(0.0f, 0.0f, 0.0f))) {
        depth = FLT_MAX;
        for (const Core::Vector3& c : corners)
            depth = std::min(depth, std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z));
    }
    if (!(depth > 0.0f)) {
        depth = 0.0f;
        for (const Core::Vector3& c : corners)
            depth = std::max(depth, c.z);
    }
    m_sortDepth = depth + m_material.m_alphaSortBias;
}

void MeshRenderElement::AssignTriangleOffset(RenderContext&, RenderManager& manager)
{
    m_sceneTriangleOffset = manager.m_sceneTriangleCount;
    manager.m_sceneTriangleCount += m_triangleCount;
}

uint32_t MeshRenderElement::GetVisibleViews(RenderContext& context, int32_t passId)
{
    const bool frustumCull = m_drawState.m_switches[DrawStateSwitch::kFrustumCull] != 0;
    const bool testBounds = frustumCull && !IsInstanced() && !IsDeformed();
    return GetVisibleViewsForBounds(context, passId, m_worldBoundsMin, m_worldBoundsMax, testBounds, testBounds);
}

void MeshRenderElement::RestoreState(RenderContext& context, RenderManager& manager) const
{
    const bool update = manager.m_textureRefresh != 0;
    RenderObjectState::Restore(context, m_objectState);
    context.m_drawState = m_drawState;
    ObjectDeformContext::Assign(context.m_objectDeformContext, m_deformContext);
    context.m_material = m_material;
    RefreshMaterialTextures(context.m_material, update, context);
    if (m_hasSecondMaterial) {
        context.m_secondMaterial = m_secondMaterial;
        RefreshMaterialTextures(context.m_secondMaterial, update, context);
    }
    context.m_cloneInstanceData = m_cloneInstanceData;
    context.m_vertexAnimationSource = m_vertexAnimationSource;
    context.m_vertexAnimationRandomness = m_vertexAnimationRandomness;
    context.m_currentNode = m_ownerNode;
    context.m_sceneTriangleIndexOffset = m_sceneTriangleOffset;
    context.UpdateWorldMatrices();
}

ShaderVariant* MeshRenderElement::SelectVariant(RenderContext& context, RenderManager& manager, int32_t passId) const
{
    if (!m_uberShader)
        return nullptr;
    using Material = OrvaneResource::MaterialDescription;
    using MeshRenderElementRules::HasTexture;
    const Material& material = context.m_material;
    const bool lightSources = manager.m_lightingJobs.GetCount() > 0 || context.m_lights.GetCount() > 0 ||
                              context.m_envmaps.GetCount() > 0;
    const bool layerLighting = !context.m_currentRenderLayer || context.m_currentRenderLayer->m_useLighting != 0;
    const bool lighting = m_lit && lightSources && manager.m_lightingEnabled && layerLighting;
    const int32_t instancing =
        !IsInstanced() ? 0 : (m_cloneInstanceData.GetBuffer(CloneInstanceData::kColours) ? -1 : 1);
    return m_uberShader->SelectVariant(context, &manager, nullptr, m_grow != 0, lighting, m_normalMapKind, m_alphaMode,
                                       instancing, m_extraDefineMask, context.m_objectDeformContext.m_tessellation != 0,
                                       HasTexture(material, Material::kSpecularMap),
                                       HasTexture(material, Material::kDiffuseMap),
                                       HasTexture(material, Material::kDisplacementMap),
                                       HasTexture(material, Material::kRoughnessMap),
                                       MeshRenderElementRules::IsVoxelPass(passId));
}

void MeshRenderElement::Render(RenderContext& context, RenderManager& manager, int32_t passId)
{
    if (!m_geometry || !m_mesh)
        return;
    if (IsDepthOnly() && (passId == -5 || passId == 0))
        passId = -18;
    RestoreState(context, manager);
    // The picking pass stores the owner's address under every pixel the drawcall covers.
    if (passId == -25)
        context.m_pickingAddress = MeshRenderElementRules::PickingAddress(m_ownerNode);
    if (passId == -21 || passId == -20 || passId == -26) {
        context.m_objectDeformContext.m_tessellation = 0;
        context.m_material.m_rimLightingEnabled = 0;
    }

    const MultiViewSet& views = context.m_activeMultiViewSet;
    const bool multiView = views.m_count > 0 && passId != -15;
    const int32_t viewCount = multiView ? std::min<int32_t>(views.m_count, MultiViewSet::kMaxViews) : 1;
    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    const bool allViews = passId == -29 || passId == -27 || passId == -17 || passId == 4;
    const uint32_t viewMask = allViews ? ~0u : GetVisibleViews(context, passId);

    ShaderVariant* variant = SelectVariant(context, manager, passId);
    D3D11::ShaderTechnique* technique = ShaderVariant::GetTechniqueForPass(variant, passId);
    if (variant && technique && viewMask != 0) {
        BaseShader& effect = *variant->m_effect;
        effect.SelectTechnique(technique);
        BindDrawStates(context, manager, effect, passId);
        MeshGeometry::ResetPartParameters(effect);

        Gpu::Context* device = D3D11::RenderDevice::CurrentContext();
        D3D11::RenderDevice* renderDevice = D3D11::RenderDevice::GetD3D11Instance();
        const Gpu::Viewport savedViewport = renderDevice ? renderDevice->GetViewport() : Gpu::Viewport();
        const bool cullInstances = IsInstanced() && MeshRenderElementRules::CullsInstances(passId) && !IsDeformed() &&
                                   manager.m_instanceCulling;
        for (int32_t i = 0; i < viewCount; ++i) {
            if (!(viewMask & (1u << i)))
                continue;
            context.m_cloneInstanceData = m_cloneInstanceData;
            if (multiView) {
                context.m_viewProjection = camera.m_view * views.m_viewProjections[i];
                context.m_currentMultiViewIndex = i;
                // The view's eye ("CURRENTEYEINDEX"; the panorama's right-eye shift).
                context.m_currentEyeIndex = views.m_viewWords[i];
            }
            CloneInstanceData culled;
            if (cullInstances &&
                manager.FrustumCullInstances(culled, context, m_cloneInstanceData, m_localBoundsMin, m_localBoundsMax,
                                             context.m_world, m_cloneInstanceData.m_cloneTransform,
                                             context.m_viewProjection, context.m_viewProjection,
                                             m_renderLayerTargets)) {
                // The per-instance words are not carried through culling.
                for (uint32_t slot = 0; slot < CloneInstanceData::kSlotCount; ++slot) {
                    const bool words =
                        slot == CloneInstanceData::kInstanceWords0 || slot == CloneInstanceData::kInstanceWords1;
                    context.m_cloneInstanceData.m_buffers[slot] = words ? nullptr : culled.m_buffers[slot];
                }
            }
            if (multiView && device) {
                const MultiViewSet::Viewport& v = views.m_viewports[i];
                Gpu::Viewport viewport;
                viewport.TopLeftX = v.m_x;
                viewport.TopLeftY = v.m_y;
                viewport.Width = v.m_width;
                viewport.Height = v.m_height;
                viewport.MinDepth = v.m_minDepth;
                viewport.MaxDepth = v.m_maxDepth;
                device->RSSetViewports(1, &viewport);
            }
            context.UpdateWorldMatrices();
            if (m_meshPart) {
                // The part chooses its draw and moves the triangle counter itself.
                m_meshPart->DrawForPass(context, effect, passId, m_indexCountBuffer);
            } else {
                if (passId == -15)
                    m_mesh->CopyToTriangleOctree(context, effect);
                else if (context.m_objectDeformContext.m_indexBuffer)
                    m_mesh->DrawWithDeformIndices(context, effect);
                else
                    m_mesh->Draw(context, effect);
                context.m_sceneTriangleIndexOffset += m_triangleCount;
            }
            culled.ReleaseBuffers();
        }
        if (multiView && device)
            device->RSSetViewports(1, &savedViewport);
    }

    context.m_objectDeformContext.Init();
    context.m_cloneInstanceData.Reset();
    context.m_vertexAnimationSource = nullptr;
    context.m_currentMultiViewIndex = 0;
    context.m_currentEyeIndex = 0;
    context.m_pickingAddress = 0;
    context.RestoreCamera(camera);
}

void MeshRenderElement::ShadeRayResults(RenderContext& context, RenderManager& manager, const RayShadeBuffers& buffers,
                                        D3D11::DrawIndirectArgumentBuffer* arguments, uint32_t elementIndex,
                                        bool alpha)
{
    if (!m_geometry || !m_mesh)
        return;
    RestoreState(context, manager);
    const int32_t passId = alpha ? -32 : -30;
    ShaderVariant* variant = SelectVariant(context, manager, passId);
    D3D11::ShaderTechnique* technique = ShaderVariant::GetTechniqueForPass(variant, passId);
    if (variant && technique && arguments) {
        BaseShader& effect = *variant->m_effect;
        effect.SelectTechnique(technique);
        BindDrawStates(context, manager, effect, passId);
        BindRayShadeBuffers(effect, buffers, elementIndex, alpha);
        context.m_cloneInstanceData = m_cloneInstanceData;
        effect.DispatchComputeIndirect(context, *arguments);
    }
    context.m_objectDeformContext.Init();
    context.m_cloneInstanceData.Reset();
}

} // namespace Orvane::Fwd
