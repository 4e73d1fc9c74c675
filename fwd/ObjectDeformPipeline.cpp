#include "fwd/ObjectDeformPipeline.h"

#include "Core/System/Log.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseObjectDeformerNode.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/DeformState.h"
#include "fwd/FoldingNode.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/ParticleMeshDeformerNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/SplineDeformerNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/Node.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Orvane::Fwd {

namespace {

using PipelineBuffer = D3D11::StructuredBuffer;

constexpr uint32_t kPipelineMaxDispatchElements = 268435456u;
constexpr uint32_t kPointCountFromBuffer = 0x80000000u;
constexpr double kPipelineDegreesToRadians = 0.017453292519943295;

SharedBuiltInEffect<BaseShader> s_objectDeformShader("ObjectDeformShader");

D3D11::RenderTargetCache* PipelineCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

PipelineBuffer* PipelineBorrow(uint32_t count, uint32_t stride)
{
    D3D11::RenderTargetCache* cache = PipelineCache();
    return cache && count > 0 && stride > 0 ? cache->LockStructuredBuffer(count, stride, false, false) : nullptr;
}

void PipelineGiveBack(PipelineBuffer*& buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = PipelineCache())
            cache->UnlockStructuredBuffer(buffer);
    buffer = nullptr;
}

uint32_t PipelineElements(const PipelineBuffer* buffer) { return buffer ? buffer->GetElementCount() : 0u; }
uint32_t PipelineGroups(uint32_t count) { return (count + ObjectDeformPipeline::kGroupSize - 1) / ObjectDeformPipeline::kGroupSize; }

bool PipelineSelect(BaseShader* effect, const char* technique)
{
    if (!effect)
        return false;
    D3D11::ShaderTechnique* found = effect->GetTechniqueByName(technique);
    return found && effect->SelectTechnique(found);
}

void PipelineSetRW(BaseShader& effect, const char* semantic, PipelineBuffer* buffer)
{
    effect.SetBySemantic(semantic, buffer ? buffer->GetUAV() : nullptr);
}

// Every buffer slot of a deform record, for the tests of "one of the caller's buffers".
template <typename F>
void PipelineForEachSlot(const ObjectDeformContext& d, F&& f)
{
    for (PipelineBuffer* b :
         {d.m_objectPositionBuffer, d.m_previousPositionBuffer, d.m_sourcePositionBuffer, d.m_indexedNormalBuffer,
          d.m_vertexNormalBuffer, d.m_indexedUVBuffers[0], d.m_indexedUVBuffers[1], d.m_indexedUVBuffers[2],
          d.m_indexedUVBuffers[3], d.m_indexedTangentBuffer, d.m_vertexUVBuffer, d.m_vertexColourBuffer,
          d.m_indexColourBuffer, d.m_bakeColourBuffer, d.m_indexBuffer, d.m_vertexChunkIndexBuffer,
          d.m_chunkCentreBuffer, d.m_weightMapCountOffsetBuffer, d.m_weightMapIndexValueBuffer, d.m_wingedEdgeBuffer,
          d.m_vertexEdgeOffsetCountBuffer, d.m_vertexEdgeBuffer, d.m_polygonOffsetCountBuffer, d.m_polygonIndexBuffer,
          d.m_polygonUVBuffers[0], d.m_polygonUVBuffers[1], d.m_polygonUVBuffers[2], d.m_polygonUVBuffers[3],
          d.m_polygonMaterialIndexBuffer, d.m_polygonSmoothGroupBuffer, d.m_boundsBuffer, d.m_lineIndexBuffer,
          d.m_lineCountBuffer, d.m_vertexCountBuffer, d.m_triangleCountBuffer, d.m_edgeCountBuffer,
          d.m_indexCountBuffer, d.m_indexOffsetBuffer, d.m_polygonCountBuffer})
        f(b);
}

bool PipelineIsIncoming(const ObjectDeformContext& incoming, const PipelineBuffer* buffer)
{
    bool found = false;
    PipelineForEachSlot(incoming, [&](const PipelineBuffer* b) { found = found || (b && b == buffer); });
    return found;
}

