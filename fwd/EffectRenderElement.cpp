#include "fwd/EffectRenderElement.h"

#include "Core/Math/BoundingBox.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "d3d11/RenderDevice.h"
#include "fwd/MaterialParameters.h"
#include "fwd/MeshGeometry.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/PipelineTypes.h"
#include "scenegraph/BaseNode.h"
#include "platform/gpu/View.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <cstring>

namespace Orvane::Fwd {

namespace EffectRenderRules {

// The value the picking pass stores for a drawcall: its owner node's address as a scene
// node, which the scene matches against its registered nodes; 0 without an owner.
uint64_t PickingAddress(const Core::BaseNode* owner)
{
    const auto* node = dynamic_cast<const Scenegraph::BaseNode*>(owner);
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node));
}

// The geometry's topology (patches of three control points while tessellating), first
// index and index count replaced for one draw and put back after it.
struct GeometryOverrides {
    void Apply(BaseGeometry& geometry, bool tessellation, int32_t firstIndex, int32_t indexCount)
    {
        m_topology = geometry.m_topology;
        m_firstIndex = geometry.m_firstIndex;
        m_primitiveCount = geometry.m_primitiveCount;
        m_vertexCount = geometry.m_vertexCount;
        if (tessellation)
            geometry.m_topology = Gpu::PRIMITIVE_TOPOLOGY_1_CONTROL_POINT_PATCHLIST + 2;
        if (firstIndex != -1)
            geometry.m_firstIndex = static_cast<uint32_t>(firstIndex);
        if (indexCount != -1) {
            const uint32_t perPrimitive = geometry.GetIndicesPerPrimitive();
            geometry.m_primitiveCount = perPrimitive ? static_cast<uint32_t>(indexCount) / perPrimitive : 0;
            geometry.m_vertexCount = static_cast<uint32_t>(indexCount);
        }
    }
    void Restore(BaseGeometry& geometry) const
    {
        geometry.m_topology = m_topology;
        geometry.m_firstIndex = m_firstIndex;
        geometry.m_primitiveCount = m_primitiveCount;
        geometry.m_vertexCount = m_vertexCount;
    }
    uint32_t m_topology = 0;
    uint32_t m_firstIndex = 0;
    uint32_t m_primitiveCount = 0;
    uint32_t m_vertexCount = 0;
};

// The culled instances in place of the recorded ones; the per-instance words are not
// carried through culling.
void UseCulled(CloneInstanceData& instances, const CloneInstanceData& culled)
{
    for (uint32_t slot = 0; slot < CloneInstanceData::kSlotCount; ++slot) {
        const bool words = slot == CloneInstanceData::kInstanceWords0 || slot == CloneInstanceData::kInstanceWords1;
        instances.m_buffers[slot] = words ? nullptr : culled.m_buffers[slot];
    }
}

void SetViewport(Gpu::Context& device, const MultiViewSet::Viewport& v)
{
    Gpu::Viewport viewport;
    viewport.TopLeftX = v.m_x;
    viewport.TopLeftY = v.m_y;
    viewport.Width = v.m_width;
    viewport.Height = v.m_height;
    viewport.MinDepth = v.m_minDepth;
    viewport.MaxDepth = v.m_maxDepth;
    device.RSSetViewports(1, &viewport);
}

// The bound render targets (up to 8), depth target and viewport, kept around a draw that
// may change them.
struct SavedTargets {
    static constexpr uint32_t kCount = 8;
    void Save()
    {
        m_device = D3D11::RenderDevice::CurrentContext();
        if (!m_device)
            return;
        m_device->OMGetRenderTargets(kCount, m_views, &m_depth);
        m_viewportCount = 1;
        m_device->RSGetViewports(&m_viewportCount, &m_viewport);
    }
    void Restore()
    {
        if (!m_device)
            return;
        m_device->OMSetRenderTargets(kCount, m_views, m_depth);
        if (m_viewportCount)
            m_device->RSSetViewports(1, &m_viewport);
        for (Gpu::RenderTargetView*& view : m_views)
            Gpu::SafeRelease(view);
        Gpu::SafeRelease(m_depth);
        m_device = nullptr;
    }
    Gpu::Context* m_device = nullptr;
    Gpu::RenderTargetView* m_views[kCount] = {};
    Gpu::DepthStencilView* m_depth = nullptr;
    Gpu::Viewport m_viewport;
    uint32_t m_viewportCount = 0;
};

} // namespace EffectRenderRules

