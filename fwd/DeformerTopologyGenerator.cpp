#include "fwd/DeformerTopologyGenerator.h"

#include "Core/System/Log.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <initializer_list>
#include <vector>

namespace Orvane::Fwd {

namespace {

constexpr const char* kTopologyModule = "DeformerTopologyGenerator";

// Element limits of the indirect arguments: topology passes and drawing passes.
constexpr uint32_t kTopologyMaxElements = 0x400000;
constexpr uint32_t kTopologyMaxDrawElements = 0x10000000;
constexpr uint32_t kTopologyMaxIndexCount = 16777216;

SharedBuiltInEffect<BaseShader> g_topologyEffect("DeformerTopologyGeneratorShader");

// A process-wide dispatch argument buffer: made by the first holder, freed with the last.
class TopologySharedArguments {
public:
    D3D11::DrawIndirectArgumentBuffer* Acquire()
    {
        if (m_instance) {
            m_instance->AddRef();
            return m_instance;
        }
        auto* arguments = new D3D11::DrawIndirectArgumentBuffer();
        if (!arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, nullptr)) {
            arguments->Release();
            return nullptr;
        }
        m_instance = arguments;
        return arguments;
    }
    void Release(D3D11::DrawIndirectArgumentBuffer*& arguments)
    {
        if (!arguments)
            return;
        if (arguments == m_instance && arguments->GetRefCount() == 1)
            m_instance = nullptr;
        arguments->Release();
        arguments = nullptr;
    }
    D3D11::DrawIndirectArgumentBuffer* Get() const { return m_instance; }

private:
    D3D11::DrawIndirectArgumentBuffer* m_instance = nullptr;
};

TopologySharedArguments g_topologyArgumentsA;
TopologySharedArguments g_topologyArgumentsB;

D3D11::RenderTargetCache* TopologyCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

D3D11::StructuredBuffer* TopologyLock(uint32_t count, uint32_t stride)
{
    D3D11::RenderTargetCache* cache = TopologyCache();
    return cache && count > 0 ? cache->LockStructuredBuffer(count, stride, false, false) : nullptr;
}

D3D11::StructuredBuffer* TopologyLockCleared(uint32_t count, uint32_t stride)
{
    D3D11::StructuredBuffer* buffer = TopologyLock(count, stride);
    if (buffer)
        buffer->ClearUAV(0);
    return buffer;
}

void TopologyGiveBack(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = TopologyCache())
            cache->UnlockStructuredBuffer(buffer);
    buffer = nullptr;
}

void TopologyGiveBack(std::initializer_list<D3D11::StructuredBuffer**> buffers)
{
    for (D3D11::StructuredBuffer** buffer : buffers)
        TopologyGiveBack(*buffer);
}

uint32_t TopologyElements(const D3D11::StructuredBuffer* buffer) { return buffer ? buffer->GetElementCount() : 0; }

// Copies a small count buffer on the GPU.
void TopologyCopyCount(D3D11::StructuredBuffer* target, D3D11::StructuredBuffer* source)
{
    Gpu::Context* gpu = D3D11::RenderDevice::CurrentContext();
    if (gpu && target && source)
        gpu->CopyResource(target->GetBuffer(), source->GetBuffer());
}

// Every buffer the effect reads or writes; each operation starts from all of them unbound
// and its switches off, so that nothing of an earlier operation (or a buffer given back
// since) stays bound.
constexpr const char* kTopologyShaderViews[] = {
    "POLYGONOFFSETCOUNTBUFFER", "POLYGONINDEXBUFFER",     "POLYGONCOUNTBUFFER",
    "VERTEXCOUNTBUFFER",        "POLYGONMATERIALINDEXBUFFER", "VERTEXEDGECOUNTBUFFER",
    "VERTEXEDGEOFFSETCOUNTBUFFER", "EDGEBUFFER",          "WINGEDEDGEBUFFER",
    "EDGECOUNTBUFFER",          "SCANCOUNTBUFFER",        "SCANCOUNTBUFFER2",
    "VERTEXCONNECTIONBUFFER",   "VERTEXBUFFER",           "UVBUFFER",
    "UV2BUFFER",                "VERTEXCOLOURBUFFER",     "POLYGONMATERIALCOUNTSBUFFER",
    "POLYGONMATERIALOFFSETSBUFFER", "EDGEVERTEXOFFSETBUFFER", "POLYGONVERTEXOFFSETBUFFER",
    "POLYGONOUTPUTOFFSETBUFFER",
};
constexpr const char* kTopologyUnorderedViews[] = {
    "RWVERTEXEDGECOUNTBUFFER",   "RWVERTEXEDGEOFFSETCOUNTBUFFER", "RWCOUNTBUFFER",
    "RWVERTEXPOLYGONBUFFER",     "RWEDGEBUFFER",                  "RWWINGEDEDGEBUFFER",
    "RWSCANCOUNTBUFFER",         "RWVERTEXCONNECTIONBUFFER",      "RWVERTEXBUFFER",
    "RWUVBUFFER",                "RWUV2BUFFER",                   "RWVERTEXCOLOURBUFFER",
    "RWNORMALBUFFER",            "RWTANGENTBINORMALBUFFER",       "RWPOLYGONMATERIALCOUNTSBUFFER",
    "RWPOLYGONMATERIALOFFSETSBUFFER", "RWPOLYGONINDEXBUFFER",     "RWPOLYGONOFFSETCOUNTBUFFER",
    "RWCONNECTEDPOLYGONINDEXBUFFER",
};

void TopologySetView(BaseShader& effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    effect.SetBySemantic(semantic, buffer);
}

void TopologySetTarget(BaseShader& effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    effect.SetBySemantic(semantic, buffer ? buffer->GetUAV() : static_cast<Gpu::UnorderedAccessView*>(nullptr));
}

void TopologyUnbindAll(BaseShader& effect)
{
    for (const char* semantic : kTopologyShaderViews)
        TopologySetView(effect, semantic, nullptr);
    for (const char* semantic : kTopologyUnorderedViews)
        TopologySetTarget(effect, semantic, nullptr);
    effect.SetBySemantic("USEPOLYGONCOUNTBUFFER", 0u);
    effect.SetBySemantic("USEVERTEXCOUNTBUFFER", 0u);
    effect.SetBySemantic("USEVERTEXCOLOURBUFFER", 0u);
}

} // namespace