// Gives a buffer back now unless it belongs to the caller.
void PipelineGiveBackUnlessIncoming(const ObjectDeformContext& incoming, PipelineBuffer*& slot)
{
    if (slot && !PipelineIsIncoming(incoming, slot))
        PipelineGiveBack(slot);
    slot = nullptr;
}

} // namespace

BaseShader* AcquireObjectDeformShader() { return s_objectDeformShader.Acquire(); }

void ReleaseObjectDeformShader(BaseShader*& effect) { s_objectDeformShader.Release(effect); }

// --- construction ---------------------------------------------------------------------------

ObjectDeformPipeline::ObjectDeformPipeline(Scenegraph::Node* owningNode)
    : m_owningNode(owningNode), m_sharedEffect(AcquireObjectDeformShader()),
      m_drawCallGenerator(new D3D11::GenerateDrawCall())
{
}

ObjectDeformPipeline::~ObjectDeformPipeline()
{
    if (m_effect == m_sharedEffect)
        m_effect = nullptr;
    ReleaseObjectDeformShader(m_sharedEffect);
    if (m_drawCallGenerator)
        m_drawCallGenerator->Release();
    if (m_dispatchArguments)
        m_dispatchArguments->Release();
    // m_buffers gives back the job's lists and the previous positions as it goes.
}

BaseShader* ObjectDeformPipeline::EnsureEffect()
{
    if (!m_sharedEffect)
        m_sharedEffect = AcquireObjectDeformShader();
    if (!m_effect)
        m_effect = m_sharedEffect;
    return m_effect;
}

D3D11::DrawIndirectArgumentBuffer* ObjectDeformPipeline::DispatchArguments()
{
    if (!m_dispatchArguments) {
        m_dispatchArguments = new D3D11::DrawIndirectArgumentBuffer();
        if (!m_dispatchArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, nullptr)) {
            m_dispatchArguments->Release();
            m_dispatchArguments = nullptr;
        }
    }
    return m_dispatchArguments;
}

float ObjectDeformPipeline::SmoothingThreshold(float angleDegrees)
{
    const float radians = static_cast<float>(static_cast<double>(angleDegrees) * kPipelineDegreesToRadians);
    return std::min(std::cos(radians), 0.999f);
}

// --- preparation ------------------------------------------------------------------------------

bool ObjectDeformPipeline::PrepareDeformers(RenderContext& context)
{
    if (!EnsureEffect() || !m_owningNode)
        return false;
    const double savedTime = context.m_time;
    context.m_time += m_owningNode->GetStartTime();
    context.m_objectDeformContext.Init();
    context.m_world = m_owningNode->m_world;
    bool applies = false;
    for (uint32_t i = 0; i < m_owningNode->GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = m_owningNode->GetChild(i);
        if (!child || !child->m_enabled)
            continue;
        if (dynamic_cast<FoldingNode*>(child) || dynamic_cast<BaseObjectDeformerNode*>(child)) {
            child->EvaluateTransformHierarchy(m_owningNode, context);
            applies = true;
        } else if (dynamic_cast<SplineDeformerNode*>(child)) {
            // Spline deformers evaluate one start time further on; the time is put back
            // exactly as it was.
            const double before = context.m_time;
            context.m_time += m_owningNode->GetStartTime();
            child->EvaluateTransformHierarchy(m_owningNode, context);
            context.m_time = before;
            applies = true;
        } else if (dynamic_cast<ParticleMeshDeformerNode*>(child)) {
            applies = true;
        }
    }
    context.m_time = savedTime;
    return applies;
}

// --- the chain --------------------------------------------------------------------------------

void ObjectDeformPipeline::CopyOnFirstWrite(PipelineBuffer*& slot, PipelineBuffer* incoming, uint32_t stride)
{
    if (!slot || slot != incoming)
        return;
    PipelineBuffer* copy = PipelineBorrow(slot->GetElementCount(), stride ? stride : slot->GetStride());
    if (!copy)
        return;
    Gpu::Context* gpu = D3D11::RenderDevice::CurrentContext();
    if (gpu && copy->GetBuffer() && slot->GetBuffer() && copy->GetStride() == slot->GetStride())
        gpu->CopyResource(copy->GetBuffer(), slot->GetBuffer());
    slot = copy;
}

