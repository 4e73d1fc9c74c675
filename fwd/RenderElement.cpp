#include "fwd/RenderElement.h"

#include "Core/Math/BoundingBox.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/RayShadeBuffers.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "resource/ShadingNode.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/UVCameraNode.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace RenderElementRules {

Scenegraph::BaseCameraNode* AsCamera(Core::BaseNode* node)
{
    if (!node || !node->IsKindOf(Scenegraph::BaseCameraNode::kTypeId))
        return nullptr;
    return static_cast<Scenegraph::BaseCameraNode*>(static_cast<Scenegraph::BaseNode*>(node));
}

bool CameraLetsThrough(Scenegraph::BaseCameraNode* camera, Core::BaseNode* owner, uint32_t view)
{
    return !camera || camera->IsObjectVisible(static_cast<const Scenegraph::BaseNode*>(owner), view);
}

// In front: dot(normal, corner) - distance > 0.
bool CornerInFront(const float plane[4], const Core::Vector3& c)
{
    return plane[0] * c.x + plane[1] * c.y + plane[2] * c.z - plane[3] > 0.0f;
}

bool IsUVCamera(const Core::BaseNode* node)
{
    return node && node->IsKindOf(Scenegraph::UVCameraNode::kTypeId);
}

// A material's sampler of the table: addressing of V and U (0-3) and filter (0-2); values
// outside the table take its last entry.
uint32_t SamplerIndexOf(int32_t addressV, int32_t addressU, int32_t filter)
{
    const auto clamp = [](int32_t v, int32_t hi) { return static_cast<uint32_t>(std::clamp(v, 0, hi)); };
    return RenderManager::SamplerIndex(clamp(addressV, 3), clamp(addressU, 3), clamp(filter, 2));
}

} // namespace RenderElementRules

bool RenderElement::IsShadowPass(int32_t passId)
{
    switch (passId) {
    case -22:
    case -7:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return true;
    default:
        return false;
    }
}

bool RenderElement::IsTransparentShadowPass(int32_t passId)
{
    switch (passId) {
    case -22:
    case -14:
    case -11:
    case -10:
    case -9:
    case -7:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return true;
    default:
        return false;
    }
}

bool RenderElement::UsesPass(int32_t passId, RenderContext& context)
{
    if (passId == -27 || passId == -5 || passId == 0 || passId == 1) {
        Core::BaseNode* camera = context.m_cameraNode;
        if (camera && camera->IsKindOf(Scenegraph::UVCameraNode::kTypeId) &&
            !static_cast<Scenegraph::UVCameraNode*>(static_cast<Scenegraph::BaseNode*>(camera))
                 ->IsObjectIncluded(m_ownerNode))
            return false;
    }
    if (IsTransparent()) {
        if (passId == -23)
            return UsesOrderIndependentTransparency();
        if (passId == 1)
            return !UsesOrderIndependentTransparency();
        return IsTransparentShadowPass(passId);
    }
    return passId != 1;
}

void RenderElement::UpdateSortDepth(const Core::Matrix4&) {}

uint32_t RenderElement::GetVisibleViews(RenderContext& context, int32_t)
{
    const MultiViewSet& views = context.m_activeMultiViewSet;
    Scenegraph::BaseCameraNode* contextCamera = RenderElementRules::AsCamera(context.m_cameraNode);
    if (views.m_count > 0) {
        uint32_t mask = 0;
        for (int32_t i = 0; i < views.m_count && i < 32 && i < static_cast<int32_t>(MultiViewSet::kMaxViews); ++i) {
            Scenegraph::BaseCameraNode* camera = views.m_cameras[i] ? views.m_cameras[i] : contextCamera;
            if (RenderElementRules::CameraLetsThrough(camera, m_ownerNode, static_cast<uint32_t>(i)))
                mask |= 1u << i;
        }
        return mask;
    }
    return RenderElementRules::CameraLetsThrough(contextCamera, m_ownerNode, 0) ? 1u : 0u;
}