// --- result records -----------------------------------------------------------------------

void VertexPolygonData::Release() { TopologyGiveBack({&m_vertexLists, &m_entries}); }

void WingedEdgeData::Release() { TopologyGiveBack({&m_vertexEdgeLists, &m_edges, &m_wingedEdges, &m_edgeCounter}); }

void IndexBufferData::Release() { TopologyGiveBack({&m_indices, &m_indexCounts, &m_firstIndices, &m_counter, &m_uvs, &m_uvs2}); }

void SubdivisionData::Release()
{
    TopologyGiveBack({&m_polygons, &m_polygonIndices, &m_polygonCounter, &m_vertexCounter, &m_vertices, &m_colours,
              &m_vertexUVs, &m_cornerUVs});
}

// --- lifetime -----------------------------------------------------------------------------

DeformerTopologyGenerator::DeformerTopologyGenerator()
{
    m_sharedEffect = g_topologyEffect.Acquire();
    m_argumentsA = g_topologyArgumentsA.Acquire();
    m_argumentsB = g_topologyArgumentsB.Acquire();
}

DeformerTopologyGenerator::~DeformerTopologyGenerator()
{
    m_effect = nullptr;
    g_topologyEffect.Release(m_sharedEffect);
    g_topologyArgumentsA.Release(m_argumentsA);
    g_topologyArgumentsB.Release(m_argumentsB);
    if (m_drawCallGenerator)
        m_drawCallGenerator->Release();
    m_drawCallGenerator = nullptr;
}

BaseShader* DeformerTopologyGenerator::GetSharedEffect() { return g_topologyEffect.Get(); }
D3D11::DrawIndirectArgumentBuffer* DeformerTopologyGenerator::GetSharedArgumentsA() { return g_topologyArgumentsA.Get(); }
D3D11::DrawIndirectArgumentBuffer* DeformerTopologyGenerator::GetSharedArgumentsB() { return g_topologyArgumentsB.Get(); }

// --- pass plumbing ------------------------------------------------------------------------

bool DeformerTopologyGenerator::Begin()
{
    m_effect = m_sharedEffect;
    if (!m_effect || !TopologyCache())
        return false;
    if (!m_drawCallGenerator)
        m_drawCallGenerator = new D3D11::GenerateDrawCall();
    m_effect->SetBySemantic("MAXGROUPSPERDIMENSION", D3D11::GenerateDrawCall::GetMaxGroupsPerDimension());
    return true;
}

void DeformerTopologyGenerator::Run(RenderContext& context, const char* technique,
                                    D3D11::DrawIndirectArgumentBuffer* arguments, uint32_t elements)
{
    D3D11::ShaderTechnique* selected = m_effect->GetTechniqueByName(technique);
    if (!selected)
        return;
    if (arguments) {
        if (m_effect->SelectTechnique(selected))
            m_effect->DispatchComputeIndirect(context, *arguments);
        return;
    }
    const uint32_t groups = elements / kGroupSize + (elements % kGroupSize != 0 ? 1 : 0);
    if (groups == 0 || !m_effect->SelectTechnique(selected))
        return;
    uint32_t folded[3];
    D3D11::GenerateDrawCall::FoldGroups(groups, folded);
    m_effect->DispatchCompute(context, folded[0], folded[1], folded[2]);
}

D3D11::DrawIndirectArgumentBuffer* DeformerTopologyGenerator::Arguments(D3D11::DrawIndirectArgumentBuffer* target,
                                                                       D3D11::StructuredBuffer* countBuffer,
                                                                       uint32_t maxElements)
{
    if (!countBuffer || !target || !m_drawCallGenerator)
        return nullptr;
    m_drawCallGenerator->GenerateDispatch(target, countBuffer, 0, kGroupSize, maxElements);
    return target;
}

void DeformerTopologyGenerator::BindPolygonInputs(D3D11::StructuredBuffer* polygons, D3D11::StructuredBuffer* corners,
                                                  D3D11::StructuredBuffer* polygonCountBuffer, uint32_t polygonCount)
{
    TopologySetView(*m_effect, "POLYGONOFFSETCOUNTBUFFER", polygons);
    TopologySetView(*m_effect, "POLYGONINDEXBUFFER", corners);
    TopologySetView(*m_effect, "POLYGONCOUNTBUFFER", polygonCountBuffer);
    m_effect->SetBySemantic("USEPOLYGONCOUNTBUFFER", polygonCountBuffer ? 1u : 0u);
    m_effect->SetBySemantic("NUMPOLYGONS", polygonCount);
}

void DeformerTopologyGenerator::CountAndOffsetPerVertex(RenderContext& context, const char* countTechnique,
                                                        D3D11::StructuredBuffer* counts,
                                                        D3D11::StructuredBuffer* offsets,
                                                        D3D11::StructuredBuffer* counter,
                                                        D3D11::StructuredBuffer* polygonCountBuffer,
                                                        uint32_t polygonElements,
                                                        D3D11::StructuredBuffer* vertexCountBuffer, uint32_t vertexCount)
{
    BaseShader& effect = *m_effect;
    TopologySetTarget(effect, "RWVERTEXEDGECOUNTBUFFER", counts);
    Run(context, countTechnique, Arguments(m_argumentsA, polygonCountBuffer, kTopologyMaxElements), polygonElements);

    TopologySetTarget(effect, "RWVERTEXEDGECOUNTBUFFER", nullptr);
    TopologySetView(effect, "VERTEXEDGECOUNTBUFFER", counts);
    TopologySetTarget(effect, "RWVERTEXEDGEOFFSETCOUNTBUFFER", offsets);
    TopologySetTarget(effect, "RWCOUNTBUFFER", counter);
    Run(context, "GenerateVertexEdgeOffsets", Arguments(m_argumentsB, vertexCountBuffer, kTopologyMaxElements),
        vertexCount);

    // The counts start again from 0: the fill pass counts each vertex's entries as it
    // writes them at the vertex's offset.
    counts->ClearUAV(0);
    TopologySetView(effect, "VERTEXEDGECOUNTBUFFER", nullptr);
    TopologySetTarget(effect, "RWVERTEXEDGEOFFSETCOUNTBUFFER", nullptr);
    TopologySetTarget(effect, "RWVERTEXEDGECOUNTBUFFER", counts);
    TopologySetView(effect, "VERTEXEDGEOFFSETCOUNTBUFFER", offsets);
}

