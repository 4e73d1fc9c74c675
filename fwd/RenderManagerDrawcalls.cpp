// The render manager's drawcall recording and the per-frame material data built from it:
// the de-duplicated material list and its buffer, the per-object value table and the
// object-id mask.
#include "fwd/RenderManager.h"

#include "Core/Math/BoundingBox.h"
#include "Core/System/Log.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/GPUParticleRenderElement.h"
#include "fwd/MeshRenderElement.h"
#include "fwd/ObjectRenderRecord.h"
#include "fwd/ParticleRenderNode.h"
#include "fwd/MaterialGPUData.h"
#include "fwd/RenderContext.h"
#include "platform/gpu/Device.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Fwd {

namespace RenderManagerDrawcalls {

constexpr const char* kDrawcallsModule = "RenderManager";

void ExtendBounds(MaterialParameters& entry, const float minimum[3], const float maximum[3])
{
    const Core::BoundingBox a(Core::Vector3(entry.m_boundsMin[0], entry.m_boundsMin[1], entry.m_boundsMin[2]),
                              Core::Vector3(entry.m_boundsMax[0], entry.m_boundsMax[1], entry.m_boundsMax[2]));
    const Core::BoundingBox b(Core::Vector3(minimum[0], minimum[1], minimum[2]),
                              Core::Vector3(maximum[0], maximum[1], maximum[2]));
    const Core::BoundingBox u = Core::BoundingBox::Union(a, b);
    entry.m_boundsMin[0] = u.min.x;
    entry.m_boundsMin[1] = u.min.y;
    entry.m_boundsMin[2] = u.min.z;
    entry.m_boundsMax[0] = u.max.x;
    entry.m_boundsMax[1] = u.max.y;
    entry.m_boundsMax[2] = u.max.z;
}

void StoreBounds(const Core::BoundingBox& box, float minimum[3], float maximum[3])
{
    minimum[0] = box.min.x;
    minimum[1] = box.min.y;
    minimum[2] = box.min.z;
    maximum[0] = box.max.x;
    maximum[1] = box.max.y;
    maximum[2] = box.max.z;
}

// Mesh drawcalls keep material indices within a byte.
constexpr uint32_t kMaxMeshMaterialIndex = 255;

} // namespace RenderManagerDrawcalls

MeshRenderElement* RenderManager::GetMeshDrawcallAt(uint32_t index) const
{
    return index < m_meshDrawcallCount ? m_meshDrawcalls[index].get() : nullptr;
}