void ObjectDeformPipeline::Replace(PipelineBuffer*& slot, PipelineBuffer* incoming, PipelineBuffer* buffer)
{
    if (slot && slot != incoming && slot != buffer)
        PipelineGiveBack(slot);
    slot = buffer;
}

void ObjectDeformPipeline::RunObjectDeformer(RenderContext& context, BaseObjectDeformerNode& deformer,
                                             const ObjectDeformContext& incoming, bool& topologyChanged)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    DeformState state = DeformState::FromContext(deform, nullptr);
    state.m_materialCount = 0;
    deformer.Deform(context, state, nullptr);

    // A replaced slot's old buffer goes back unless it is one of the caller's.
    auto take = [&](PipelineBuffer*& slot, PipelineBuffer* value) {
        if (slot == value)
            return false;
        if (slot && !PipelineIsIncoming(incoming, slot))
            PipelineGiveBack(slot);
        slot = value;
        return true;
    };
    take(deform.m_objectPositionBuffer, state.m_positions);
    take(deform.m_vertexNormalBuffer, state.m_vertexNormals);
    take(deform.m_vertexUVBuffer, state.m_vertexUVs);
    take(deform.m_vertexColourBuffer, state.m_vertexColours);
    take(deform.m_vertexChunkIndexBuffer, state.m_vertexChunkIndices);
    take(deform.m_chunkCentreBuffer, state.m_chunkCentres);
    take(deform.m_vertexCountBuffer, state.m_vertexCountBuffer);
    take(deform.m_polygonCountBuffer, state.m_polygonCountBuffer);
    take(deform.m_polygonOffsetCountBuffer, state.m_polygonOffsetCounts);
    if (take(deform.m_polygonIndexBuffer, state.m_polygonIndices)) {
        topologyChanged = true;
        deform.m_useIndexCountBuffer = 1;
    }
    take(deform.m_polygonMaterialIndexBuffer, state.m_polygonMaterialIndices);
    take(deform.m_polygonSmoothGroupBuffer, state.m_polygonSmoothGroups);
    for (uint32_t set = 0; set < 2; ++set) {
        take(deform.m_polygonUVBuffers[set], state.m_polygonUVs[set]);
        // Corner UVs that are no longer the caller's need new per-index UVs.
        if (deform.m_polygonUVBuffers[set] != incoming.m_polygonUVBuffers[set])
            PipelineGiveBackUnlessIncoming(incoming, deform.m_indexBuffer);
    }
    deform.m_materialSlotValue = state.m_materialSlotValue;
    if (topologyChanged)
        deform.m_sourcePositionBuffer = nullptr;
}

bool ObjectDeformPipeline::RunChild(RenderContext& context, Scenegraph::BaseNode& child,
                                    const ObjectDeformContext& incoming, bool& topologyChanged)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    if (auto* deformer = dynamic_cast<BaseObjectDeformerNode*>(&child)) {
        RunObjectDeformer(context, *deformer, incoming, topologyChanged);
        return true;
    }
    if (auto* spline = dynamic_cast<SplineDeformerNode*>(&child)) {
        spline->Deform(context, deform.m_objectPositionBuffer, deform.m_vertexNormalBuffer);
        return true;
    }
    if (auto* cloth = dynamic_cast<ParticleMeshDeformerNode*>(&child)) {
        RunParticleMeshDeformer(context, *cloth);
        return true;
    }
    return false; // other children only trigger the copies
}