void DeformerTopologyGenerator::BindVertexCount(D3D11::StructuredBuffer* vertexCountBuffer, uint32_t vertexCount)
{
    TopologySetView(*m_effect, "VERTEXCOUNTBUFFER", vertexCountBuffer);
    m_effect->SetBySemantic("USEVERTEXCOUNTBUFFER", vertexCountBuffer ? 1u : 0u);
    m_effect->SetBySemantic("NUMVERTICES", vertexCount);
}

// --- prefix sum ---------------------------------------------------------------------------

D3D11::StructuredBuffer* DeformerTopologyGenerator::Scan(RenderContext& context, D3D11::StructuredBuffer* counts)
{
    if (!counts || counts->GetElementCount() == 0 || !Begin())
        return nullptr;
    BaseShader& effect = *m_effect;
    std::vector<D3D11::StructuredBuffer*> levels{counts};
    const auto giveBackLevels = [&] {
        for (size_t i = 1; i < levels.size(); ++i)
            TopologyGiveBack(levels[i]);
    };
    TopologySetView(effect, "SCANCOUNTBUFFER2", nullptr);
    // Up: each group of 64 entries sums into one entry of the next level.
    while (levels.back()->GetElementCount() > kGroupSize) {
        const uint32_t size = levels.back()->GetElementCount();
        D3D11::StructuredBuffer* next = TopologyLock((size + kGroupSize - 1) / kGroupSize, 4);
        if (!next) {
            giveBackLevels();
            return nullptr;
        }
        TopologySetView(effect, "SCANCOUNTBUFFER", levels.back());
        TopologySetTarget(effect, "RWSCANCOUNTBUFFER", next);
        Run(context, "ScanCount", nullptr, size);
        levels.push_back(next);
    }
    // The top level in one group, then down level by level adding the scanned level above.
    D3D11::StructuredBuffer* above = TopologyLock(levels.back()->GetElementCount(), 4);
    if (!above) {
        giveBackLevels();
        return nullptr;
    }
    TopologySetView(effect, "SCANCOUNTBUFFER", levels.back());
    TopologySetTarget(effect, "RWSCANCOUNTBUFFER", above);
    Run(context, "SumScanCount", nullptr, levels.back()->GetElementCount());
    if (levels.size() > 1)
        TopologyGiveBack(levels.back());
    levels.pop_back();
    while (!levels.empty()) {
        D3D11::StructuredBuffer* level = levels.back();
        D3D11::StructuredBuffer* scanned = TopologyLock(level->GetElementCount(), 4);
        if (!scanned) {
            TopologyGiveBack(above);
            giveBackLevels();
            return nullptr;
        }
        TopologySetView(effect, "SCANCOUNTBUFFER", level);
        TopologySetView(effect, "SCANCOUNTBUFFER2", above);
        TopologySetTarget(effect, "RWSCANCOUNTBUFFER", scanned);
        Run(context, "AddScanCount", nullptr, level->GetElementCount());
        TopologyGiveBack(above);
        if (levels.size() > 1)
            TopologyGiveBack(levels.back());
        levels.pop_back();
        above = scanned;
    }
    TopologySetView(effect, "SCANCOUNTBUFFER", nullptr);
    TopologySetView(effect, "SCANCOUNTBUFFER2", nullptr);
    TopologySetTarget(effect, "RWSCANCOUNTBUFFER", nullptr);
    return above;
}

// --- vertex polygon lists -----------------------------------------------------------------

void DeformerTopologyGenerator::GenerateVertexPolygons(VertexPolygonData& result, RenderContext& context,
                                                       D3D11::StructuredBuffer* polygons,
                                                       D3D11::StructuredBuffer* corners,
                                                       D3D11::StructuredBuffer* polygonCountBuffer,
                                                       uint32_t polygonCount, uint32_t vertexCount,
                                                       D3D11::StructuredBuffer* vertexCountBuffer)
{
    if (!Begin() || !polygons || !corners)
        return;
    BaseShader& effect = *m_effect;
    TopologyUnbindAll(effect);
    BindPolygonInputs(polygons, corners, polygonCountBuffer, polygonCount);
    BindVertexCount(vertexCountBuffer, vertexCount);
    const uint32_t polygonElements = TopologyElements(polygons);
    D3D11::StructuredBuffer* counts = TopologyLockCleared(R1024(vertexCount), 4);
    D3D11::StructuredBuffer* offsets = TopologyLock(R1024(vertexCount), 8);
    D3D11::StructuredBuffer* counter = TopologyLockCleared(1, 4);
    D3D11::StructuredBuffer* entries = TopologyLock(R1024(TopologyElements(corners)), 4);
    if (!counts || !offsets || !counter || !entries) {
        TopologyGiveBack({&counts, &offsets, &counter, &entries});
        return;
    }
    CountAndOffsetPerVertex(context, "CountVertexPolygons", counts, offsets, counter, polygonCountBuffer, polygonElements,
                            vertexCountBuffer, vertexCount);
    TopologySetTarget(effect, "RWVERTEXPOLYGONBUFFER", entries);
    Run(context, "GenerateVertexPolygons", Arguments(m_argumentsA, polygonCountBuffer, kTopologyMaxElements),
        polygonElements);
    TopologyUnbindAll(effect);

    result.m_vertexLists = offsets;
    result.m_entries = entries;
    TopologyGiveBack({&counts, &counter});
}

// --- edges --------------------------------------------------------------------------------

