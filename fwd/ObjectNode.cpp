#include "fwd/ObjectNode.h"

#include "fwd/DefaultShaderInstance.h"
#include "fwd/ObjectLayer.h"
#include "resource/Object.h"

namespace Orvane::Fwd {

ObjectNode::ObjectNode() { AcquireObjectUberShader(m_builtInUberShader); }

ObjectNode::~ObjectNode()
{
    ReleaseObjectUberShader(m_builtInUberShader);
    if (m_object)
        m_object->Release();
}

uint64_t ObjectNode::GetTypeId() const { return kTypeId; }

uint32_t ObjectNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    Scenegraph::Envelope* const own[] = {
        &m_objectDissolve,      &m_visible,
        &m_seenByRays,          &m_fertilizerValue,
        &m_fertilizerBackValue, &m_subdivisionDistance,
        &m_subdivisionNearDistance, &m_layerIndexEnvelope,
        &m_maxTessellationFactor,   &m_smoothingIterations,
        &m_deformerTemporalSmoothing, &m_perObjectCompositeAlpha,
        &m_uvScaleX,            &m_uvScaleY,
        &m_uvOffsetX,           &m_uvOffsetY,
        &m_pointAnimationBlendAmount, &m_pointAnimationSpeed,
        &m_pointAnimationOffset,
    };
    for (Scenegraph::Envelope* envelope : own)
        out.Add(envelope);
    return out.GetCount();
}

void ObjectNode::SetObject(OrvaneResource::Object* object)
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
    const std::vector<OrvaneResource::ObjectLayer*>& layers = m_object->GetLayers();
    if (static_cast<size_t>(m_layerIndex) > layers.size())
        return nullptr;
    return dynamic_cast<ObjectLayer*>(layers[static_cast<size_t>(m_layerIndex) - 1]);
}

ObjectNode::MaterialOverlay* ObjectNode::GetMaterialOverlay(uint32_t index)
{
    return index < m_overlays.size() ? &m_overlays[index] : nullptr;
}

void ObjectNode::ResetMaterialOverlays()
{
    if (!m_object)
        return;
    const std::vector<OrvaneResource::ObjectSurface>& surfaces = m_object->GetSurfaces();
    for (MaterialOverlay& overlay : m_overlays)
        if (overlay.m_material >= 0 && static_cast<size_t>(overlay.m_material) < surfaces.size())
            overlay.m_settings = surfaces[static_cast<size_t>(overlay.m_material)].m_material;
}

void ObjectNode::RebuildMaterialOverlays()
{
    m_overlays.clear();
    if (!m_object)
        return;
    const std::vector<OrvaneResource::ObjectSurface>& surfaces = m_object->GetSurfaces();
    m_overlays.resize(surfaces.size());
    for (size_t i = 0; i < surfaces.size(); ++i) {
        m_overlays[i].m_material = static_cast<int32_t>(i);
        m_overlays[i].m_settings = surfaces[i].m_material;
    }
}

void ObjectNode::SetShaderSource(Shader* shader) { m_customShader = shader; }

void ObjectNode::UpdateOffsetMatrix()
{
    if (const ObjectLayer* layer = GetCurrentLayer(); layer && !m_layerPivotOverride)
        SetPivotPosition(layer->m_pivot[0], layer->m_pivot[1], layer->m_pivot[2]);
    Node::UpdateOffsetMatrix();
}

} // namespace Orvane::Fwd