void ObjectDeformPipeline::RunParticleMeshDeformer(RenderContext& context, ParticleMeshDeformerNode& deformer)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    const uint32_t polygonCount = PipelineElements(deform.m_polygonOffsetCountBuffer);
    const uint32_t vertexCount = PipelineElements(deform.m_objectPositionBuffer);
    WingedEdgeData edges;
    m_topologyGenerator.GenerateWingedEdges(edges, context, deform.m_polygonOffsetCountBuffer,
                                            deform.m_polygonIndexBuffer, deform.m_polygonCountBuffer,
                                            deform.m_vertexCountBuffer, polygonCount, vertexCount);
    m_topologyGenerator.SortEdges(edges, context);
    VertexPolygonData springs;
    m_topologyGenerator.GenerateSprings(springs, context, edges, vertexCount, deform.m_polygonOffsetCountBuffer,
                                        deform.m_polygonIndexBuffer, deform.m_polygonCountBuffer, polygonCount);
    deformer.DeformMesh(context, deform.m_objectPositionBuffer, deform.m_vertexNormalBuffer, springs.m_vertexLists,
                        springs.m_entries, nullptr);
    springs.Release();
    edges.Release();
}

bool ObjectDeformPipeline::Deform(RenderContext& context, RenderManager& renderManager, float smoothingAngle,
                                  bool lineTopology)
{
    if (!EnsureEffect())
        return false;
    if (m_owningNode)
        context.m_world = m_owningNode->m_world;
    ObjectDeformContext& deform = context.m_objectDeformContext;
    const ObjectDeformContext incoming = deform;

    bool topologyChanged = false;
    const uint32_t childCount = m_owningNode ? m_owningNode->GetNumChildren() : 0u;
    for (uint32_t i = 0; i < childCount; ++i) {
        Scenegraph::BaseNode* child = m_owningNode->GetChild(i);
        if (!child || !child->m_enabled)
            continue;
        CopyOnFirstWrite(deform.m_objectPositionBuffer, incoming.m_objectPositionBuffer, 16);
        CopyOnFirstWrite(deform.m_vertexNormalBuffer, incoming.m_vertexNormalBuffer, 16);
        CopyOnFirstWrite(deform.m_vertexColourBuffer, incoming.m_vertexColourBuffer, 0);
        const bool active = child->IsActiveAtTime(context.m_time) || renderManager.m_renderInactiveNodes;
        bool ran = false;
        if (active)
            ran = RunChild(context, *child, incoming, topologyChanged);
        if (ran)
            if (PipelineBuffer* normals = GenerateNormals(context))
                Replace(deform.m_vertexNormalBuffer, incoming.m_vertexNormalBuffer, normals);
    }

    if ((deform.m_polygonCountBuffer && deform.m_useIndexCountBuffer) || !deform.m_indexBuffer)
        RegenerateTopology(context, incoming, lineTopology);

    PipelineGiveBackUnlessIncoming(incoming, deform.m_indexedNormalBuffer);
    PipelineGiveBackUnlessIncoming(incoming, deform.m_indexedTangentBuffer);
    if (deform.m_indexBuffer)
        ComputeSmoothNormals(context, smoothingAngle, deform.m_indexBuffer->GetElementCount());

    if (PipelineBuffer* bounds = GenerateBounds(context))
        deform.m_boundsBuffer = bounds;

    HandOverTemporaries(context, renderManager, incoming);
    deform.m_previousPositionBuffer = deform.m_useIndexCountBuffer ? nullptr : m_buffers.GetPreviousPositions();
    return true;
}