void DeformerTopologyGenerator::GenerateWingedEdges(WingedEdgeData& result, RenderContext& context,
                                                    D3D11::StructuredBuffer* polygons,
                                                    D3D11::StructuredBuffer* corners,
                                                    D3D11::StructuredBuffer* polygonCountBuffer,
                                                    D3D11::StructuredBuffer* vertexCountBuffer,
                                                    uint32_t polygonCount, uint32_t vertexCount)
{
    if (!Begin() || !polygons || !corners)
        return;
    BaseShader& effect = *m_effect;
    TopologyUnbindAll(effect);
    BindPolygonInputs(polygons, corners, polygonCountBuffer, polygonCount);
    BindVertexCount(vertexCountBuffer, vertexCount);
    const uint32_t polygonElements = TopologyElements(polygons);
    const uint32_t vertexCapacity = R64(vertexCount);
    const uint32_t edgeCapacity = R64(TopologyElements(corners));
    D3D11::StructuredBuffer* counts = TopologyLockCleared(vertexCapacity, 4);
    D3D11::StructuredBuffer* offsets = TopologyLock(vertexCapacity, 8);
    D3D11::StructuredBuffer* counter = TopologyLockCleared(4, 4);
    D3D11::StructuredBuffer* rawEdges = TopologyLock(edgeCapacity, sizeof(TopologyEdge));
    D3D11::StructuredBuffer* edges = TopologyLock(edgeCapacity, sizeof(TopologyEdge));
    D3D11::StructuredBuffer* wingedEdges = TopologyLock(edgeCapacity, 16);
    D3D11::StructuredBuffer* lists = TopologyLockCleared(vertexCapacity, 8);
    if (!counts || !offsets || !counter || !rawEdges || !edges || !wingedEdges || !lists) {
        TopologyGiveBack({&counts, &offsets, &counter, &rawEdges, &edges, &wingedEdges, &lists});
        return;
    }
    CountAndOffsetPerVertex(context, "CountVertexEdges", counts, offsets, counter, polygonCountBuffer, polygonElements,
                            vertexCountBuffer, vertexCount);
    TopologySetTarget(effect, "RWEDGEBUFFER", rawEdges);
    Run(context, "GenerateEdges", Arguments(m_argumentsA, polygonCountBuffer, kTopologyMaxElements),
        polygonElements);

    // The lists of vertices past the count stay empty (the sort reads every list).
    counter->ClearUAV(0);
    TopologySetTarget(effect, "RWVERTEXEDGECOUNTBUFFER", nullptr);
    TopologySetView(effect, "VERTEXEDGECOUNTBUFFER", counts);
    TopologySetView(effect, "EDGEBUFFER", rawEdges);
    TopologySetTarget(effect, "RWEDGEBUFFER", edges);
    TopologySetTarget(effect, "RWWINGEDEDGEBUFFER", wingedEdges);
    TopologySetTarget(effect, "RWVERTEXEDGEOFFSETCOUNTBUFFER", lists);
    Run(context, "CompactEdges", Arguments(m_argumentsB, vertexCountBuffer, kTopologyMaxElements), vertexCount);
    TopologyUnbindAll(effect);

    result.m_vertexEdgeLists = lists;
    result.m_edges = edges;
    result.m_wingedEdges = wingedEdges;
    result.m_edgeCounter = counter;
    TopologyGiveBack({&offsets, &rawEdges, &counts});
}

void DeformerTopologyGenerator::SortEdges(WingedEdgeData& data, RenderContext& context)
{
    if (!Begin() || !data.m_vertexEdgeLists || !data.m_edges || !data.m_wingedEdges)
        return;
    BaseShader& effect = *m_effect;
    TopologyUnbindAll(effect);
    const uint32_t lists = TopologyElements(data.m_vertexEdgeLists);
    D3D11::StructuredBuffer* counts = TopologyLock(lists, 4);
    if (!counts)
        return;
    TopologySetView(effect, "VERTEXEDGEOFFSETCOUNTBUFFER", data.m_vertexEdgeLists);
    TopologySetTarget(effect, "RWSCANCOUNTBUFFER", counts);
    Run(context, "BeginCountVertexEdges", nullptr, lists);
    TopologySetTarget(effect, "RWSCANCOUNTBUFFER", nullptr);
    D3D11::StructuredBuffer* offsets = Scan(context, counts);
    TopologyGiveBack(counts);
    D3D11::StructuredBuffer* newLists = TopologyLock(lists, 8);
    D3D11::StructuredBuffer* newEdges = TopologyLock(TopologyElements(data.m_edges), data.m_edges->GetStride());
    if (!offsets || !newLists || !newEdges) {
        TopologyGiveBack({&offsets, &newLists, &newEdges});
        return;
    }
    TopologySetView(effect, "VERTEXEDGEOFFSETCOUNTBUFFER", data.m_vertexEdgeLists);
    TopologySetView(effect, "SCANCOUNTBUFFER", offsets);
    TopologySetTarget(effect, "RWVERTEXEDGEOFFSETCOUNTBUFFER", newLists);
    TopologySetView(effect, "EDGEBUFFER", data.m_edges);
    TopologySetTarget(effect, "RWEDGEBUFFER", newEdges);
    TopologySetTarget(effect, "RWWINGEDEDGEBUFFER", data.m_wingedEdges);
    Run(context, "CompactEdgesSorted", nullptr, lists);
    TopologyUnbindAll(effect);

    TopologyGiveBack({&data.m_vertexEdgeLists, &data.m_edges, &offsets});
    data.m_vertexEdgeLists = newLists;
    data.m_edges = newEdges;
}

D3D11::StructuredBuffer* DeformerTopologyGenerator::GenerateLineEdgeIndices(RenderContext& context,
                                                                           D3D11::StructuredBuffer* wingedEdges,
                                                                           D3D11::StructuredBuffer* edgeCounter)
{
    if (!Begin() || !wingedEdges || !edgeCounter)
        return nullptr;
    BaseShader& effect = *m_effect;
    TopologyUnbindAll(effect);
    const uint32_t edges = TopologyElements(wingedEdges);
    D3D11::StructuredBuffer* indices = TopologyLock(2 * edges, 4);
    if (!indices)
        return nullptr;
    TopologySetView(effect, "WINGEDEDGEBUFFER", wingedEdges);
    TopologySetView(effect, "EDGECOUNTBUFFER", edgeCounter);
    TopologySetTarget(effect, "RWPOLYGONINDEXBUFFER", indices);
    Run(context, "GenerateLineEdgeIndices", nullptr, edges);
    TopologyUnbindAll(effect);
    return indices;
}

// --- smoothing and spring connections -----------------------------------------------------