void EffectRenderElement::Reset()
{
    m_ownerNode = nullptr;
    m_renderLayerTargets.Clear();
    m_sortDepth = 0.0f;
    m_insertionNumber = 0;
    m_objectState = RenderObjectState();
    m_drawState = Scenegraph::DrawState();
    m_deformContext.Init();
    m_hasSecondMaterial = 0;
    m_cloneInstanceData.Reset();
    m_geometry = nullptr;
    m_effect = nullptr;
    m_uberShader = nullptr;
    m_indirectArguments = nullptr;
    m_elementCountBuffer = nullptr;
    m_firstVertexBufferIndex = 0;
    m_firstVertex = 0;
    m_parameters.Clear();
    m_technique = nullptr;
    m_techniqueName = nullptr;
    m_transparent = 0;
    const float defaultMin[3] = {-1000.0f, -1000.0f, -10.0f};
    const float defaultMax[3] = {1000.0f, 1000.0f, 10.0f};
    std::memcpy(m_localBoundsMin, defaultMin, sizeof(defaultMin));
    std::memcpy(m_localBoundsMax, defaultMax, sizeof(defaultMax));
    std::memcpy(m_worldBoundsMin, defaultMin, sizeof(defaultMin));
    std::memcpy(m_worldBoundsMax, defaultMax, sizeof(defaultMax));
    m_callback = nullptr;
    m_callbackData = nullptr;
    m_stateCallback = nullptr;
    m_tag = 0;
    m_passTechniqueCount = 0;
    m_lit = 0;
    m_grow = 0;
    m_boundsTest = 1;
    m_castsShadows = 0;
    m_shadowOnly = 0;
    m_distanceSort = 1;
    m_visible = 1;
    m_keepTargets = 0;
    m_orderIndependent = 0;
    m_sortOffset = 0.0f;
    m_normalMapKind = 0;
    m_alphaMode = 0;
    m_firstIndexOverride = -1;
    m_indexCountOverride = -1;
    m_extraDefineMask = 0;
}

EffectDrawcallParameter& EffectRenderElement::AddParameter(const char* name, int32_t kind)
{
    // Reused storage keeps last frame's records: every field is set again.
    EffectDrawcallParameter record;
    record.m_name = name ? name : "";
    record.m_kind = kind;
    m_parameters.PushBack(record);
    return *m_parameters.At(m_parameters.GetCount() - 1);
}

void EffectRenderElement::SetFloat(const char* name, float value)
{
    AddParameter(name, EffectDrawcallParameter::kFloat).m_values[0] = value;
}