uint32_t RenderElement::GetVisibleViewsForBounds(RenderContext& context, int32_t passId, const float boundsMin[3],
                                                 const float boundsMax[3], bool layerBounds, bool frustumTest) const
{
    if (!PassesLayerTest(context, boundsMin, boundsMax, layerBounds))
        return 0;
    const bool testFrustum = frustumTest && !RenderElementRules::IsUVCamera(context.m_cameraNode);
    const bool shadowPass = passId == 3 || passId == -28 || passId == -29;
    // The bounds against a frustum, grown first by the view camera's culling inflation.
    const auto inFrustum = [&](const Scenegraph::BaseCameraNode* camera, const Core::Matrix4& viewProjection) {
        if (!testFrustum)
            return true;
        const float inflate = camera ? std::fabs(camera->m_cullingInflation) : 0.0f;
        const Core::Vector3 grow(inflate, inflate, inflate);
        const Core::BoundingBox bounds(Core::Vector3(boundsMin[0], boundsMin[1], boundsMin[2]) - grow,
                                       Core::Vector3(boundsMax[0], boundsMax[1], boundsMax[2]) + grow);
        return bounds.IsVisible(viewProjection);
    };
    Scenegraph::BaseCameraNode* contextCamera = RenderElementRules::AsCamera(context.m_cameraNode);
    const MultiViewSet& views = context.m_activeMultiViewSet;
    if (views.m_count > 0) {
        uint32_t mask = 0;
        const int32_t count = std::min<int32_t>(views.m_count, MultiViewSet::kMaxViews);
        for (int32_t i = 0; i < count; ++i) {
            Scenegraph::BaseCameraNode* camera = views.m_cameras[i] ? views.m_cameras[i] : contextCamera;
            if (!shadowPass && !RenderElementRules::CameraLetsThrough(camera, m_ownerNode, static_cast<uint32_t>(i)))
                continue;
            if (inFrustum(camera, context.m_view * views.m_viewProjections[i]))
                mask |= 1u << i;
        }
        return mask;
    }
    if (!shadowPass && passId != -6 && !RenderElementRules::CameraLetsThrough(contextCamera, m_ownerNode, 0))
        return 0;
    return inFrustum(contextCamera, context.m_viewProjection) ? 1u : 0u;
}

void RenderElement::BindDrawStates(RenderContext& context, RenderManager& manager, BaseShader& effect,
                                   int32_t passId)
{
    using RenderElementRules::SamplerIndexOf;
    const OrvaneResource::MaterialDescription& material = context.m_material;
    if (D3D11::ShaderParam* p = effect.GetParameterByName("ForwardRenderLightBuffer"))
        p->SetConstantBuffer(manager.GetForwardLightBuffer());
    if (D3D11::ShaderParam* p = effect.GetParameterByName("CurrentBlendState"))
        p->SetBlendState(passId == -5 ? nullptr
                                      : manager.GetBlendStateB(static_cast<uint32_t>(std::clamp(material.m_blendMode, 0, 11))));
    if (D3D11::ShaderParam* p = effect.GetParameterByName("CurrentColourTextureSampler"))
        p->SetSampler(manager.GetSamplerState(SamplerIndexOf(material.m_textureWrapModeV, material.m_textureWrapModeU,
                                                             material.m_textureFilterMode)));
    if (D3D11::ShaderParam* p = effect.GetParameterByName("CurrentDiffuseTextureSampler"))
        p->SetSampler(manager.GetSamplerState(SamplerIndexOf(material.m_diffuseTextureWrapModeV,
                                                             material.m_diffuseTextureWrapModeU,
                                                             material.m_diffuseTextureFilterMode)));
    if (D3D11::ShaderParam* p = effect.GetParameterByName("CurrentUVRemapTextureSampler"))
        p->SetSampler(manager.GetSamplerState(SamplerIndexOf(material.m_textureWrapModeV, material.m_textureWrapModeU,
                                                             material.m_uvRemapFiltering)));
    if (D3D11::ShaderParam* p = effect.GetParameterByName("CurrentRasterState")) {
        const int flips = (context.m_drawState.m_switches[DrawStateSwitch::kMirror] != 0) +
                          (material.m_flipPolygons != 0) + (context.m_flipCulling != 0);
        Gpu::RasterizerState* state =
            manager.GetRasterState(static_cast<uint32_t>(std::clamp(material.m_backfaceCullMode, 0, 2)), flips % 2 == 1);
        if (RenderElementRules::IsUVCamera(context.m_cameraNode))
            state = manager.GetRasterState(RenderManager::kCullNone, false);
        if (manager.m_wireframe || material.m_wireframe)
            state = manager.GetWireframeRasterState();
        p->SetRasterizerState(state);
    }
    if (material.m_shadingNode)
        material.m_shadingNode->BindParameters(context, effect);
}