void DeformerTopologyGenerator::GenerateVertexSmoothingConnections(VertexPolygonData& result, RenderContext& context,
                                                                   const WingedEdgeData& edges, uint32_t vertexCount)
{
    if (!Begin() || !edges.m_edges || !edges.m_edgeCounter)
        return;
    BaseShader& effect = *m_effect;
    TopologyUnbindAll(effect);
    m_effect->SetBySemantic("NUMVERTICES", vertexCount);
    const uint32_t edgeElements = TopologyElements(edges.m_edges);
    D3D11::StructuredBuffer* counts = TopologyLockCleared(R1024(vertexCount), 4);
    D3D11::StructuredBuffer* offsets = TopologyLock(R1024(vertexCount), 8);
    D3D11::StructuredBuffer* counter = TopologyLockCleared(4, 4);
    D3D11::StructuredBuffer* connections = TopologyLock(2 * edgeElements, 4);
    D3D11::StructuredBuffer* entries = TopologyLock(2 * edgeElements, 4);
    D3D11::StructuredBuffer* lists = TopologyLock(R1024(vertexCount), 8);
    if (!counts || !offsets || !counter || !connections || !entries || !lists) {
        TopologyGiveBack({&counts, &offsets, &counter, &connections, &entries, &lists});
        return;
    }
    TopologySetView(effect, "EDGEBUFFER", edges.m_edges);
    TopologySetView(effect, "EDGECOUNTBUFFER", edges.m_edgeCounter);
    TopologySetTarget(effect, "RWVERTEXEDGECOUNTBUFFER", counts);
    Run(context, "CountConnectedVertices", Arguments(m_argumentsA, edges.m_edgeCounter, kTopologyMaxElements),
        edgeElements);

    TopologySetTarget(effect, "RWVERTEXEDGECOUNTBUFFER", nullptr);
    TopologySetView(effect, "VERTEXEDGECOUNTBUFFER", counts);
    TopologySetTarget(effect, "RWVERTEXEDGEOFFSETCOUNTBUFFER", offsets);
    TopologySetTarget(effect, "RWCOUNTBUFFER", counter);
    Run(context, "GenerateConnectedVertexOffsets", nullptr, vertexCount);

    counts->ClearUAV(0);
    TopologySetView(effect, "VERTEXEDGECOUNTBUFFER", nullptr);
    TopologySetTarget(effect, "RWVERTEXEDGEOFFSETCOUNTBUFFER", nullptr);
    TopologySetTarget(effect, "RWVERTEXEDGECOUNTBUFFER", counts);
    TopologySetView(effect, "VERTEXEDGEOFFSETCOUNTBUFFER", offsets);
    TopologySetTarget(effect, "RWVERTEXCONNECTIONBUFFER", connections);
    Run(context, "GenerateVertexEdges", Arguments(m_argumentsA, edges.m_edgeCounter, kTopologyMaxElements),
        edgeElements);

    TopologySetTarget(effect, "RWVERTEXEDGECOUNTBUFFER", nullptr);
    TopologySetView(effect, "VERTEXCONNECTIONBUFFER", connections);
    TopologySetTarget(effect, "RWVERTEXCONNECTIONBUFFER", entries);
    TopologySetTarget(effect, "RWVERTEXEDGEOFFSETCOUNTBUFFER", lists);
    Run(context, "GenerateVertexSmoothingConnections", nullptr, vertexCount);
    TopologyUnbindAll(effect);

    result.m_vertexLists = lists;
    result.m_entries = entries;
    TopologyGiveBack({&counts, &offsets, &counter, &connections});
}

void DeformerTopologyGenerator::GenerateSprings(VertexPolygonData& result, RenderContext& context,
                                                const WingedEdgeData& edges, uint32_t vertexCount,
                                                D3D11::StructuredBuffer* polygons, D3D11::StructuredBuffer* corners,
                                                D3D11::StructuredBuffer* polygonCountBuffer, uint32_t polygonCount)
{
    if (!Begin() || !edges.m_edges || !edges.m_edgeCounter || !polygons || !corners)
        return;
    BaseShader& effect = *m_effect;
    TopologyUnbindAll(effect);
    BindPolygonInputs(polygons, corners, polygonCountBuffer, polygonCount);
    m_effect->SetBySemantic("NUMVERTICES", vertexCount);
    const uint32_t edgeElements = TopologyElements(edges.m_edges);
    const uint32_t polygonElements = TopologyElements(polygons);
    D3D11::StructuredBuffer* counts = TopologyLockCleared(R1024(vertexCount), 4);
    D3D11::StructuredBuffer* offsets = TopologyLock(R1024(vertexCount), 8);
    D3D11::StructuredBuffer* counter = TopologyLockCleared(4, 4);
    D3D11::StructuredBuffer* connections = TopologyLock(2 * edgeElements, 4);
    if (!counts || !offsets || !counter || !connections) {
        TopologyGiveBack({&counts, &offsets, &counter, &connections});
        return;
    }
    TopologySetView(effect, "EDGEBUFFER", edges.m_edges);
    TopologySetView(effect, "EDGECOUNTBUFFER", edges.m_edgeCounter);
    TopologySetTarget(effect, "RWVERTEXEDGECOUNTBUFFER", counts);
    Run(context, "CountConnectedVertices", Arguments(m_argumentsA, edges.m_edgeCounter, kTopologyMaxElements),
        edgeElements);
    Run(context, "CountConnectedPolygonSprings",
        Arguments(m_argumentsA, polygonCountBuffer, kTopologyMaxElements), polygonElements);

    TopologySetTarget(effect, "RWVERTEXEDGECOUNTBUFFER", nullptr);
    TopologySetView(effect, "VERTEXEDGECOUNTBUFFER", counts);
    TopologySetTarget(effect, "RWVERTEXEDGEOFFSETCOUNTBUFFER", offsets);
    TopologySetTarget(effect, "RWCOUNTBUFFER", counter);
    Run(context, "GenerateConnectedVertexOffsets", nullptr, vertexCount);

    counts->ClearUAV(0);
    TopologySetView(effect, "VERTEXEDGECOUNTBUFFER", nullptr);
    TopologySetTarget(effect, "RWVERTEXEDGEOFFSETCOUNTBUFFER", nullptr);
    TopologySetTarget(effect, "RWVERTEXEDGECOUNTBUFFER", counts);
    TopologySetView(effect, "VERTEXEDGEOFFSETCOUNTBUFFER", offsets);
    TopologySetTarget(effect, "RWVERTEXCONNECTIONBUFFER", connections);
    Run(context, "GenerateEdgeSprings", Arguments(m_argumentsA, edges.m_edgeCounter, kTopologyMaxElements),
        edgeElements);
    Run(context, "GenerateConnectedPolygonSprings",
        Arguments(m_argumentsA, polygonCountBuffer, kTopologyMaxElements), polygonElements);
    TopologyUnbindAll(effect);

    result.m_vertexLists = offsets;
    result.m_entries = connections;
    TopologyGiveBack({&counts, &counter});
}

