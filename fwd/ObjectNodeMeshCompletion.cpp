// The object node's mesh update, second half: what follows the deformation of the current
// layer into borrowed buffers. The positions are blended with those of the previous draw,
// the triangle index lists regenerated when the polygons changed, mesh parts added for
// materials that deformers introduced, normals recomputed with each material's smoothing
// angle, GPU bounds computed, edge lines rebuilt, and every borrowed buffer handed to the
// node's cleanup job, which gives it back after the frame's passes; the deformed positions
// stay borrowed one draw longer as the next draw's previous positions.
#include "fwd/ObjectNode.h"

#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/Mesh.h"
#include "fwd/MeshGeometry.h"
#include "fwd/ObjectLayer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "resource/MaterialDescription.h"
#include "resource/Object.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Orvane::Fwd {

namespace {

using CompletionBuffer = D3D11::StructuredBuffer;

constexpr uint32_t kCompletionGroupSize = 64;
// Room of the smoothing-threshold table; materials beyond get no entry.
constexpr uint32_t kSmoothingTableRoom = 1024;
constexpr uint32_t kMaxLineCount = 16777216;
constexpr double kDegreesToRadians = 0.017453292519943295;

D3D11::RenderTargetCache* CompletionCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

void CompletionGiveBackNow(CompletionBuffer* buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = CompletionCache())
            cache->UnlockStructuredBuffer(buffer);
}

bool CompletionIsLayerBuffer(const ObjectLayer& layer, const CompletionBuffer* buffer)
{
    for (uint32_t i = 0; i < ObjectLayer::kBufferCount; ++i)
        if (layer.GetBuffer(static_cast<ObjectLayer::Buffer>(i)) == buffer)
            return true;
    return false;
}

// Gives a slot's buffer back at once unless it is one of the layer's.
void CompletionGiveBackUnlessLayer(const ObjectLayer& layer, CompletionBuffer* buffer)
{
    if (buffer && !CompletionIsLayerBuffer(layer, buffer))
        CompletionGiveBackNow(buffer);
}

float CompletionSmoothingThresholdOf(const OrvaneResource::Material* material)
{
    if (!material)
        return 1.0f;
    const float radians = static_cast<float>(static_cast<double>(material->m_material.m_smoothingAngle) * kDegreesToRadians);
    return std::min(std::cos(radians), 0.999f);
}

bool SelectCompletionPass(BaseShader* effect, const char* technique)
{
    if (!effect)
        return false;
    D3D11::ShaderTechnique* found = effect->GetTechniqueByName(technique);
    return found && effect->SelectTechnique(found);
}

// Collects the temporaries of one update: never a layer buffer, never the positions kept
// for the next draw, and each buffer once (two slots may name one buffer, and a buffer
// given back twice would free a lock some other user holds).
class CompletionTemporaryCollector {
public:
    CompletionTemporaryCollector(ObjectDeformerCleanupJob& job, const ObjectLayer& layer, const CompletionBuffer* kept)
        : m_job(job), m_layer(layer), m_kept(kept)
    {
    }
    void Add(CompletionBuffer* buffer)
    {
        if (!buffer || buffer == m_kept || CompletionIsLayerBuffer(m_layer, buffer) || m_job.HasTemporary(buffer))
            return;
        m_job.AddTemporary(buffer);
    }

private:
    ObjectDeformerCleanupJob& m_job;
    const ObjectLayer& m_layer;
    const CompletionBuffer* m_kept;
};

} // namespace