void EffectRenderElement::SetFloat3(const char* name, float x, float y, float z)
{
    float* v = AddParameter(name, EffectDrawcallParameter::kFloat3).m_values;
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void EffectRenderElement::SetFloat4(const char* name, float x, float y, float z, float w)
{
    float* v = AddParameter(name, EffectDrawcallParameter::kFloat4).m_values;
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
}

void EffectRenderElement::SetMatrix(const char* name, const Core::Matrix4& matrix)
{
    std::memcpy(AddParameter(name, EffectDrawcallParameter::kMatrix).m_values, &matrix, sizeof(float) * 16);
}

void EffectRenderElement::SetInt(const char* name, int32_t value)
{
    AddParameter(name, EffectDrawcallParameter::kInt).m_int = value;
}

void EffectRenderElement::SetTexture(const char* name, Core::BaseTexture* texture)
{
    AddParameter(name, EffectDrawcallParameter::kTexture).m_object = texture;
}

void EffectRenderElement::SetTextureObject(const char* name, D3D11::TextureArray* textures)
{
    AddParameter(name, EffectDrawcallParameter::kTextureObject).m_object = textures;
}

void EffectRenderElement::SetStructuredBuffer(const char* name, D3D11::StructuredBuffer* buffer)
{
    AddParameter(name, EffectDrawcallParameter::kStructuredBuffer).m_object = buffer;
}

void EffectRenderElement::SetLocalBounds(const float minimum[3], const float maximum[3], const Core::Matrix4& world)
{
    std::memcpy(m_localBoundsMin, minimum, sizeof(m_localBoundsMin));
    std::memcpy(m_localBoundsMax, maximum, sizeof(m_localBoundsMax));
    const Core::BoundingBox local(Core::Vector3(minimum[0], minimum[1], minimum[2]),
                                  Core::Vector3(maximum[0], maximum[1], maximum[2]));
    const Core::BoundingBox box = Core::BoundingBox::Transformed(local, world);
    m_worldBoundsMin[0] = box.min.x;
    m_worldBoundsMin[1] = box.min.y;
    m_worldBoundsMin[2] = box.min.z;
    m_worldBoundsMax[0] = box.max.x;
    m_worldBoundsMax[1] = box.max.y;
    m_worldBoundsMax[2] = box.max.z;
}

bool EffectRenderElement::UsesPass(int32_t passId, RenderContext& context)
{
    if (context.m_captureFlag)
        return true;
    if (passId == -7 && m_material.m_alphaMode != 2)
        return false;
    if (passId == -15)
        return true;
    if (!m_visible)
        return false;
    if (IsShadowPass(passId) && !m_castsShadows)
        return false;
    if (m_shadowOnly)
        return IsShadowPass(passId);
    if (IsDepthOnly() && (passId == -27 || passId == -11 || passId == -10 || passId == -9 || passId == 1))
        return false;
    if (m_passTechniqueCount > 0) {
        for (uint32_t i = 0; i < m_passTechniqueCount; ++i)
            if (m_passTechniques[i].m_passId == passId)
                return true;
        return false;
    }
    return RenderElement::UsesPass(passId, context);
}

void EffectRenderElement::UpdateSortDepth(const Core::Matrix4& view)
{
    float distance = m_worldBoundsMin[2] - 10.0f;
    if (m_distanceSort) {
        const Core::BoundingBox world(Core::Vector3(m_worldBoundsMin[0], m_worldBoundsMin[1], m_worldBoundsMin[2]),
                                      Core::Vector3(m_worldBoundsMax[0], m_worldBoundsMax[1], m_worldBoundsMax[2]));
        const Core::BoundingBox box = Core::BoundingBox::Transformed(world, view);
        const bool inside = box.min.x <= 0.0f && box.max.x >= 0.0f && box.min.y <= 0.0f && box.max.y >= 0.0f &&
                            box.min.z <= 0.0f && box.max.z >= 0.0f;
        distance = 0.0f;
        if (!inside) {
            Core::Vector3 corners[8];
            box.GetCorners(corners);
            float nearest = FLT_MAX;
            for (const Core::Vector3& c : corners)
                nearest = std::min(nearest, std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z));
            distance = nearest;
        }
    }
    m_sortDepth = m_sortOffset * 1000.0f - static_cast<float>(m_insertionNumber) * 10.0f + distance;
    if (IsDepthOnly())
        m_sortDepth = -FLT_MAX;
}

uint32_t EffectRenderElement::GetVisibleViews(RenderContext& context, int32_t passId)
{
    const bool whole = IsInstanced() || IsDeformed();
    const bool layerBounds = m_drawState.m_switches[DrawStateSwitch::kFrustumCull] != 0 && !whole;
    const bool frustum = m_boundsTest != 0 && !whole;
    return GetVisibleViewsForBounds(context, passId, m_worldBoundsMin, m_worldBoundsMax, layerBounds, frustum);
}

