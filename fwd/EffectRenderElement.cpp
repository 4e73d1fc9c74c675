#include "fwd/EffectRenderElement.h"

#include "Core/Math/BoundingBox.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <cstring>

namespace Orvane::Fwd {

void EffectRenderElement::Reset()
{
    m_ownerNode = nullptr;
    m_renderLayerTargets.Clear();
    m_sortDepth = 0.0f;
    m_insertionNumber = 0;
    m_world = Core::Matrix4();
    m_objectIndex = 0;
    m_drawState = Scenegraph::DrawState();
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
    m_materialAlphaMode = 0;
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
    if (passId == -7 && m_materialAlphaMode != 2)
        return false;
    if (passId == -15)
        return true;
    if (!m_visible)
        return false;
    if (IsShadowPass(passId) && !m_castsShadows)
        return false;
    if (m_shadowOnly)
        return IsShadowPass(passId);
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
}

uint32_t EffectRenderElement::GetVisibleViews(RenderContext& context, int32_t passId)
{
    if (!PassesLayerTest(context, m_worldBoundsMin, m_worldBoundsMax, m_boundsTest != 0))
        return 0;
    return RenderElement::GetVisibleViews(context, passId);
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

void EffectRenderElement::Render(RenderContext& context, RenderManager& manager, int32_t passId)
{
    const Core::Matrix4 savedWorld = context.m_world;
    context.m_world = m_world;
    context.m_objectIndex = m_objectIndex;
    context.m_drawState = m_drawState;
    context.m_currentNode = m_ownerNode;
    context.UpdateWorldMatrices();

    D3D11::ShaderTechnique* technique = m_uberShader ? nullptr : GetTechniqueForPass(passId);
    if (m_effect && technique) {
        for (uint32_t i = 0; i < m_parameters.GetCount(); ++i) {
            const EffectDrawcallParameter& p = *m_parameters.At(i);
            D3D11::ShaderParam* param = m_effect->GetParameterBySemantic(p.m_name.c_str());
            if (!param)
                continue; // the effect has no such parameter
            switch (p.m_kind) {
            case EffectDrawcallParameter::kFloat:
                param->SetFloat(p.m_values[0]);
                break;
            case EffectDrawcallParameter::kFloat2:
                param->SetFloatArray(p.m_values, 2);
                break;
            case EffectDrawcallParameter::kFloat3:
                param->SetFloatArray(p.m_values, 3);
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
    // The recorded instances, culled against the view on the GPU when the frame allows it
    // and the pass draws what the camera sees.
    context.m_cloneInstanceData = m_cloneInstanceData;
    CloneInstanceData culled;
    const bool instanced = m_cloneInstanceData.GetBuffer(CloneInstanceData::kTransforms) != nullptr;
    const bool cullingPass = passId != -29 && passId != -27 && passId != -15 && passId != 4;
    if (instanced && cullingPass && manager.m_instanceCulling &&
        manager.FrustumCullInstances(culled, context, m_cloneInstanceData, m_localBoundsMin, m_localBoundsMax,
                                     m_world, m_cloneInstanceData.m_cloneTransform, context.m_viewProjection,
                                     context.m_viewProjection, m_renderLayerTargets)) {
        // The per-instance words are not carried through culling: the culled set has none.
        for (uint32_t slot = 0; slot < CloneInstanceData::kSlotCount; ++slot) {
            const bool words = slot == CloneInstanceData::kInstanceWords0 || slot == CloneInstanceData::kInstanceWords1;
            context.m_cloneInstanceData.m_buffers[slot] = words ? nullptr : culled.m_buffers[slot];
        }
    }
    if (m_callback) {
        m_callback(context, m_callbackData);
    } else if (m_effect && technique && m_geometry) {
        m_effect->SelectTechnique(technique);
        m_geometry->Draw(context, *m_effect);
    }
    culled.ReleaseBuffers();
    context.m_cloneInstanceData.Reset();
    context.m_world = savedWorld;
    context.UpdateWorldMatrices();
}

} // namespace Orvane::Fwd