MeshRenderElement* RenderManager::AddMeshDrawcall(RenderContext& context, const ObjectRenderRecord& object)
{
    const ObjectGeometryDescription* geometry = object.GetGeometry();
    if (!geometry)
        return nullptr;
    if (m_meshDrawcallCount == m_meshDrawcalls.size())
        m_meshDrawcalls.push_back(std::make_unique<MeshRenderElement>());
    MeshRenderElement* e = m_meshDrawcalls[m_meshDrawcallCount++].get();

    e->m_ownerNode = context.m_currentNode;
    e->m_renderLayerTargets.Clear();
    for (uint32_t i = 0; i < context.m_renderLayerTargets.GetCount(); ++i)
        e->m_renderLayerTargets.Add(context.m_renderLayerTargets.At(i));
    e->m_sortDepth = 0.0f;
    e->m_insertionNumber = m_elementCounter++;

    e->m_geometry = geometry;
    e->m_mesh = geometry->m_mesh;
    e->m_meshPart = nullptr;
    e->m_indexCountBuffer = nullptr;
    e->m_triangleCount = geometry->m_mesh ? geometry->m_mesh->GetTriangleCount() : 0;
    std::memcpy(e->m_localBoundsMin, object.m_boundsMin, sizeof(e->m_localBoundsMin));
    std::memcpy(e->m_localBoundsMax, object.m_boundsMax, sizeof(e->m_localBoundsMax));
    e->m_startTime = object.m_startTime;
    e->m_endTime = object.m_endTime;

    RenderObjectState::Save(e->m_objectState, context);
    e->m_drawState = context.m_drawState;
    ObjectDeformContext::Assign(e->m_deformContext, context.m_objectDeformContext);
    e->m_material = context.m_material;
    e->m_hasSecondMaterial = geometry->m_secondMaterial ? 1 : 0;
    if (geometry->m_secondMaterial) {
        e->m_secondMaterial = *geometry->m_secondMaterial;
        e->m_drawState.m_switches[DrawStateSwitch::kSecondMaterial] = 1;
        std::copy(std::begin(geometry->m_materialBlend), std::end(geometry->m_materialBlend), e->m_materialBlend);
    }
    e->m_cloneInstanceData = context.m_cloneInstanceData;
    e->m_vertexAnimationSource = context.m_vertexAnimationSource;
    e->m_vertexAnimationRandomness = context.m_vertexAnimationRandomness;

    const Core::BoundingBox local(Core::Vector3(object.m_boundsMin[0], object.m_boundsMin[1], object.m_boundsMin[2]),
                                  Core::Vector3(object.m_boundsMax[0], object.m_boundsMax[1], object.m_boundsMax[2]));
    RenderManagerDrawcalls::StoreBounds(Core::BoundingBox::Transformed(local, context.m_world), e->m_worldBoundsMin,
                                        e->m_worldBoundsMax);

    const double time = context.m_time;
    const double start = object.m_startTime;
    const bool growing = time > start - 0.001 &&
                         (time < object.m_endTime - 0.001 || (context.m_secondTime > start && context.m_secondTime > 0.0));
    e->m_grow = growing || context.m_objectDeformContext.m_fertilizerTimes != 0 ? 1 : 0;
    e->m_normalMapKind = geometry->m_normalMapKind;
    e->m_alphaMode = geometry->m_alphaMode;
    e->m_castsShadows = context.m_drawState.m_switches[DrawStateSwitch::kCastsShadows] && geometry->m_castsShadows;
    e->m_lit = context.m_drawState.m_switches[DrawStateSwitch::kLighting] && geometry->m_lit;
    e->m_visible = context.m_visibleSwitch != 0 ? 1 : 0;
    e->m_orderIndependent = m_orderIndependentTransparency;
    e->m_uberShader = geometry->m_uberShader;
    e->m_extraDefineMask = 0;
    e->m_sceneTriangleOffset = 0;

    // The geometry's materials; the shadow catcher survives only on a lit drawcall.
    MaterialParameters material;
    material.Init();
    material.SetFromMaterial(geometry->m_material);
    if (!e->m_lit)
        material.m_shadowCatcher = 0;
    uint32_t index = AddMaterialParameters(material);
    ExtendMaterialBounds(index, e->m_worldBoundsMin, e->m_worldBoundsMax);
    e->m_drawState.m_materialIndex =
        static_cast<int32_t>(std::min(index, RenderManagerDrawcalls::kMaxMeshMaterialIndex));
    if (geometry->m_secondMaterial) {
        MaterialParameters second;
        second.Init();
        second.SetFromMaterial(*geometry->m_secondMaterial);
        index = AddMaterialParameters(second);
        ExtendMaterialBounds(index, e->m_worldBoundsMin, e->m_worldBoundsMax);
        e->m_drawState.m_secondMaterialIndex =
            static_cast<int32_t>(std::min(index, RenderManagerDrawcalls::kMaxMeshMaterialIndex));
    }
    return e;
}

void RenderManager::CollectMeshElements(Core::DynamicArray<RenderElement*>& output, const Core::BaseNode* node) const
{
    for (uint32_t i = 0; i < m_meshDrawcallCount; ++i)
        if (m_meshDrawcalls[i]->IsRecordedBy(node))
            output.PushBack(m_meshDrawcalls[i].get());
}

EffectDrawcall* RenderManager::GetEffectDrawcallAt(uint32_t index) const
{
    return index < m_effectDrawcallCount ? m_effectDrawcalls[index].get() : nullptr;
}