D3D11::ShaderTechnique* EffectRenderElement::GetTechniqueForPass(int32_t passId) const
{
    if (m_technique)
        return m_technique;
    if (m_passTechniqueCount > 0) {
        D3D11::ShaderTechnique* found = nullptr;
        for (uint32_t i = 0; i < m_passTechniqueCount; ++i)
            if (m_passTechniques[i].m_passId == passId)
                found = m_passTechniques[i].m_technique;
        return found;
    }
    if (m_effect && m_techniqueName)
        return m_effect->GetTechniqueByName(m_techniqueName);
    return nullptr;
}

D3D11::ShaderTechnique* EffectRenderElement::GetTechniqueForPass(int32_t passId, ShaderVariant* variant,
                                                                 BaseShader*& effect) const
{
    effect = m_effect;
    if (m_technique || m_passTechniqueCount > 0 || !m_uberShader)
        return GetTechniqueForPass(passId);
    effect = variant ? variant->m_effect : nullptr;
    if (!effect)
        return nullptr;
    if (m_techniqueName)
        return effect->GetTechniqueByName(m_techniqueName);
    return ShaderVariant::GetTechniqueForPass(variant, passId);
}

void EffectRenderElement::RestoreState(RenderContext& context, RenderManager& manager) const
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
    context.m_currentNode = m_ownerNode;
    context.UpdateWorldMatrices();
}

ShaderVariant* EffectRenderElement::SelectVariant(RenderContext& context, RenderManager& manager,
                                                  int32_t passId) const
{
    // An explicit technique or a pass-technique table needs no variant.
    if (!m_uberShader || m_technique || m_passTechniqueCount > 0)
        return nullptr;
    using Material = OrvaneResource::MaterialDescription;
    const Material& material = context.m_material;
    const auto has = [&](Material::TextureSlot slot) { return material.m_textures[slot].m_texture != nullptr; };
    const bool lightSources = manager.m_lightingJobs.GetCount() > 0 || context.m_lights.GetCount() > 0 ||
                              context.m_envmaps.GetCount() > 0;
    const bool layerLighting = !context.m_currentRenderLayer || context.m_currentRenderLayer->m_useLighting != 0;
    const bool lighting = m_lit && lightSources && manager.m_lightingEnabled && layerLighting;
    const int32_t instancing =
        !IsInstanced() ? 0 : (m_cloneInstanceData.GetBuffer(CloneInstanceData::kColours) ? -1 : 1);
    const bool voxels = passId == -26 || passId == -24 || passId == -21 || passId == -20;
    return m_uberShader->SelectVariant(context, &manager, nullptr, m_grow != 0, lighting, m_normalMapKind, m_alphaMode,
                                       instancing, m_extraDefineMask, context.m_objectDeformContext.m_tessellation != 0,
                                       has(Material::kSpecularMap), has(Material::kDiffuseMap),
                                       has(Material::kDisplacementMap), has(Material::kRoughnessMap), voxels);
}

