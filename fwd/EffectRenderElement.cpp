#include "fwd/EffectRenderElement.h"

#include "Core/Math/BoundingBox.h"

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

void EffectRenderElement::SetTextureObject(const char* name, Core::BaseTexture* texture)
{
    AddParameter(name, EffectDrawcallParameter::kTextureObject).m_object = texture;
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

} // namespace Orvane::Fwd