void ObjectDeformPipeline::RegenerateTopology(RenderContext& context, const ObjectDeformContext& incoming,
                                              bool lineTopology)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    IndexBufferData result;
    const uint32_t polygonCount = PipelineElements(deform.m_polygonOffsetCountBuffer);
    if (lineTopology)
        m_topologyGenerator.GenerateIndexBufferLines(result, context, deform.m_polygonOffsetCountBuffer,
                                                     deform.m_polygonIndexBuffer, deform.m_polygonCountBuffer,
                                                     deform.m_polygonMaterialIndexBuffer, polygonCount,
                                                     deform.m_polygonUVBuffers[0]);
    else
        m_topologyGenerator.GenerateIndexBuffer(result, context, deform.m_polygonOffsetCountBuffer,
                                                deform.m_polygonIndexBuffer, deform.m_polygonCountBuffer,
                                                deform.m_polygonMaterialIndexBuffer, polygonCount,
                                                deform.m_polygonUVBuffers[0], deform.m_polygonUVBuffers[1],
                                                deform.m_numMaterials);
    // The replaced lists go back at once, each once.
    PipelineBuffer* replaced[] = {deform.m_indexCountBuffer,     deform.m_triangleCountBuffer,
                                  deform.m_indexBuffer,          deform.m_indexedUVBuffers[0],
                                  deform.m_indexedUVBuffers[1], deform.m_indexedUVBuffers[2],
                                  deform.m_indexedUVBuffers[3]};
    for (uint32_t i = 0; i < std::size(replaced); ++i)
        if (std::find(replaced, replaced + i, replaced[i]) == replaced + i)
            PipelineGiveBackUnlessIncoming(incoming, replaced[i]);
    deform.m_indexedUVBuffers[0] = lineTopology ? nullptr : result.m_uvs;
    deform.m_indexedUVBuffers[1] = lineTopology ? nullptr : result.m_uvs2;
    deform.m_indexedUVBuffers[2] = nullptr;
    deform.m_indexedUVBuffers[3] = nullptr;
    if (lineTopology) {
        PipelineGiveBack(result.m_uvs);
        PipelineGiveBack(result.m_uvs2);
    }
    deform.m_indexBuffer = result.m_indices;
    deform.m_triangleCountBuffer = result.m_counter;
    deform.m_indexCountBuffer = result.m_indexCounts;
    deform.m_indexOffsetBuffer = result.m_firstIndices;
}

void ObjectDeformPipeline::HandOverTemporaries(RenderContext& context, RenderManager& renderManager,
                                               const ObjectDeformContext& incoming)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    ObjectDeformerCleanupJob* job = m_buffers.QueueJob(context, renderManager);
    PipelineBuffer* positions = deform.m_objectPositionBuffer;
    PipelineBuffer* kept = nullptr;
    // Only a borrowed copy can be kept: the caller's own buffers never reach the cache.
    if (positions && !PipelineIsIncoming(incoming, positions) &&
        (m_buffers.GetPreviousPositions() || renderManager.m_previousPositionsRequested)) {
        m_buffers.KeepPositions(positions);
        kept = positions;
    }
    PipelineBuffer* held = m_buffers.GetPreviousPositions();
    auto add = [&](PipelineBuffer* buffer) {
        if (buffer && buffer != kept && buffer != held && !PipelineIsIncoming(incoming, buffer) && !job->HasTemporary(buffer))
            job->AddTemporary(buffer);
    };
    add(positions);
    PipelineForEachSlot(deform, add);
}

// --- normals and bounds -----------------------------------------------------------------------