void ObjectNode::CompleteMeshUpdate(RenderContext& context, RenderManager& renderManager,
                                    const MeshUpdateFlags& flags)
{
    ObjectLayer* layer = GetCurrentLayer();
    if (!layer)
        return;
    ObjectDeformContext& deform = context.m_objectDeformContext;
    BaseShader* effect = m_activeDeformerShader;
    ObjectMeshCompletionState& state = m_meshCompletion;
    const float temporalSmoothing = m_deformerTemporalSmoothing.GetValue();

    // Temporal blend: the drawn position keeps the share 1 - J of the previous draw's.
    CompletionBuffer* previous = state.m_buffers.GetPreviousPositions();
    CompletionBuffer* positions = deform.m_objectPositionBuffer;
    if (temporalSmoothing > 0.0f && previous && positions && positions->GetUAV() && !CompletionIsLayerBuffer(*layer, positions) &&
        previous->GetElementCount() == positions->GetElementCount() && SelectCompletionPass(effect, "BlendDeformFrames")) {
        const float keep = std::clamp(temporalSmoothing, 0.0f, 1.0f);
        const float follow =
            std::clamp((1.0f - keep) * static_cast<float>(context.m_deltaTime) * 30.0f, 0.0f, 1.0f);
        effect->SetBySemantic("RWVERTEXBUFFER", positions->GetUAV());
        effect->SetBySemantic("VERTEXBUFFER", previous);
        BaseShader::SetFloatIfPresent(effect, "FRAMEINTERPOLATE", 1.0f - follow);
        const uint32_t count = positions->GetElementCount();
        effect->DispatchCompute(context, (count + kCompletionGroupSize - 1) / kCompletionGroupSize, 1, 1);
    }

    // Topology regeneration.
    bool regenerated = false;
    const uint32_t partCount = layer->GetMaterialGroupCount();
    if (deform.m_polygonCountBuffer && (deform.m_useIndexCountBuffer || flags.m_topologyChanged)) {
        if (!state.m_drawCallGenerator)
            state.m_drawCallGenerator = new D3D11::GenerateDrawCall();
        IndexBufferData result;
        const uint32_t polygonCount =
            deform.m_polygonOffsetCountBuffer ? deform.m_polygonOffsetCountBuffer->GetElementCount() : 0u;
        state.m_topologyGenerator.GenerateIndexBuffer(result, context, deform.m_polygonOffsetCountBuffer,
                                                      deform.m_polygonIndexBuffer, deform.m_polygonCountBuffer,
                                                      deform.m_polygonMaterialIndexBuffer, polygonCount,
                                                      deform.m_polygonUVBuffers[0], deform.m_polygonUVBuffers[1],
                                                      deform.m_numMaterials);
        CompletionBuffer* const replaced[] = {deform.m_indexCountBuffer, deform.m_triangleCountBuffer,
                                              deform.m_indexedUVBuffers[0], deform.m_indexBuffer};
        for (uint32_t i = 0; i < std::size(replaced); ++i)
            if (std::find(replaced, replaced + i, replaced[i]) == replaced + i)
                CompletionGiveBackUnlessLayer(*layer, replaced[i]);
        deform.m_indexedUVBuffers[0] = result.m_uvs;
        deform.m_indexedUVBuffers[1] = result.m_uvs2;
        deform.m_indexedUVBuffers[2] = nullptr;
        deform.m_indexedUVBuffers[3] = nullptr;
        deform.m_indexBuffer = result.m_indices;
        deform.m_triangleCountBuffer = result.m_counter;
        deform.m_indexCountBuffer = result.m_indexCounts;
        deform.m_indexOffsetBuffer = result.m_firstIndices;
        regenerated = true;

        // Mesh parts for the materials deformers added after the layer's own.
        for (uint32_t j = partCount; j < deform.m_materials.GetCount(); ++j) {
            Mesh* mesh = state.m_extraMeshes.Take(layer);
            OrvaneResource::Material* material = deform.m_materials.At(j);
            mesh->m_material = material;
            mesh->m_partIndex = j;
            if (mesh->m_meshGeometry)
                mesh->m_meshGeometry->m_bufferIndex = j;
            if (material)
                material->m_effect = GetUberShader();
        }
    }

    // Normals with each material's smoothing angle.
    if (flags.m_meshChanged) {
        float table[kSmoothingTableRoom] = {};
        const uint32_t extraCount = state.m_extraMeshes.GetCount();
        for (uint32_t i = 0; i < partCount && i < kSmoothingTableRoom; ++i)
            table[i] = CompletionSmoothingThresholdOf(layer->m_meshes[i] ? layer->m_meshes[i]->m_material : nullptr);
        for (uint32_t j = 0; j < extraCount && partCount + j < kSmoothingTableRoom; ++j)
            table[partCount + j] = CompletionSmoothingThresholdOf(state.m_extraMeshes.Get(j)->m_material);
        const uint32_t materialCount = std::min(partCount + extraCount, kSmoothingTableRoom);
        layer->GenerateIndexedNormals(context, effect, materialCount, table);
    }

    if (flags.m_deformed)
        layer->GenerateBounds(context, effect);

    // Buffer lifetimes.
    CompletionBuffer* const watched[] = {deform.m_objectPositionBuffer, deform.m_indexedUVBuffers[0],
                                         deform.m_indexedNormalBuffer,  deform.m_vertexNormalBuffer,
                                         deform.m_vertexColourBuffer,   deform.m_vertexUVBuffer,
                                         deform.m_boundsBuffer,         deform.m_indexedTangentBuffer};
    if (std::any_of(std::begin(watched), std::end(watched), [](const CompletionBuffer* b) { return b != nullptr; })) {
        ObjectDeformerCleanupJob* job = state.m_buffers.QueueJob(context, renderManager);
        CompletionBuffer* kept = nullptr;
        CompletionBuffer* current = deform.m_objectPositionBuffer;
        if (current && !CompletionIsLayerBuffer(*layer, current)) {
            if (flags.m_keepPrevious && (state.m_buffers.GetPreviousPositions() ||
                                         renderManager.m_previousPositionsRequested || temporalSmoothing > 0.0f)) {
                state.m_buffers.KeepPositions(current);
                kept = current;
            }
        }
        CompletionTemporaryCollector temporaries(*job, *layer, kept);
        temporaries.Add(current);
        if (deform.m_sourcePositionBuffer != current)
            temporaries.Add(deform.m_sourcePositionBuffer);
        temporaries.Add(deform.m_indexedUVBuffers[0]);
        temporaries.Add(deform.m_indexedUVBuffers[1]);
        temporaries.Add(deform.m_vertexColourBuffer);
        temporaries.Add(deform.m_indexedNormalBuffer);
        temporaries.Add(deform.m_vertexNormalBuffer);
        temporaries.Add(deform.m_vertexUVBuffer);
        temporaries.Add(deform.m_indexedTangentBuffer);
        // Borrowed only when the topology was regenerated; the layer's list is never added.
        temporaries.Add(deform.m_indexBuffer);
        temporaries.Add(deform.m_boundsBuffer);
        for (CompletionBuffer* buffer :
             {deform.m_triangleCountBuffer, deform.m_vertexCountBuffer, deform.m_polygonCountBuffer,
              deform.m_polygonIndexBuffer, deform.m_polygonMaterialIndexBuffer, deform.m_polygonSmoothGroupBuffer,
              deform.m_polygonOffsetCountBuffer, deform.m_polygonUVBuffers[0], deform.m_polygonUVBuffers[1],
              deform.m_polygonUVBuffers[2], deform.m_polygonUVBuffers[3], deform.m_indexCountBuffer,
              deform.m_indexOffsetBuffer, deform.m_chunkCentreBuffer, deform.m_vertexChunkIndexBuffer})
            temporaries.Add(buffer);
    }

    deform.m_previousPositionBuffer = deform.m_useIndexCountBuffer ? nullptr : state.m_buffers.GetPreviousPositions();
    deform.m_tessellation = m_tessellationEnabled;
    deform.m_maxTessellationFactor = m_maxTessellationFactor.GetValue() * context.m_tessellationScale;

    if (regenerated) {
        CompletionBuffer* lineCount = nullptr;
        CompletionBuffer* lines = deform.m_polygonOffsetCountBuffer ? BuildEdgeLines(lineCount, context) : nullptr;
        CompletionGiveBackUnlessLayer(*layer, deform.m_lineIndexBuffer);
        CompletionGiveBackUnlessLayer(*layer, deform.m_lineCountBuffer);
        deform.m_lineIndexBuffer = lines;
        deform.m_lineCountBuffer = lineCount;
    }
}