EffectRenderElement* RenderManager::NewEffectDrawcall(RenderContext& context, BaseGeometry* geometry)
{
    if (m_effectDrawcallCount == m_effectDrawcalls.size())
        m_effectDrawcalls.push_back(std::make_unique<EffectRenderElement>());
    EffectRenderElement* e = m_effectDrawcalls[m_effectDrawcallCount++].get();
    e->Reset();
    e->m_ownerNode = context.m_currentNode;
    for (uint32_t i = 0; i < context.m_renderLayerTargets.GetCount(); ++i)
        e->m_renderLayerTargets.Add(context.m_renderLayerTargets.At(i));
    e->m_insertionNumber = m_elementCounter++;
    RenderObjectState::Save(e->m_objectState, context);
    e->m_drawState = context.m_drawState;
    ObjectDeformContext::Assign(e->m_deformContext, context.m_objectDeformContext);
    e->m_material = context.m_material;
    e->m_hasSecondMaterial = context.m_drawState.m_switches[DrawStateSwitch::kSecondMaterial] ? 1 : 0;
    if (e->m_hasSecondMaterial)
        e->m_secondMaterial = context.m_secondMaterial;
    e->m_cloneInstanceData = context.m_cloneInstanceData;
    e->m_visible = context.m_visibleSwitch != 0 ? 1 : 0;
    e->m_geometry = geometry;
    if (geometry) {
        e->SetLocalBounds(geometry->m_boundsMin, geometry->m_boundsMax, context.m_world);
    } else {
        const float minimum[3] = {-1000.0f, -1000.0f, -10.0f};
        const float maximum[3] = {1000.0f, 1000.0f, 10.0f};
        e->SetLocalBounds(minimum, maximum, context.m_world);
    }

    // The current material: its entry's bounds grow by the local bounds.
    MaterialParameters material;
    material.Init();
    material.SetFromMaterial(context.m_material);
    const uint32_t index = AddMaterialParameters(material);
    ExtendMaterialBounds(index, e->m_localBoundsMin, e->m_localBoundsMax);
    e->m_drawState.m_materialIndex = static_cast<int32_t>(index);
    if (context.m_drawState.m_switches[DrawStateSwitch::kSecondMaterial]) {
        MaterialParameters second;
        second.Init();
        second.SetFromMaterial(context.m_secondMaterial);
        const uint32_t secondIndex = AddMaterialParameters(second);
        ExtendMaterialBounds(secondIndex, e->m_localBoundsMin, e->m_localBoundsMax);
        e->m_drawState.m_secondMaterialIndex = static_cast<int32_t>(secondIndex);
    }

    return e;
}

EffectDrawcall* RenderManager::AddEffectDrawcall(RenderContext& context, BaseGeometry* geometry, BaseShader* effect)
{
    EffectRenderElement* e = NewEffectDrawcall(context, geometry);
    e->m_effect = effect;
    e->m_transparent = 1;
    e->m_castsShadows = 1;
    return e;
}

EffectDrawcall* RenderManager::AddUberShaderDrawcall(RenderContext& context, BaseGeometry* geometry,
                                                     Shader* uberShader)
{
    EffectRenderElement* e = NewEffectDrawcall(context, geometry);
    e->m_uberShader = uberShader;
    e->m_orderIndependent = m_orderIndependentTransparency;
    e->m_normalMapKind = context.m_material.m_normalMapMode;
    e->m_alphaMode = context.m_material.m_alphaMode;
    return e;
}

GPUParticleRenderElement* RenderManager::AddParticleDrawcall(RenderContext& context, ParticleRenderNode* node)
{
    if (!node)
        return nullptr;
    if (m_particleDrawcallCount == m_particleDrawcalls.size())
        m_particleDrawcalls.push_back(std::make_unique<GPUParticleRenderElement>());
    GPUParticleRenderElement* e = m_particleDrawcalls[m_particleDrawcallCount++].get();
    e->m_ownerNode = context.m_currentNode;
    e->m_renderLayerTargets.Clear();
    for (uint32_t i = 0; i < context.m_renderLayerTargets.GetCount(); ++i)
        e->m_renderLayerTargets.Add(context.m_renderLayerTargets.At(i));
    e->m_sortDepth = 0.0f;
    e->m_insertionNumber = m_elementCounter++;
    e->m_node = node;
    e->m_world = context.m_world;
    e->m_motionBlurVelocityScale = context.m_motionBlurVelocityScale;
    e->m_objectIndex = context.m_objectIndex;
    e->m_drawState = context.m_drawState;
    e->m_material = context.m_material;
    e->m_transparency = 1;
    e->m_sortOffset = node->m_sortOffset;
    return e;
}

void RenderManager::ExtendMaterialBounds(uint32_t index, const float boundsMin[3], const float boundsMax[3])
{
    if (index < m_materialParameters.GetCount())
        RenderManagerDrawcalls::ExtendBounds(*m_materialParameters.At(index), boundsMin, boundsMax);
}