PipelineBuffer* ObjectDeformPipeline::GenerateNormals(RenderContext& context)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    PipelineBuffer* positions = deform.m_objectPositionBuffer;
    BaseShader* effect = m_sharedEffect;
    if (!deform.m_polygonIndexBuffer || !effect || !deform.m_polygonOffsetCountBuffer || !positions)
        return nullptr;
    if (!effect->GetTechniqueByName("GenerateNormalsUint") || !effect->GetTechniqueByName("NormaliseNormals"))
        return nullptr;
    const uint32_t vertexCount = positions->GetElementCount();
    const uint32_t polygonCount = deform.m_polygonOffsetCountBuffer->GetElementCount();
    D3D11::DrawIndirectArgumentBuffer* arguments = deform.m_polygonCountBuffer ? DispatchArguments() : nullptr;
    if (deform.m_polygonCountBuffer && (!arguments || !m_drawCallGenerator))
        return nullptr;
    PipelineBuffer* sums = PipelineBorrow(vertexCount, 16);
    PipelineBuffer* normals = sums ? PipelineBorrow(vertexCount, 16) : nullptr;
    if (!normals) {
        PipelineGiveBack(sums);
        return nullptr;
    }
    sums->ClearUAV(0);

    PipelineSelect(effect, "GenerateNormalsUint");
    effect->SetBySemantic("VERTEXBUFFER", positions);
    effect->SetBySemantic("POLYGONLISTBUFFER", deform.m_polygonOffsetCountBuffer);
    effect->SetBySemantic("POLYGONINDEXBUFFER", deform.m_polygonIndexBuffer);
    effect->SetBySemantic("POLYGONCOUNTBUFFER", deform.m_polygonCountBuffer);
    effect->SetBySemantic("NUMPOLYGONS", polygonCount);
    effect->SetBySemantic("USEPOLYGONCOUNTBUFFER", deform.m_polygonCountBuffer ? 1u : 0u);
    PipelineSetRW(*effect, "RWNORMALUINTBUFFER", sums);
    if (arguments) {
        m_drawCallGenerator->GenerateDispatch(arguments, deform.m_polygonCountBuffer, 0, kGroupSize,
                                              kPipelineMaxDispatchElements);
        effect->DispatchComputeIndirect(context, *arguments);
    } else {
        effect->DispatchCompute(context, PipelineGroups(polygonCount), 1, 1);
    }

    // One thread a vertex: the vertex count decides the groups, so that every vertex of a
    // mesh with fewer polygons than vertices is normalised too.
    PipelineSelect(effect, "NormaliseNormals");
    effect->SetBySemantic("NORMALUINTBUFFER", sums);
    effect->SetBySemantic("VERTEXCOUNTBUFFER", deform.m_vertexCountBuffer);
    effect->SetBySemantic("POINTCOUNT", deform.m_vertexCountBuffer ? vertexCount | kPointCountFromBuffer : vertexCount);
    PipelineSetRW(*effect, "RWNORMALBUFFER", normals);
    effect->DispatchCompute(context, PipelineGroups(vertexCount), 1, 1);
    PipelineGiveBack(sums);
    return normals;
}

