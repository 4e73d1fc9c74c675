#include "resource/ObjectNode.h"

#include "resource/Object.h"

namespace Orvane::OrvaneResource {

ObjectNode::~ObjectNode()
{
    if (m_object)
        m_object->Release();
}

uint64_t ObjectNode::GetTypeId() const { return kTypeId; }

uint32_t ObjectNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    Scenegraph::Envelope* const own[] = {
        &m_fertilizerTime,          &m_fertilizerBackTime,  &m_objectDissolve,
        &m_subdivisionDistance,     &m_subdivisionNearDistance, &m_motionBlurVelocityScale,
        &m_visible,                 &m_layerIndexEnvelope,  &m_pointAnimationSpeed,
        &m_pointAnimationOffset,    &m_pointAnimationBlendAmount, &m_seenByRays,
        &m_perObjectCompositeAlpha,
    };
    for (Scenegraph::Envelope* envelope : own)
        out.Add(envelope);
    return m_lines.GetEnvelopes(out);
}

void ObjectNode::SetObject(Object* object)
{
    if (object != m_object) {
        if (object)
            object->AddRef();
        if (m_object)
            m_object->Release();
        m_object = object;
    }
    RebuildMaterialOverlays();
}

void ObjectNode::SetLayerIndex(int32_t index)
{
    m_layerIndex = index;
    RebuildMaterialOverlays();
}

ObjectLayer* ObjectNode::GetCurrentLayer() const
{
    if (!m_object || m_layerIndex <= 0)
        return nullptr;
    const std::vector<ObjectLayer*>& layers = m_object->GetLayers();
    if (static_cast<size_t>(m_layerIndex) > layers.size())
        return nullptr;
    return layers[static_cast<size_t>(m_layerIndex) - 1];
}

ObjectNode::MaterialOverlay* ObjectNode::GetMaterialOverlay(uint32_t index)
{
    return index < m_overlays.size() ? &m_overlays[index] : nullptr;
}

void ObjectNode::ResetMaterialOverlays()
{
    for (MaterialOverlay& overlay : m_overlays)
        for (float& value : overlay.m_overrideValues)
            value = 0.0f;
}

void ObjectNode::RebuildMaterialOverlays()
{
    m_overlays.clear();
    if (!m_object)
        return;
    const std::vector<ObjectSurface>& surfaces = m_object->GetSurfaces();
    m_overlays.resize(surfaces.size());
    for (size_t i = 0; i < surfaces.size(); ++i) {
        m_overlays[i].m_material = static_cast<int32_t>(i);
        m_overlays[i].m_settings = surfaces[i].m_material;
    }
}

void ObjectNode::UpdateOffsetMatrix()
{
    if (const ObjectLayer* layer = GetCurrentLayer(); layer && !m_layerPivotOverride)
        SetPivotPosition(layer->m_pivot[0], layer->m_pivot[1], layer->m_pivot[2]);
    Node::UpdateOffsetMatrix();
}

} // namespace Orvane::OrvaneResource
