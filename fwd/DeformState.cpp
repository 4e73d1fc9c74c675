#include "fwd/DeformState.h"

#include "Core/System/Log.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/ObjectLayer.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace {

constexpr const char* kDeformStateModule = "ObjectNode";

D3D11::StructuredBuffer* DeformStateLayerBuffer(const ObjectLayer* layer, ObjectLayer::Buffer which)
{
    return layer ? layer->GetBuffer(which) : nullptr;
}

void DeformStateGiveBack(D3D11::StructuredBuffer* buffer)
{
    if (!buffer)
        return;
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance())
        if (D3D11::RenderTargetCache* cache = device->GetRenderTargetCache())
            cache->UnlockStructuredBuffer(buffer);
}

// A slot takes the record's buffer; its old one goes back unless it is the layer's own.
bool DeformStateTakeSlot(D3D11::StructuredBuffer*& slot, D3D11::StructuredBuffer* value,
                         const D3D11::StructuredBuffer* layerOwn)
{
    if (slot == value)
        return false;
    if (slot != layerOwn)
        DeformStateGiveBack(slot);
    slot = value;
    return true;
}

} // namespace

DeformState DeformState::FromContext(const ObjectDeformContext& deform, const ObjectLayer* layer)
{
    DeformState state;
    state.m_positions = deform.m_objectPositionBuffer;
    state.m_vertexNormals = deform.m_vertexNormalBuffer;
    state.m_vertexUVs = deform.m_vertexUVBuffer;
    state.m_vertexColours = deform.m_vertexColourBuffer;
    state.m_vertexChunkIndices = deform.m_vertexChunkIndexBuffer
                                     ? deform.m_vertexChunkIndexBuffer
                                     : DeformStateLayerBuffer(layer, ObjectLayer::kVertexChunkBuffer);
    state.m_chunkCentres = deform.m_chunkCentreBuffer ? deform.m_chunkCentreBuffer
                                                      : DeformStateLayerBuffer(layer, ObjectLayer::kChunkCentreBuffer);
    state.m_vertexCountBuffer = deform.m_vertexCountBuffer;
    state.m_polygonCountBuffer = deform.m_polygonCountBuffer;
    state.m_polygonOffsetCounts = deform.m_polygonOffsetCountBuffer;
    state.m_polygonIndices = deform.m_polygonIndexBuffer;
    state.m_polygonMaterialIndices = deform.m_polygonMaterialIndexBuffer;
    state.m_polygonSmoothGroups = deform.m_polygonSmoothGroupBuffer;
    state.m_polygonUVs[0] = deform.m_polygonUVBuffers[0];
    state.m_polygonUVs[1] = deform.m_polygonUVBuffers[1];
    const uint32_t listed = std::min(deform.m_materials.GetCount(), kMaxMaterials);
    for (uint32_t i = 0; i < listed; ++i)
        state.m_materials[i] = deform.m_materials.At(i);
    state.m_polygonCount = deform.m_polygonOffsetCountBuffer ? deform.m_polygonOffsetCountBuffer->GetElementCount() : 0;
    state.m_vertexCount = deform.m_objectPositionBuffer ? deform.m_objectPositionBuffer->GetElementCount() : 0;
    state.m_materialCount = deform.m_numMaterials;
    state.m_materialSlotValue = deform.m_materialSlotValue;
    return state;
}

DeformTakeBack TakeBackDeformState(ObjectDeformContext& deform, const DeformState& state, const ObjectLayer* layer)
{
    using L = ObjectLayer;
    DeformTakeBack result;
    DeformStateTakeSlot(deform.m_objectPositionBuffer, state.m_positions, DeformStateLayerBuffer(layer, L::kPositionBuffer));
    DeformStateTakeSlot(deform.m_vertexNormalBuffer, state.m_vertexNormals, DeformStateLayerBuffer(layer, L::kNormalBuffer));
    DeformStateTakeSlot(deform.m_vertexUVBuffer, state.m_vertexUVs, DeformStateLayerBuffer(layer, L::kVertexUVBuffer));
    DeformStateTakeSlot(deform.m_vertexColourBuffer, state.m_vertexColours,
                        DeformStateLayerBuffer(layer, L::kVertexColourBuffer));
    // The record names the layer's chunk buffers where the slots were empty; an unchanged
    // layer buffer leaves the slot as it was.
    if (state.m_vertexChunkIndices != DeformStateLayerBuffer(layer, L::kVertexChunkBuffer) || deform.m_vertexChunkIndexBuffer)
        DeformStateTakeSlot(deform.m_vertexChunkIndexBuffer, state.m_vertexChunkIndices,
                            DeformStateLayerBuffer(layer, L::kVertexChunkBuffer));
    if (state.m_chunkCentres != DeformStateLayerBuffer(layer, L::kChunkCentreBuffer) || deform.m_chunkCentreBuffer)
        DeformStateTakeSlot(deform.m_chunkCentreBuffer, state.m_chunkCentres,
                            DeformStateLayerBuffer(layer, L::kChunkCentreBuffer));
    DeformStateTakeSlot(deform.m_vertexCountBuffer, state.m_vertexCountBuffer,
                        DeformStateLayerBuffer(layer, L::kVertexCountBuffer));
    DeformStateTakeSlot(deform.m_polygonCountBuffer, state.m_polygonCountBuffer,
                        DeformStateLayerBuffer(layer, L::kPolygonCountBuffer));
    DeformStateTakeSlot(deform.m_polygonOffsetCountBuffer, state.m_polygonOffsetCounts,
                        DeformStateLayerBuffer(layer, L::kPolygonBuffer));
    if (DeformStateTakeSlot(deform.m_polygonIndexBuffer, state.m_polygonIndices,
                            DeformStateLayerBuffer(layer, L::kPolygonCornerBuffer))) {
        result.m_topologyChanged = true;
        deform.m_useIndexCountBuffer = 1;
    }
    DeformStateTakeSlot(deform.m_polygonMaterialIndexBuffer, state.m_polygonMaterialIndices,
                        DeformStateLayerBuffer(layer, L::kPolygonMaterialBuffer));
    DeformStateTakeSlot(deform.m_polygonSmoothGroupBuffer, state.m_polygonSmoothGroups,
                        DeformStateLayerBuffer(layer, L::kPolygonSmoothingBuffer));
    for (uint32_t set = 0; set < 2; ++set)
        if (DeformStateTakeSlot(deform.m_polygonUVBuffers[set], state.m_polygonUVs[set],
                                DeformStateLayerBuffer(layer, static_cast<L::Buffer>(L::kPolygonUVBuffer0 + set))))
            result.m_topologyChanged = true;

    deform.m_materialSlotValue = state.m_materialSlotValue;
    const uint32_t before = deform.m_numMaterials;
    uint32_t count = state.m_materialCount;
    if (count > DeformState::kMaxMaterials && count > before) {
        // The record only has room for 64 materials: entries a deformer claims beyond that do
        // not exist, so the count stops where the record's entries end.
        static bool s_warned = false;
        if (!s_warned) {
            s_warned = true;
            ORV_WARNING(kDeformStateModule) << "A deformer handed back " << count << " materials; only the first "
                                            << DeformState::kMaxMaterials << " are kept.";
        }
        count = std::max(before, DeformState::kMaxMaterials);
    }
    for (uint32_t i = before; i < count; ++i)
        deform.AddMaterial(state.m_materials[i]);
    deform.m_numMaterials = count;
    return result;
}

} // namespace Orvane::Fwd