// --- polygon normals and tangents ---------------------------------------------------------

D3D11::StructuredBuffer* DeformerTopologyGenerator::GeneratePolygonNormals(RenderContext& context,
                                                                          D3D11::StructuredBuffer* polygons,
                                                                          D3D11::StructuredBuffer* corners,
                                                                          D3D11::StructuredBuffer* polygonCountBuffer,
                                                                          uint32_t polygonCount,
                                                                          D3D11::StructuredBuffer* positions)
{
    if (!Begin() || !polygons || !corners || !positions)
        return nullptr;
    BaseShader& effect = *m_effect;
    TopologyUnbindAll(effect);
    BindPolygonInputs(polygons, corners, polygonCountBuffer, polygonCount);
    D3D11::StructuredBuffer* normals = TopologyLock(R1024(TopologyElements(polygons)), 16);
    if (!normals)
        return nullptr;
    TopologySetView(effect, "VERTEXBUFFER", positions);
    TopologySetTarget(effect, "RWNORMALBUFFER", normals);
    Run(context, "GeneratePolygonNormals", Arguments(m_argumentsA, polygonCountBuffer, kTopologyMaxDrawElements),
        TopologyElements(polygons));
    TopologyUnbindAll(effect);
    return normals;
}

D3D11::StructuredBuffer* DeformerTopologyGenerator::GeneratePolygonTangentsBinormals(
    RenderContext& context, D3D11::StructuredBuffer* polygons, D3D11::StructuredBuffer* corners,
    D3D11::StructuredBuffer* polygonCountBuffer, uint32_t polygonCount, D3D11::StructuredBuffer* positions,
    D3D11::StructuredBuffer* cornerUVs)
{
    if (!Begin() || !polygons || !corners || !positions || !cornerUVs)
        return nullptr;
    BaseShader& effect = *m_effect;
    TopologyUnbindAll(effect);
    BindPolygonInputs(polygons, corners, polygonCountBuffer, polygonCount);
    D3D11::StructuredBuffer* tangents = TopologyLock(R1024(TopologyElements(polygons)), 24);
    if (!tangents)
        return nullptr;
    TopologySetView(effect, "VERTEXBUFFER", positions);
    TopologySetView(effect, "UVBUFFER", cornerUVs);
    TopologySetTarget(effect, "RWTANGENTBINORMALBUFFER", tangents);
    Run(context, "GeneratePolygonTangentsBinormals", Arguments(m_argumentsA, polygonCountBuffer, kTopologyMaxDrawElements),
        TopologyElements(polygons));
    TopologyUnbindAll(effect);
    return tangents;
}

// --- index buffers ------------------------------------------------------------------------

void DeformerTopologyGenerator::GenerateIndexBuffer(IndexBufferData& result, RenderContext& context,
                                                    D3D11::StructuredBuffer* polygons,
                                                    D3D11::StructuredBuffer* corners,
                                                    D3D11::StructuredBuffer* polygonCountBuffer,
                                                    D3D11::StructuredBuffer* materials, uint32_t polygonCount,
                                                    D3D11::StructuredBuffer* uvs, D3D11::StructuredBuffer* uvs2,
                                                    uint32_t materialCount)
{
    if (!Begin() || !polygons || !corners)
        return;
    if (materialCount > kMaxMaterials && !m_materialLimitLogged) {
        m_materialLimitLogged = true;
        ORV_LOG(1, kTopologyModule) << "Layer has " << materialCount << " materials; only " << kMaxMaterials
                            << " can be drawn, the rest draw with material " << (kMaxMaterials - 1) << ".";
    }
    BaseShader& effect = *m_effect;
    TopologyUnbindAll(effect);
    BindPolygonInputs(polygons, corners, polygonCountBuffer, polygonCount);
    TopologySetView(effect, "POLYGONMATERIALINDEXBUFFER", materials);
    TopologySetView(effect, "UVBUFFER", uvs);
    TopologySetView(effect, "UV2BUFFER", uvs2 ? uvs2 : uvs);
    const uint32_t polygonElements = TopologyElements(polygons);
    const uint32_t indexCapacity = R1024(3 * TopologyElements(corners));
    const bool multiMaterial =
        materialCount >= 2 && materials && effect.GetTechniqueByName("CountTrisPerMaterial") != nullptr;

    D3D11::StructuredBuffer* counts = nullptr;
    D3D11::StructuredBuffer* offsets = nullptr;
    if (multiMaterial) {
        counts = TopologyLockCleared(kMaxMaterials, 4);
        offsets = TopologyLockCleared(kMaxMaterials, 4);
        if (!counts || !offsets) {
            TopologyGiveBack({&counts, &offsets});
            return;
        }
        TopologySetTarget(effect, "RWPOLYGONMATERIALCOUNTSBUFFER", counts);
        Run(context, "CountTrisPerMaterial", Arguments(m_argumentsA, polygonCountBuffer, kTopologyMaxDrawElements),
            polygonElements);
        TopologySetTarget(effect, "RWPOLYGONMATERIALCOUNTSBUFFER", nullptr);
        TopologySetView(effect, "POLYGONMATERIALCOUNTSBUFFER", counts);
        TopologySetTarget(effect, "RWPOLYGONMATERIALOFFSETSBUFFER", offsets);
        Run(context, "GenerateMaterialTriOffsets", nullptr, kGroupSize);
        TopologySetView(effect, "POLYGONMATERIALCOUNTSBUFFER", nullptr);
        TopologySetTarget(effect, "RWPOLYGONMATERIALOFFSETSBUFFER", nullptr);
    }
    D3D11::StructuredBuffer* indices = TopologyLock(indexCapacity, 4);
    D3D11::StructuredBuffer* counter = TopologyLockCleared(kMaxMaterials, 4);
    D3D11::StructuredBuffer* uvOut = uvs ? TopologyLock(indexCapacity, 8) : nullptr;
    D3D11::StructuredBuffer* uvOut2 = uvs && uvs2 ? TopologyLock(indexCapacity, 8) : nullptr;
    D3D11::StructuredBuffer* indexCounts = multiMaterial ? nullptr : TopologyLockCleared(4, 4);
    if (!indices || !counter || (uvs && !uvOut) || (uvs && uvs2 && !uvOut2) || (!multiMaterial && !indexCounts)) {
        TopologyGiveBack({&counts, &offsets, &indices, &counter, &uvOut, &uvOut2, &indexCounts});
        return;
    }
    TopologySetTarget(effect, "RWPOLYGONINDEXBUFFER", indices);
    TopologySetTarget(effect, "RWCOUNTBUFFER", counter);
    TopologySetTarget(effect, "RWUVBUFFER", uvOut);
    TopologySetTarget(effect, "RWUV2BUFFER", uvOut2);
    TopologySetView(effect, "POLYGONMATERIALOFFSETSBUFFER", offsets);
    const char* technique = nullptr;
    if (multiMaterial) {
        counts->ClearUAV(0);
        TopologySetTarget(effect, "RWPOLYGONMATERIALCOUNTSBUFFER", counts);
        technique = uvs ? "GenerateIndexAndUvBufferMultiMaterial" : "GenerateIndexBufferMultiMaterial";
    } else {
        technique = uvs ? "GenerateIndexAndUvBuffer" : "GenerateIndexBuffer";
    }
    Run(context, technique, Arguments(m_argumentsA, polygonCountBuffer, kTopologyMaxDrawElements), polygonElements);
    TopologyUnbindAll(effect);

    if (!multiMaterial)
        m_drawCallGenerator->MultiplyCountLiteral(indexCounts, counter, 3, 0, kTopologyMaxIndexCount);
    result.m_indices = indices;
    result.m_indexCounts = multiMaterial ? counts : indexCounts;
    result.m_firstIndices = offsets;
    result.m_counter = counter;
    result.m_uvs = uvOut;
    result.m_uvs2 = uvOut2;
}