uint32_t RenderManager::AddMaterialParameters(const MaterialParameters& parameters)
{
    const uint32_t count = m_materialParameters.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (m_materialParameters.At(i)->Equals(parameters))
            return i;
    }
    m_materialParameters.PushBack(parameters);
    return count;
}

void RenderManager::UploadMaterialParameters()
{
    m_distinctTextures.Clear();
    const uint32_t count = m_materialParameters.GetCount();
    if (count > kMaterialParameterCount && !m_materialOverflowReported) {
        // Entries past the buffer keep their index; the shaders read zeros there.
        m_materialOverflowReported = true;
        ORV_WARNING(RenderManagerDrawcalls::kDrawcallsModule)
            << "Warning: " << count << " materials in one frame; only the first " << kMaterialParameterCount
            << " are uploaded";
    }
    uint8_t* destination = m_materialParametersBuffer
                               ? static_cast<uint8_t*>(m_materialParametersBuffer->Lock(true))
                               : nullptr;
    for (uint32_t j = 0; j < count && j < kMaterialParameterCount; ++j) {
        MaterialParameters& entry = *m_materialParameters.At(j);
        uint32_t slot = 0;
        while (slot < m_distinctTextures.GetCount() && *m_distinctTextures.At(slot) != entry.m_colourTexture)
            ++slot;
        if (slot == m_distinctTextures.GetCount())
            m_distinctTextures.PushBack(entry.m_colourTexture);
        entry.m_textureIndex = static_cast<int32_t>(slot);
        if (destination) {
            MaterialProperties packed;
            PackMaterialGPUData(packed, entry);
            std::memcpy(destination + j * kMaterialParameterStride, &packed, kMaterialParameterStride);
        }
    }
    if (destination) {
        const uint32_t used = count < kMaterialParameterCount ? count : kMaterialParameterCount;
        std::memset(destination + used * kMaterialParameterStride, 0,
                    (kMaterialParameterCount - used) * kMaterialParameterStride);
        m_materialParametersBuffer->Unlock();
    }

    // The per-object values: 1.0 unless a drawcall of that object index set one.
    for (float& value : m_objectValues)
        value = 1.0f;
    for (uint32_t i = 0; i < m_meshDrawcallCount; ++i) {
        const MeshRenderElement& e = *m_meshDrawcalls[i];
        const int32_t objectIndex = e.GetObjectIndex();
        if (objectIndex >= 0 && objectIndex < static_cast<int32_t>(kObjectValueCount))
            m_objectValues[objectIndex] = e.m_drawState.m_objectValue;
    }
    for (uint32_t i = 0; i < m_effectDrawcallCount; ++i) {
        const EffectRenderElement& e = *m_effectDrawcalls[i];
        const int32_t objectIndex = e.GetObjectIndex();
        if (objectIndex >= 0 && objectIndex < static_cast<int32_t>(kObjectValueCount))
            m_objectValues[objectIndex] = e.m_drawState.m_objectValue;
    }
    m_objectValues[0] = 0.0f;
    if (!D3D11::RenderDevice::CurrentDevice())
        return;
    if (!m_objectValueBuffer) {
        m_objectValueBuffer = new D3D11::StructuredBuffer();
        if (!m_objectValueBuffer->Create(kObjectValueCount, sizeof(float), false, false, m_objectValues)) {
            Gpu::SafeRelease(m_objectValueBuffer);
            return;
        }
    }
    m_objectValueBuffer->UploadData(m_objectValues);
}

void RenderManager::UpdateObjectIdMask()
{
    m_objectIdMask[0] = m_objectIdMask[1] = 0;
    for (uint32_t i = 0; i < m_meshDrawcallCount; ++i) {
        const MeshRenderElement& e = *m_meshDrawcalls[i];
        const int32_t objectIndex = e.GetObjectIndex();
        if (e.m_lit && objectIndex >= 0 && objectIndex < 128)
            m_objectIdMask[objectIndex >> 6] |= 1ull << (objectIndex & 63);
    }
    for (uint32_t i = 0; i < m_effectDrawcallCount; ++i) {
        const EffectRenderElement& e = *m_effectDrawcalls[i];
        const int32_t objectIndex = e.GetObjectIndex();
        if (e.m_lit && objectIndex >= 0 && objectIndex < 128)
            m_objectIdMask[objectIndex >> 6] |= 1ull << (objectIndex & 63);
    }
}

} // namespace Orvane::Fwd