void RenderElement::BindRayShadeBuffers(BaseShader& effect, const RayShadeBuffers& buffers, uint32_t elementIndex,
                                        bool alpha)
{
    D3D11::StructuredBuffer* output = alpha ? buffers.m_shadeAlphaOutput : buffers.m_shadeOutput;
    effect.SetBySemantic(alpha ? "RWRAYSHADEALPHABUFFER" : "RWRAYSHADEBUFFER", output ? output->GetUAV() : nullptr);
    effect.SetBySemantic("SHADECOUNTBUFFER", buffers.m_shadeCounts);
    effect.SetBySemantic("SHADEOFFSETBUFFER", buffers.m_shadeOffsets);
    effect.SetBySemantic("SHADEELEMENTBUFFER", buffers.m_shadeElements);
    effect.SetBySemantic("SHADEELEMENTINDEX", elementIndex);
    effect.SetBySemantic("TRIANGLEBUFFER", buffers.m_triangles);
    effect.SetBySemantic("OBJECTDATABUFFER", buffers.m_objectData);
    effect.SetBySemantic("OBJECTINSTANCEBUFFER", buffers.m_objectInstances);
    effect.SetBySemantic("RAYBUFFER", buffers.m_rays);
    effect.SetBySemantic("RAYRESULTBUFFER", buffers.m_rayResults);
    effect.SetBySemantic("RAYRESULTOFFSETCOUNTBUFFER", buffers.m_rayResultOffsetCounts);
}

bool RenderElement::IsRecordedBy(const Core::BaseNode* node) const
{
    if (m_ownerNode == node)
        return true;
    const auto* owner = dynamic_cast<const Scenegraph::BaseNode*>(m_ownerNode);
    return owner && node && owner->m_sourceNodeLink == node;
}

bool RenderElement::IsInTargetLayers(const RenderLayer* layer) const
{
    const uint32_t count = m_renderLayerTargets.GetCount();
    if (count == 0)
        return true;
    for (uint32_t i = 0; i < count; ++i)
        if (m_renderLayerTargets.At(i).m_layer == layer)
            return true;
    return false;
}

bool RenderElement::PassesLayerTest(const RenderContext& context, const float boundsMin[3], const float boundsMax[3],
                                    bool testBounds) const
{
    const uint32_t count = m_renderLayerTargets.GetCount();
    if (!context.m_currentRenderLayer || count == 0)
        return true;
    const Core::BoundingBox bounds(Core::Vector3(boundsMin[0], boundsMin[1], boundsMin[2]),
                                   Core::Vector3(boundsMax[0], boundsMax[1], boundsMax[2]));
    Core::Vector3 corners[8];
    bounds.GetCorners(corners);
    bool visible = false;
    for (uint32_t i = 0; i < count; ++i) {
        const RenderLayerTarget& entry = m_renderLayerTargets.At(i);
        int c = 1;
        if (entry.m_flags != 0) {
            if (!testBounds) {
                c = 2;
            } else {
                bool pass = true;
                if (entry.m_flags & RenderLayerTarget::kBoundsSet) {
                    pass = bounds.min.x <= entry.m_boundsMax[0] && bounds.max.x >= entry.m_boundsMin[0] &&
                           bounds.min.y <= entry.m_boundsMax[1] && bounds.max.y >= entry.m_boundsMin[1] &&
                           bounds.min.z <= entry.m_boundsMax[2] && bounds.max.z >= entry.m_boundsMin[2];
                }
                int inFront = 0;
                for (const Core::Vector3& corner : corners)
                    inFront += RenderElementRules::CornerInFront(entry.m_clipPlane, corner) ? 1 : 0;
                if (entry.m_flags & RenderLayerTarget::kClipPlaneB)
                    pass = pass && inFront == 0;
                if (entry.m_flags & RenderLayerTarget::kClipPlaneA)
                    pass = pass && inFront > 0;
                c = pass ? 1 : 0;
            }
        }
        if (c == 0)
            continue;
        if (entry.m_layer == context.m_currentRenderLayer)
            return true;
        if (entry.m_mode == 0)
            visible = c == 2;
    }
    return visible;
}

} // namespace Orvane::Fwd