void DeformerTopologyGenerator::GenerateIndexBufferLines(IndexBufferData& result, RenderContext& context,
                                                         D3D11::StructuredBuffer* polygons,
                                                         D3D11::StructuredBuffer* corners,
                                                         D3D11::StructuredBuffer* polygonCountBuffer,
                                                         D3D11::StructuredBuffer* materials, uint32_t polygonCount,
                                                         D3D11::StructuredBuffer* uvs)
{
    if (!Begin() || !polygons || !corners)
        return;
    BaseShader& effect = *m_effect;
    TopologyUnbindAll(effect);
    BindPolygonInputs(polygons, corners, polygonCountBuffer, polygonCount);
    TopologySetView(effect, "POLYGONMATERIALINDEXBUFFER", materials);
    TopologySetView(effect, "UVBUFFER", uvs);
    D3D11::StructuredBuffer* indices = TopologyLock(R1024(3 * TopologyElements(corners)), 4);
    D3D11::StructuredBuffer* counter = TopologyLockCleared(kMaxMaterials, 4);
    D3D11::StructuredBuffer* indexCounts = TopologyLockCleared(4, 4);
    if (!indices || !counter || !indexCounts) {
        TopologyGiveBack({&indices, &counter, &indexCounts});
        return;
    }
    TopologySetTarget(effect, "RWPOLYGONINDEXBUFFER", indices);
    TopologySetTarget(effect, "RWCOUNTBUFFER", counter);
    Run(context, "GenerateIndexBufferLines", Arguments(m_argumentsA, polygonCountBuffer, kTopologyMaxDrawElements),
        TopologyElements(polygons));
    TopologyUnbindAll(effect);
    m_drawCallGenerator->MultiplyCountLiteral(indexCounts, counter, 2, 0, kTopologyMaxIndexCount);
    result.m_indices = indices;
    result.m_indexCounts = indexCounts;
    result.m_counter = counter;
}

// --- polygon neighbours and subdivision ---------------------------------------------------

D3D11::StructuredBuffer* DeformerTopologyGenerator::GeneratePolygonNeighbours(
    RenderContext& context, D3D11::StructuredBuffer* polygons, D3D11::StructuredBuffer* corners,
    D3D11::StructuredBuffer* polygonCountBuffer, D3D11::StructuredBuffer* vertexCountBuffer, uint32_t polygonCount,
    uint32_t vertexCount)
{
    if (!Begin() || !polygons || !corners)
        return nullptr;
    WingedEdgeData edges;
    GenerateWingedEdges(edges, context, polygons, corners, polygonCountBuffer, vertexCountBuffer, polygonCount,
                        vertexCount);
    D3D11::StructuredBuffer* neighbours = edges.m_edges ? TopologyLock(TopologyElements(corners), 4) : nullptr;
    if (!neighbours) {
        edges.Release();
        return nullptr;
    }
    BaseShader& effect = *m_effect;
    TopologyUnbindAll(effect);
    BindPolygonInputs(polygons, corners, polygonCountBuffer, polygonCount);
    m_effect->SetBySemantic("NUMVERTICES", vertexCount);
    TopologySetView(effect, "EDGEBUFFER", edges.m_edges);
    TopologySetView(effect, "EDGECOUNTBUFFER", edges.m_edgeCounter);
    TopologySetView(effect, "VERTEXEDGEOFFSETCOUNTBUFFER", edges.m_vertexEdgeLists);
    TopologySetTarget(effect, "RWCONNECTEDPOLYGONINDEXBUFFER", neighbours);
    Run(context, "GeneratePolygonNeighbours", Arguments(m_argumentsA, polygonCountBuffer, kTopologyMaxElements),
        polygonCount);
    TopologyUnbindAll(effect);
    edges.Release();
    return neighbours;
}