CompletionBuffer* ObjectNode::BuildEdgeLines(CompletionBuffer*& countBuffer, RenderContext& context)
{
    countBuffer = nullptr;
    ObjectDeformContext& deform = context.m_objectDeformContext;
    if (!deform.m_objectPositionBuffer)
        return nullptr;
    ObjectMeshCompletionState& state = m_meshCompletion;
    WingedEdgeData edges;
    const uint32_t polygonCount =
        deform.m_polygonOffsetCountBuffer ? deform.m_polygonOffsetCountBuffer->GetElementCount() : 0u;
    state.m_topologyGenerator.GenerateWingedEdges(edges, context, deform.m_polygonOffsetCountBuffer,
                                                  deform.m_polygonIndexBuffer, deform.m_polygonCountBuffer,
                                                  deform.m_vertexCountBuffer, polygonCount,
                                                  deform.m_objectPositionBuffer->GetElementCount());
    deform.m_wingedEdgeBuffer = edges.m_wingedEdges;
    deform.m_edgeCountBuffer = edges.m_edgeCounter;
    CompletionGiveBackNow(edges.m_vertexEdgeLists);
    CompletionGiveBackNow(edges.m_edges);
    CompletionBuffer* lines = edges.m_wingedEdges && edges.m_edgeCounter
                                  ? state.m_topologyGenerator.GenerateLineEdgeIndices(context, edges.m_wingedEdges,
                                                                                      edges.m_edgeCounter)
                                  : nullptr;
    if (edges.m_edgeCounter) {
        D3D11::RenderTargetCache* cache = CompletionCache();
        countBuffer = cache ? cache->LockStructuredBuffer(4, 4, false, false) : nullptr;
        if (countBuffer) {
            if (!state.m_drawCallGenerator)
                state.m_drawCallGenerator = new D3D11::GenerateDrawCall();
            state.m_drawCallGenerator->MultiplyCountLiteral(countBuffer, edges.m_edgeCounter, 2, 0, kMaxLineCount);
        }
    }
    if (ObjectDeformerCleanupJob* job = state.m_buffers.FindJob()) {
        for (CompletionBuffer* buffer : {edges.m_wingedEdges, edges.m_edgeCounter, lines, countBuffer})
            if (buffer && !job->HasTemporary(buffer))
                job->AddTemporary(buffer);
    }
    return lines;
}

} // namespace Orvane::Fwd