void ObjectDeformPipeline::ComputeSmoothNormals(RenderContext& context, float smoothingAngle, uint32_t indexCount)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    PipelineBuffer* positions = deform.m_objectPositionBuffer;
    BaseShader* effect = m_sharedEffect;
    if (!deform.m_polygonIndexBuffer || !effect || !deform.m_polygonOffsetCountBuffer || !positions ||
        !deform.m_indexBuffer || indexCount == 0 || !effect->GetTechniqueByName("GenerateIndexedNormals"))
        return;
    const uint32_t passes = deform.m_indexCountBuffer ? std::max(deform.m_numMaterials, 1u) : 1u;
    const uint32_t polygonCount = deform.m_polygonOffsetCountBuffer->GetElementCount();
    const uint32_t vertexCount = positions->GetElementCount();
    D3D11::DrawIndirectArgumentBuffer* arguments = deform.m_indexCountBuffer ? DispatchArguments() : nullptr;
    if (deform.m_indexCountBuffer && (!arguments || !m_drawCallGenerator))
        return;

    VertexPolygonData lists;
    m_topologyGenerator.GenerateVertexPolygons(lists, context, deform.m_polygonOffsetCountBuffer,
                                               deform.m_polygonIndexBuffer, deform.m_polygonCountBuffer, polygonCount,
                                               vertexCount, deform.m_vertexCountBuffer);
    PipelineBuffer* polygonNormals =
        m_topologyGenerator.GeneratePolygonNormals(context, deform.m_polygonOffsetCountBuffer,
                                                   deform.m_polygonIndexBuffer, deform.m_polygonCountBuffer,
                                                   polygonCount, positions);
    PipelineBuffer* tangents = m_topologyGenerator.GeneratePolygonTangentsBinormals(
        context, deform.m_polygonOffsetCountBuffer, deform.m_polygonIndexBuffer, deform.m_polygonCountBuffer,
        polygonCount, positions, deform.m_polygonUVBuffers[0]);
    PipelineBuffer* normals = lists.m_vertexLists && lists.m_entries && polygonNormals ? PipelineBorrow(indexCount, 16) : nullptr;
    PipelineBuffer* cornerTangents = normals ? PipelineBorrow(indexCount, 16) : nullptr;
    if (normals && cornerTangents && PipelineSelect(effect, "GenerateIndexedNormals")) {
        const float threshold = SmoothingThreshold(smoothingAngle);
        if (D3D11::ShaderParam* table = effect->GetParameterBySemantic("SMOOTHINGANGLETABLE")) {
            float values[kSmoothingTableSize];
            std::fill(std::begin(values), std::end(values), threshold);
            table->SetFloatArray(values, kSmoothingTableSize);
        }
        effect->SetBySemantic("VERTEXBUFFER", positions);
        effect->SetBySemantic("NORMALBUFFER", polygonNormals);
        effect->SetBySemantic("TANGENTBINORMALBUFFER", tangents);
        effect->SetBySemantic("VERTEXPOLYGONLISTBUFFER", lists.m_vertexLists);
        effect->SetBySemantic("VERTEXPOLYGONINDEXBUFFER", lists.m_entries);
        effect->SetBySemantic("POLYGONSMOOTHGROUPBUFFER", deform.m_polygonSmoothGroupBuffer);
        effect->SetBySemantic("POLYGONMATERIALINDEXBUFFER", deform.m_polygonMaterialIndexBuffer);
        effect->SetBySemantic("REMAPINDEXBUFFER", deform.m_indexBuffer);
        effect->SetBySemantic("POLYGONLISTBUFFER", deform.m_polygonOffsetCountBuffer);
        effect->SetBySemantic("POLYGONINDEXBUFFER", deform.m_polygonIndexBuffer);
        effect->SetBySemantic("POINTCOUNT", indexCount);
        effect->SetBySemantic("USEREMAPPEDVERTICES", 0u);
        effect->SetBySemantic("INDEXCOUNTBUFFER", deform.m_indexCountBuffer);
        effect->SetBySemantic("INDEXOFFSETBUFFER", deform.m_indexOffsetBuffer);
        effect->SetBySemantic("USEINDEXCOUNTBUFFER", deform.m_indexCountBuffer ? 1u : 0u);
        effect->SetBySemantic("UVBUFFER", deform.m_indexedUVBuffers[0]);
        PipelineSetRW(*effect, "RWVERTEXBUFFER", normals);
        PipelineSetRW(*effect, "RWTANGENTBUFFER", cornerTangents);
        for (uint32_t pass = 0; pass < passes; ++pass) {
            effect->SetBySemantic("INDEXCOUNTINDEX", pass);
            BaseShader::SetFloatIfPresent(effect, "SMOOTHINGTHRESHOLD", threshold);
            if (arguments) {
                m_drawCallGenerator->GenerateDispatch(arguments, deform.m_indexCountBuffer, pass, kGroupSize,
                                                      kPipelineMaxDispatchElements);
                effect->DispatchComputeIndirect(context, *arguments);
            } else {
                effect->DispatchCompute(context, PipelineGroups(indexCount), 1, 1);
            }
        }
        deform.m_indexedNormalBuffer = normals;
        deform.m_indexedTangentBuffer = cornerTangents;
        normals = nullptr;
        cornerTangents = nullptr;
    }
    PipelineGiveBack(normals);
    PipelineGiveBack(cornerTangents);
    lists.Release();
    PipelineGiveBack(polygonNormals);
    PipelineGiveBack(tangents);
}