void EffectRenderElement::ApplyParameters(BaseShader& effect) const
{
    for (uint32_t i = 0; i < m_parameters.GetCount(); ++i) {
        const EffectDrawcallParameter& p = *m_parameters.At(i);
        D3D11::ShaderParam* param = effect.GetParameterBySemantic(p.m_name.c_str());
        if (!param)
            continue; // the effect has no such parameter
        switch (p.m_kind) {
        case EffectDrawcallParameter::kFloat:
            param->SetFloat(p.m_values[0]);
            break;
        // Vector variables take their components through the vector setter (a scalar
        // array write of several components fits only array variables).
        case EffectDrawcallParameter::kFloat2:
            param->SetVector2(Core::Vector2(p.m_values[0], p.m_values[1]));
            break;
        case EffectDrawcallParameter::kFloat3:
            param->SetVector3(Core::Vector3(p.m_values[0], p.m_values[1], p.m_values[2]));
            break;
        case EffectDrawcallParameter::kFloat4:
            param->SetFloat4(p.m_values[0], p.m_values[1], p.m_values[2], p.m_values[3]);
            break;
        case EffectDrawcallParameter::kMatrix: {
            Core::Matrix4 m;
            std::memcpy(m.m, p.m_values, sizeof(m.m));
            param->SetMatrix(m);
            break;
        }
        case EffectDrawcallParameter::kTexture:
            param->SetTexture(static_cast<D3D11::Texture*>(static_cast<Core::BaseTexture*>(p.m_object)));
            break;
        case EffectDrawcallParameter::kTextureObject:
            param->SetTextureArray(static_cast<D3D11::TextureArray*>(p.m_object));
            break;
        case EffectDrawcallParameter::kVolumeTexture:
            param->SetVolumeTexture(static_cast<D3D11::VolumeTexture*>(static_cast<Core::BaseTexture*>(p.m_object)));
            break;
        case EffectDrawcallParameter::kStructuredBuffer:
            param->SetStructuredBuffer(static_cast<D3D11::StructuredBuffer*>(p.m_object));
            break;
        case EffectDrawcallParameter::kMatrixArray:
            if (p.m_array)
                param->SetMatrixArray(reinterpret_cast<const Core::Matrix4*>(p.m_array),
                                      static_cast<uint32_t>(p.m_count));
            break;
        case EffectDrawcallParameter::kFloat4Array:
            if (p.m_array)
                param->SetFloatArray(p.m_array, static_cast<uint32_t>(p.m_count) * 4u);
            break;
        case EffectDrawcallParameter::kInt:
            param->SetInt(p.m_int);
            break;
        default:
            break;
        }
    }
}

void EffectRenderElement::DrawGeometry(RenderContext& context, BaseShader& effect) const
{
    if (m_indirectArguments && !context.m_cloneInstanceData.GetBuffer(CloneInstanceData::kTransforms))
        m_geometry->DrawIndirect(context, effect, *m_indirectArguments);
    else if (m_elementCountBuffer)
        m_geometry->DrawCounted(context, effect, m_elementCountBuffer);
    else
        m_geometry->Draw(context, effect);
}