void DeformerTopologyGenerator::Subdivide(SubdivisionData& result, RenderContext& context,
                                          D3D11::StructuredBuffer* polygons, D3D11::StructuredBuffer* corners,
                                          D3D11::StructuredBuffer* polygonCountBuffer,
                                          D3D11::StructuredBuffer* positions, D3D11::StructuredBuffer* colours,
                                          D3D11::StructuredBuffer* vertexUVs, D3D11::StructuredBuffer*& cornerUVs,
                                          D3D11::StructuredBuffer* vertexCountBuffer, uint32_t polygonCount,
                                          uint32_t vertexCount)
{
    if (!Begin() || !polygons || !corners || !positions || !vertexUVs || !cornerUVs)
        return;
    WingedEdgeData edges;
    GenerateWingedEdges(edges, context, polygons, corners, polygonCountBuffer, vertexCountBuffer, polygonCount,
                        vertexCount);
    SortEdges(edges, context);
    if (!edges.m_edges || !edges.m_vertexEdgeLists) {
        edges.Release();
        return;
    }
    const uint32_t edgeElements = TopologyElements(edges.m_edges);
    const uint32_t polygonElements = TopologyElements(polygons);
    const uint32_t cornerElements = TopologyElements(corners);
    const uint32_t newVertexCapacity = edgeElements + polygonElements + vertexCount;

    SubdivisionData out;
    out.m_vertices = TopologyLock(newVertexCapacity, 16);
    out.m_vertexUVs = TopologyLock(newVertexCapacity, 8);
    out.m_colours = colours ? TopologyLock(newVertexCapacity, 4) : nullptr;
    out.m_vertexCounter = TopologyLockCleared(4, 4);
    out.m_polygonCounter = TopologyLockCleared(4, 4);
    out.m_polygons = TopologyLock(cornerElements, 8);
    out.m_polygonIndices = TopologyLock(4 * cornerElements, 4);
    out.m_cornerUVs = TopologyLock(4 * cornerElements, 8);
    D3D11::StructuredBuffer* edgeVertexOffset = TopologyLock(4, 4);
    D3D11::StructuredBuffer* polygonVertexOffset = TopologyLock(4, 4);
    D3D11::StructuredBuffer* outputCounts = TopologyLock(polygonElements, 4);
    if (!out.m_vertices || !out.m_vertexUVs || (colours && !out.m_colours) || !out.m_vertexCounter ||
        !out.m_polygonCounter || !out.m_polygons || !out.m_polygonIndices || !out.m_cornerUVs || !edgeVertexOffset ||
        !polygonVertexOffset || !outputCounts) {
        out.Release();
        TopologyGiveBack({&edgeVertexOffset, &polygonVertexOffset, &outputCounts});
        edges.Release();
        return;
    }

    BaseShader& effect = *m_effect;
    TopologyUnbindAll(effect);
    BindPolygonInputs(polygons, corners, polygonCountBuffer, polygonCount);
    m_effect->SetBySemantic("NUMVERTICES", vertexCount);
    m_effect->SetBySemantic("USEVERTEXCOLOURBUFFER", colours ? 1u : 0u);
    TopologySetView(effect, "VERTEXBUFFER", positions);
    TopologySetView(effect, "UVBUFFER", vertexUVs);
    TopologySetView(effect, "VERTEXCOLOURBUFFER", colours);
    TopologySetView(effect, "VERTEXCOUNTBUFFER", vertexCountBuffer);
    TopologySetView(effect, "EDGEBUFFER", edges.m_edges);
    TopologySetView(effect, "EDGECOUNTBUFFER", edges.m_edgeCounter);
    TopologySetView(effect, "VERTEXEDGEOFFSETCOUNTBUFFER", edges.m_vertexEdgeLists);

    // New vertices: the copied ones, then one per edge, then one per polygon.
    TopologySetTarget(effect, "RWVERTEXBUFFER", out.m_vertices);
    TopologySetTarget(effect, "RWUVBUFFER", out.m_vertexUVs);
    TopologySetTarget(effect, "RWVERTEXCOLOURBUFFER", out.m_colours);
    TopologySetTarget(effect, "RWCOUNTBUFFER", out.m_vertexCounter);
    Run(context, "CopyVertices", nullptr, vertexCount);
    TopologyCopyCount(edgeVertexOffset, out.m_vertexCounter);
    TopologySetView(effect, "EDGEVERTEXOFFSETBUFFER", edgeVertexOffset);
    Run(context, "SubdivideEdgeVertices", nullptr, edgeElements);
    TopologyCopyCount(polygonVertexOffset, out.m_vertexCounter);
    TopologySetView(effect, "POLYGONVERTEXOFFSETBUFFER", polygonVertexOffset);
    Run(context, "SubdividePolygonVertices", nullptr, polygonElements);

    // New polygons: one quadrilateral per corner, placed by the scan of their counts.
    TopologySetTarget(effect, "RWVERTEXBUFFER", nullptr);
    TopologySetTarget(effect, "RWVERTEXCOLOURBUFFER", nullptr);
    TopologySetTarget(effect, "RWCOUNTBUFFER", out.m_polygonCounter);
    TopologySetTarget(effect, "RWPOLYGONOFFSETCOUNTBUFFER", out.m_polygons);
    TopologySetTarget(effect, "RWPOLYGONINDEXBUFFER", out.m_polygonIndices);
    TopologySetTarget(effect, "RWUVBUFFER", out.m_cornerUVs);
    TopologySetView(effect, "UVBUFFER", cornerUVs);
    TopologySetTarget(effect, "RWSCANCOUNTBUFFER", outputCounts);
    Run(context, "CountSubdivPolygonIndices", nullptr, polygonElements);
    TopologySetTarget(effect, "RWSCANCOUNTBUFFER", nullptr);
    D3D11::StructuredBuffer* outputOffsets = Scan(context, outputCounts);
    TopologySetView(effect, "POLYGONOUTPUTOFFSETBUFFER", outputOffsets);
    if (outputOffsets)
        Run(context, "SubdividePolygons", nullptr, polygonElements);
    TopologyUnbindAll(effect);

    TopologyGiveBack({&outputCounts, &outputOffsets, &edgeVertexOffset, &polygonVertexOffset});
    edges.Release();
    result = out;
}

} // namespace Orvane::Fwd