PipelineBuffer* ObjectDeformPipeline::GenerateBounds(RenderContext& context)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    PipelineBuffer* positions = deform.m_objectPositionBuffer;
    BaseShader* effect = m_sharedEffect;
    if (!positions || !effect || !PipelineSelect(effect, "GetBoundsGather"))
        return nullptr;
    const uint32_t n = positions->GetElementCount();
    const uint32_t g = PipelineGroups(n);
    PipelineBuffer* pairs[2] = {PipelineBorrow(2 * g, 12), PipelineBorrow(2 * g, 12)};
    PipelineBuffer* box = pairs[0] && pairs[1] ? PipelineBorrow(2, 16) : nullptr;
    if (box) {
        pairs[0]->ClearUAV(0);
        pairs[1]->ClearUAV(0);
        effect->SetBySemantic("POINTCOUNT", n);
        effect->SetBySemantic("VERTEXBUFFER", positions);
        PipelineSetRW(*effect, "RWMINMAXBUFFER", pairs[0]);
        effect->SetBySemantic("POINTCOUNTBUFFER", deform.m_vertexCountBuffer);
        effect->SetBySemantic("USEPOINTCOUNTBUFFER", deform.m_vertexCountBuffer ? 1u : 0u);
        effect->DispatchCompute(context, (n + 4095) / 4096, 1, 1);
        uint32_t current = 0;
        if (g >= 2 && PipelineSelect(effect, "GetBoundsReduceLevel")) {
            const uint32_t maxPasses =
                static_cast<uint32_t>(std::ceil(std::log(static_cast<double>(g)) / std::log(64.0)));
            uint32_t count = g;
            for (uint32_t pass = 0; pass < std::max(maxPasses, 1u); ++pass) {
                effect->SetBySemantic("MINMAXBUFFER", pairs[current]);
                PipelineSetRW(*effect, "RWMINMAXBUFFER", pairs[1 - current]);
                effect->SetBySemantic("MAXNUMBOUNDS", count);
                effect->DispatchCompute(context, (count + 4095) / 4096, 1, 1);
                const uint32_t read = count;
                count = PipelineGroups(count);
                current = 1 - current;
                if (read <= kGroupSize)
                    break;
            }
        }
        if (PipelineSelect(effect, "CopyBounds")) {
            effect->SetBySemantic("MINMAXBUFFER", pairs[current]);
            PipelineSetRW(*effect, "RWBOUNDSBUFFER", box);
            effect->DispatchCompute(context, 1, 1, 1);
        } else {
            PipelineGiveBack(box);
        }
    }
    PipelineGiveBack(pairs[0]);
    PipelineGiveBack(pairs[1]);
    return box;
}

// --- edge lines ---------------------------------------------------------------------------------

PipelineBuffer* ObjectDeformPipeline::GenerateEdgeLines(PipelineBuffer*& countBuffer, RenderContext& context,
                                                       bool keepLines)
{
    countBuffer = nullptr;
    ObjectDeformContext& deform = context.m_objectDeformContext;
    if (!deform.m_polygonOffsetCountBuffer || !deform.m_objectPositionBuffer)
        return nullptr;
    WingedEdgeData edges;
    m_topologyGenerator.GenerateWingedEdges(edges, context, deform.m_polygonOffsetCountBuffer,
                                            deform.m_polygonIndexBuffer, deform.m_polygonCountBuffer,
                                            deform.m_vertexCountBuffer, PipelineElements(deform.m_polygonOffsetCountBuffer),
                                            PipelineElements(deform.m_objectPositionBuffer));
    deform.m_wingedEdgeBuffer = edges.m_wingedEdges;
    deform.m_edgeCountBuffer = edges.m_edgeCounter;
    PipelineGiveBack(edges.m_vertexEdgeLists);
    PipelineGiveBack(edges.m_edges);
    PipelineBuffer* lines = edges.m_wingedEdges && edges.m_edgeCounter
                                ? m_topologyGenerator.GenerateLineEdgeIndices(context, edges.m_wingedEdges,
                                                                              edges.m_edgeCounter)
                                : nullptr;
    if (edges.m_edgeCounter && m_drawCallGenerator) {
        countBuffer = PipelineBorrow(4, 4);
        if (countBuffer)
            m_drawCallGenerator->MultiplyCountLiteral(countBuffer, edges.m_edgeCounter, 2, 0,
                                                      kPipelineMaxDispatchElements);
    }
    ObjectDeformerCleanupJob* job = m_buffers.GetJob();
    if (job->m_usageRefCount == 0 && context.m_renderManager)
        m_buffers.QueueJob(context, *context.m_renderManager);
    job->AddTemporary(edges.m_wingedEdges);
    job->AddTemporary(edges.m_edgeCounter);
    if (keepLines) {
        job->AddTemporary(lines);
        job->AddTemporary(countBuffer);
    }
    return lines;
}

} // namespace Orvane::Fwd