void EffectRenderElement::Render(RenderContext& context, RenderManager& manager, int32_t passId)
{
    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    RestoreState(context, manager);
    // The picking pass stores the owner's address under every pixel the drawcall covers.
    if (passId == -25)
        context.m_pickingAddress = EffectRenderRules::PickingAddress(m_ownerNode);
    if (passId == -21 || passId == -20 || passId == -26) {
        context.m_objectDeformContext.m_tessellation = 0;
        context.m_material.m_rimLightingEnabled = 0;
    }
    if (passId == -5) {
        // The G-buffer pass takes the material entry again, grown by the world bounds.
        MaterialParameters material;
        material.Init();
        material.SetFromMaterial(context.m_material);
        const uint32_t index = manager.AddMaterialParameters(material);
        manager.ExtendMaterialBounds(index, m_worldBoundsMin, m_worldBoundsMax);
        context.m_drawState.m_materialIndex = static_cast<int32_t>(index);
    }
    if (IsDepthOnly() && (passId == -5 || passId == 0))
        passId = -18;

    const MultiViewSet& views = context.m_activeMultiViewSet;
    const bool multiView = views.m_count > 0 && passId != -15;
    const int32_t viewCount = multiView ? std::min<int32_t>(views.m_count, MultiViewSet::kMaxViews) : 1;
    const bool allViews = passId == -29 || passId == -27 || passId == -17 || passId == 4;
    const uint32_t viewMask = allViews ? ~0u : GetVisibleViews(context, passId);

    BaseShader* effect = nullptr;
    D3D11::ShaderTechnique* technique = GetTechniqueForPass(passId, SelectVariant(context, manager, passId), effect);
    if (effect && technique) {
        effect->SelectTechnique(technique);
        MeshGeometry::ResetPartParameters(*effect);
        ApplyParameters(*effect);
        BindDrawStates(context, manager, *effect, passId);
        // The G-buffer pass never blends: the callback's states are for the other passes.
        if (m_stateCallback && passId != -5)
            m_stateCallback(m_ownerNode, *effect, manager);
    }
    const bool cullInstances = IsInstanced() && passId != -29 && passId != -27 && passId != -15 && passId != 4 &&
                               !IsDeformed() && manager.m_instanceCulling;
    const auto instancesFor = [&](CloneInstanceData& culled) {
        context.m_cloneInstanceData = m_cloneInstanceData;
        if (cullInstances &&
            manager.FrustumCullInstances(culled, context, m_cloneInstanceData, m_localBoundsMin, m_localBoundsMax,
                                         context.m_world, m_cloneInstanceData.m_cloneTransform,
                                         context.m_viewProjection, context.m_viewProjection, m_renderLayerTargets))
            EffectRenderRules::UseCulled(context.m_cloneInstanceData, culled);
    };
    const bool drawsGeometry = effect && technique && m_geometry;
    if (m_callback) {
        // A callback draws once in place of the geometry, with the state the element set.
        CloneInstanceData culled;
        instancesFor(culled);
        m_callback(context, m_callbackData);
        culled.ReleaseBuffers();
    } else if (drawsGeometry && passId == -15) {
        context.m_sceneTriangleIndexOffset += m_geometry->CopyToTriangleOctree(context, *effect);
    } else if (drawsGeometry) {
        effect->SetBySemantic("VERTEXBASEINDEX", 0u);
        effect->SetBySemantic("VERTEXINDEX0", m_firstVertex);
        effect->SetBySemantic("VERTEXINDEX0BUFFERINDEX", m_firstVertexBufferIndex);
        EffectRenderRules::GeometryOverrides overrides;
        overrides.Apply(*m_geometry, context.m_objectDeformContext.m_tessellation != 0, m_firstIndexOverride,
                        m_indexCountOverride);
        EffectRenderRules::SavedTargets saved;
        if (m_keepTargets)
            saved.Save();
        Gpu::Context* device = D3D11::RenderDevice::CurrentContext();
        D3D11::RenderDevice* renderDevice = D3D11::RenderDevice::GetD3D11Instance();
        const Gpu::Viewport savedViewport = renderDevice ? renderDevice->GetViewport() : Gpu::Viewport();
        for (int32_t i = 0; i < viewCount; ++i) {
            if (!(viewMask & (1u << i)))
                continue;
            if (multiView) {
                context.m_viewProjection = camera.m_view * views.m_viewProjections[i];
                context.m_currentMultiViewIndex = i;
            }
            CloneInstanceData culled;
            instancesFor(culled);
            if (multiView && device)
                EffectRenderRules::SetViewport(*device, views.m_viewports[i]);
            context.UpdateWorldMatrices();
            DrawGeometry(context, *effect);
            culled.ReleaseBuffers();
        }
        if (multiView && device)
            device->RSSetViewports(1, &savedViewport);
        overrides.Restore(*m_geometry);
        if (m_keepTargets)
            saved.Restore();
    }
    context.m_cloneInstanceData.Reset();
    context.m_currentMultiViewIndex = 0;
    context.m_objectDeformContext.Init();
    context.m_pickingAddress = 0;
    context.RestoreCamera(camera);
}

void EffectRenderElement::ShadeRayResults(RenderContext& context, RenderManager& manager,
                                          const RayShadeBuffers& buffers, D3D11::DrawIndirectArgumentBuffer* arguments,
                                          uint32_t elementIndex, bool alpha)
{
    RestoreState(context, manager);
    const int32_t passId = alpha ? -32 : -30;
    BaseShader* effect = nullptr;
    D3D11::ShaderTechnique* technique = GetTechniqueForPass(passId, SelectVariant(context, manager, passId), effect);
    if (effect && technique && arguments) {
        effect->SelectTechnique(technique);
        ApplyParameters(*effect);
        BindDrawStates(context, manager, *effect, passId);
        BindRayShadeBuffers(*effect, buffers, elementIndex, alpha);
        context.m_cloneInstanceData = m_cloneInstanceData;
        effect->DispatchComputeIndirect(context, *arguments);
    }
    context.m_objectDeformContext.Init();
    context.m_cloneInstanceData.Reset();
}

} // namespace Orvane::Fwd
