#include "fwd/ProbeLightingNode.h"

#include "Core/System/Log.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ComputePass.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/EnvironmentMapNode.h"
#include "fwd/EnvmapTileApply.h"
#include "fwd/PointCacheNode.h"
#include "fwd/ProbeGridNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderElement.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/View.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orvane::Fwd {

namespace ProbeLightingShared {

using ComputePass::Cache;
using ComputePass::Dispatch;
using ComputePass::TimerScope;

constexpr const char* kModule = "ProbeLightingNode";

SharedBuiltInEffect<BaseShader> g_effect("ProbeLightingShader");
BaseGeometry* g_quad = nullptr;
BaseGeometry* g_sphere = nullptr;

// One reference more on the shared geometry, made by `make` on first use.
template <typename Make>
BaseGeometry* AcquireGeometry(BaseGeometry*& shared, Make make)
{
    if (shared) {
        shared->AddRef();
        return shared;
    }
    shared = make();
    return shared;
}

void ReleaseGeometry(BaseGeometry*& shared, BaseGeometry*& held)
{
    if (!held)
        return;
    if (held == shared && held->GetRefCount() == 1)
        shared = nullptr;
    held->Release();
    held = nullptr;
}

void GiveBack(D3D11::TextureArray*& atlas)
{
    if (!atlas)
        return;
    if (D3D11::RenderTargetCache* cache = Cache())
        cache->UnlockTextureArray(atlas);
    atlas = nullptr;
}

void ReleaseBuffer(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

// Makes the buffer at `count` elements (re-made when its count differs) and writes `data`;
// no buffer is made for zero elements.
void WriteBuffer(D3D11::StructuredBuffer*& buffer, uint32_t count, uint32_t stride, const void* data)
{
    if (count == 0)
        return;
    if (buffer && buffer->GetElementCount() != count)
        ReleaseBuffer(buffer);
    if (!buffer) {
        buffer = new D3D11::StructuredBuffer();
        if (!buffer->Create(count, stride, true, false, data))
            ReleaseBuffer(buffer);
        return;
    }
    if (void* mapped = buffer->Lock(true)) {
        std::memcpy(mapped, data, size_t(count) * stride);
        buffer->Unlock();
    }
}

void SetTextureArray(BaseShader& effect, const char* semantic, D3D11::TextureArray* array)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetTextureArray(array);
}

// Whether a child takes part at the context's time.
bool IsActiveChild(const Scenegraph::BaseNode* child, double time)
{
    return child && child->m_enabled && child->IsActiveAtTime(time);
}

} // namespace ProbeLightingShared

namespace PLS = ProbeLightingShared;


// ---- jobs ----------------------------------------------------------------------------------

ProbeLightingProbeMapRenderJob::~ProbeLightingProbeMapRenderJob() = default;

void ProbeLightingProbeMapRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    if (!m_node)
        return;
    m_node->GatherProbes(&context);
    if (m_node->m_numProbesTotal == 0)
        return;
    m_node->GeneratePoints(&context);
    if (m_node->GetPointCacheNode())
        m_node->GenerateProbeMapsFromPoints(context, renderManager);
    else
        m_node->GenerateProbeMapsFromCubes(context, renderManager);
}

ProbeLightingRenderJob::ProbeLightingRenderJob(ProbeLightingNode* node)
    : m_node(node)
{
}

ProbeLightingRenderJob::~ProbeLightingRenderJob() = default;

void ProbeLightingRenderJob::ApplyLayerLighting(RenderContext& context, RenderManager& renderManager, RenderLayer& layer)
{
    if (m_node)
        m_node->ApplyLayerLighting(context, renderManager, layer);
}

void ProbeLightingRenderJob::ApplyRayResultLighting(D3D11::StructuredBuffer* output, RenderContext& context,
                                                    RenderManager& renderManager, D3D11::StructuredBuffer* samples,
                                                    D3D11::StructuredBuffer* sampleCount, RenderLayer& layer,
                                                    uint32_t sampleKind)
{
    if (m_node)
        m_node->ApplyRayResultLighting(output, context, renderManager, samples, sampleCount, layer, sampleKind);
}

// ---- node ----------------------------------------------------------------------------------

ProbeLightingNode::ProbeLightingNode()
{
    m_pointCacheInput.AddAcceptedType(PointCacheNode::kTypeId);
    m_environmentMapInput.AddAcceptedType(EnvironmentMapNode::kTypeId);
    m_lightingJob = new ProbeLightingRenderJob(this);
    m_probeMapJob = new ProbeLightingProbeMapRenderJob(this);
    if (D3D11::RenderDevice::GetD3D11Instance()) {
        m_defaultShader = PLS::g_effect.Acquire();
        m_quadGeometry = PLS::AcquireGeometry(PLS::g_quad, [] { return CreateQuadGeometry(false, false, false); });
        m_sphereGeometry = PLS::AcquireGeometry(PLS::g_sphere, [] { return CreateSphereGeometry(16, 16, false, 1.0f); });
        m_generateDrawCall = new D3D11::GenerateDrawCall();
    }
    m_shader = m_defaultShader;
}

ProbeLightingNode::~ProbeLightingNode()
{
    ReleaseAtlases();
    PLS::g_effect.Release(m_defaultShader);
    m_shader = nullptr;
    PLS::ReleaseGeometry(PLS::g_quad, m_quadGeometry);
    PLS::ReleaseGeometry(PLS::g_sphere, m_sphereGeometry);
    if (m_probeMapJob) {
        m_probeMapJob->m_node = nullptr;
        m_probeMapJob->Release();
        m_probeMapJob = nullptr;
    }
    if (m_lightingJob) {
        m_lightingJob->m_node = nullptr;
        m_lightingJob->Release();
        m_lightingJob = nullptr;
    }
    if (m_generateDrawCall) {
        m_generateDrawCall->Release();
        m_generateDrawCall = nullptr;
    }
    for (D3D11::DrawIndirectArgumentBuffer** args : {&m_dispatchArgs, &m_pointDispatchArgs})
        if (*args) {
            (*args)->Release();
            *args = nullptr;
        }
    PLS::ReleaseBuffer(m_probePositionBuffer);
    PLS::ReleaseBuffer(m_gridParamBuffer);
    PLS::ReleaseBuffer(m_gridInvTransformBuffer);
    PLS::ReleaseBuffer(m_gridTransformBuffer);
}

uint32_t ProbeLightingNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_affectedObjectsInput);
    out.Add(&m_pointCacheInput);
    out.Add(&m_environmentMapInput);
    return Node::GetInputs(out);
}

uint32_t ProbeLightingNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_specularBrightness);
    out.Add(&m_diffuseBrightness);
    return out.GetCount();
}

bool ProbeLightingNode::OnInactive()
{
    ReleaseAtlases();
    m_numProbesRendered = 0;
    return Node::OnInactive();
}

void ProbeLightingNode::ReleaseAtlases()
{
    PLS::GiveBack(m_probeDepthMapAtlas);
    PLS::GiveBack(m_probeMapAtlas);
    PLS::GiveBack(m_probeDiffuseMapAtlas);
}

void ProbeLightingNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    std::fill(std::begin(m_excludedObjectMask), std::end(m_excludedObjectMask), 0u);
    std::fill(std::begin(m_requiredObjectMask), std::end(m_requiredObjectMask), 0u);
    m_targetLayer = context.m_currentRenderLayer;
    if (!m_enabled)
        return;
    if (!m_shader)
        m_shader = m_defaultShader;
    if (!m_shader)
        return;
    if (RenderPass* main = manager.FindRenderPass(kMainPass))
        main->AddPreJob(context, m_probeMapJob);
    m_lightingJob->AddRenderLayer(context.m_currentRenderLayer);
    manager.AddLightingJob(m_lightingJob);

    if (m_showProbes == 0 || m_numProbesTotal == 0 || !m_sphereGeometry)
        return;
    context.m_world = Core::Matrix4();
    context.UpdateWorldMatrices();
    EffectDrawcall* drawcall = manager.AddEffectDrawcall(context, m_sphereGeometry, m_shader);
    if (!drawcall)
        return;
    drawcall->m_boundsTest = 0;
    drawcall->m_ownerNode = this;
    drawcall->m_callback = &ProbeLightingNode::DrawProbesCallback;
    drawcall->m_callbackData = this;
    drawcall->m_techniqueName = "ProbeDisplay";
    drawcall->m_technique = m_shader->GetTechniqueByName("ProbeDisplay");
}

void ProbeLightingNode::DrawProbesCallback(RenderContext& context, void* node)
{
    if (node)
        static_cast<ProbeLightingNode*>(node)->DrawProbes(context);
}

void ProbeLightingNode::DrawProbes(RenderContext& context)
{
    if (!m_shader)
        m_shader = m_defaultShader;
    if (!m_shader || !m_sphereGeometry || !m_probeMapAtlas || !m_probeDiffuseMapAtlas)
        return;
    BaseShader& effect = *m_shader;
    D3D11::ShaderTechnique* points = effect.GetTechniqueByName("ProbeDisplay");
    D3D11::ShaderTechnique* grids = effect.GetTechniqueByName("ProbeGridDisplay");
    PLS::SetTextureArray(effect, "PROBEMAPATLAS", m_probeMapAtlas);
    PLS::SetTextureArray(effect, "PROBEDIFFUSEMAPATLAS", m_probeDiffuseMapAtlas);
    effect.SetBySemantic("SHOWPROBES", m_showProbes);
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic("PROBEDISPLAYRADIUS"))
        p->SetFloat(m_probeDisplayRadius);
    effect.SetBySemantic("NUMPROBESTOTAL", m_numProbesTotal);
    if (points && m_probePositionBuffer && m_numProbes != 0) {
        effect.SetBySemantic("PROBEPOSITIONBUFFER", m_probePositionBuffer);
        effect.SetBySemantic("NUMPROBES", m_numProbes);
        if (effect.SelectTechnique(points))
            m_sphereGeometry->DrawInstanced(context, effect, nullptr, m_numProbes);
    }
    if (grids && !m_gridParams.empty() && !m_gridTransforms.empty() && m_numGrids != 0) {
        effect.SetBySemantic("NUMGRIDS", m_numGrids);
        // Grid probes are numbered after the point probes.
        effect.SetBySemantic("NUMPROBES", m_numProbes);
        if (!effect.SelectTechnique(grids))
            return;
        for (uint32_t j = 0; j < m_numGrids; ++j) {
            const uint32_t* params = &m_gridParams[size_t(j) * 4];
            // Only the grid's probes that own a slice are drawn.
            const uint64_t count = std::min<uint64_t>(uint64_t(params[0]) * params[1] * params[2],
                                                      m_numProbesTotal - std::min(params[3], m_numProbesTotal));
            if (count == 0)
                continue;
            effect.SetBySemantic("GRIDDISPLAYINDEX", j);
            m_sphereGeometry->DrawInstanced(context, effect, nullptr, static_cast<uint32_t>(count));
        }
    }
}

// ---- gathering -----------------------------------------------------------------------------

void ProbeLightingNode::GatherProbes(RenderContext* context)
{
    if (!context)
        ORV_LOG_AT(2, PLS::kModule, __LINE__, "renderContext != 0");
    const double time = context ? context->m_time : 0.0;

    std::vector<Scenegraph::BaseNode*> points;
    std::vector<ProbeGridNode*> grids;
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!PLS::IsActiveChild(child, time))
            continue;
        if (child->IsKindOf(ProbeGridNode::kTypeId))
            grids.push_back(static_cast<ProbeGridNode*>(child));
        else
            points.push_back(child);
    }

    // Only the probes below kMaxProbes get a slice; the point probes come first.
    const uint32_t pointCount = static_cast<uint32_t>(std::min<size_t>(points.size(), kMaxProbes));
    m_probePositions.clear();
    m_probePositions.reserve(size_t(pointCount) * 3);
    for (uint32_t i = 0; i < pointCount; ++i) {
        const Core::Matrix4& world = points[i]->m_world;
        m_probePositions.insert(m_probePositions.end(), {world.m[3][0], world.m[3][1], world.m[3][2]});
    }
    m_numProbes = pointCount;

    m_gridParams.clear();
    m_gridTransforms.clear();
    m_gridInvTransforms.clear();
    uint64_t running = points.size();
    for (ProbeGridNode* grid : grids) {
        const uint64_t count = uint64_t(grid->m_width) * grid->m_height * grid->m_depth;
        if (running < kMaxProbes && count != 0) {
            Core::Matrix4 inverse;
            Core::MatrixInverse(inverse, grid->m_world, false);
            m_gridTransforms.push_back(grid->m_world);
            m_gridInvTransforms.push_back(inverse);
            m_gridParams.insert(m_gridParams.end(),
                                {grid->m_width, grid->m_height, grid->m_depth, static_cast<uint32_t>(running)});
        }
        running += count;
    }
    m_numGrids = static_cast<uint32_t>(m_gridTransforms.size());
    m_numProbesTotal = static_cast<uint32_t>(std::min<uint64_t>(running, kMaxProbes));
}

PointCacheNode* ProbeLightingNode::FindPointCacheNode(RenderContext* context) const
{
    return PointCacheNode::FindForConsumer(m_pointCacheInput, context);
}

D3D11::TextureArray* ProbeLightingNode::GetEnvironmentCube(RenderContext* context) const
{
    if (!context)
        return nullptr;
    EnvironmentMapNode* found = nullptr;
    for (uint32_t i = 0; i < m_environmentMapInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_environmentMapInput.GetNode(i);
        if (!node || !node->IsKindOf(EnvironmentMapNode::kTypeId))
            continue;
        auto* map = static_cast<EnvironmentMapNode*>(node);
        if (map->m_enabled && map->IsActiveAtTime(context->m_time))
            found = map;
    }
    return found ? found->GetCube() : nullptr;
}

void ProbeLightingNode::GeneratePoints(RenderContext* context)
{
    PLS::TimerScope timer("ProbeLighting_GeneratePoints");
    m_pointCacheNode = FindPointCacheNode(context);
    if (!m_pointCacheNode)
        return;
    if (m_pointCacheNode->m_pointBuffer) {
        m_pointBuffer = m_pointCacheNode->m_pointBuffer;
        m_pointCountBuffer = m_pointCacheNode->m_pointCountCopy;
        if (!m_pointCountBuffer)
            ORV_LOG_AT(2, PLS::kModule, __LINE__, "m_pointCountBuffer != 0");
        if (!m_pointDispatchArgs) {
            m_pointDispatchArgs = new D3D11::DrawIndirectArgumentBuffer();
            if (!m_pointDispatchArgs->CreateForDispatch()) {
                m_pointDispatchArgs->Release();
                m_pointDispatchArgs = nullptr;
            }
        }
        if (m_generateDrawCall && m_pointDispatchArgs && m_pointCountBuffer)
            m_generateDrawCall->GenerateDispatch2Literal(m_pointDispatchArgs, m_pointCountBuffer, 1, 0,
                                                         kPointsPerGroup, 0xFFFFFFFFu);
    }
    if (m_shader) {
        m_shader->SetBySemantic("POINTCACHELIGHTRESULTBUFFER", m_pointCacheNode->m_lightResultBuffer);
        m_shader->SetBySemantic("POINTBUFFER", m_pointBuffer);
        m_shader->SetBySemantic("POINTCOUNTBUFFER", m_pointCountBuffer);
    }
}

// ---- evaluation ----------------------------------------------------------------------------

void ProbeLightingNode::BindProbeParameters(RenderContext& context, RenderManager& renderManager)
{
    (void)context;
    if (!m_shader)
        return;
    BaseShader& effect = *m_shader;
    uint32_t mask[4];
    ComputeAffectedObjectMask(m_affectedObjectsInput, &renderManager, mask);
    for (int w = 0; w < 4; ++w)
        mask[w] &= ~m_excludedObjectMask[w];
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic("AFFECTINGOBJECTMASK"))
        p->SetRawValue(mask, sizeof mask);
    effect.SetBySemantic("MATERIALPARAMETERSBUFFER", renderManager.GetMaterialParametersBuffer());
    effect.SetBySemantic("RENDEREDMATERIALPARAMETERSBUFFER", renderManager.GetMaterialParametersBuffer());
    BindProbeLayout(effect);
    // The depth maps keep probes behind walls from lighting the surfaces in front of them.
    PLS::SetTextureArray(effect, "PROBEDEPTHMAPATLAS", m_probeDepthMapAtlas);
    effect.SetBySemantic("DISPATCHFOLDWIDTH", D3D11::GenerateDrawCall::GetMaxGroupsPerDimension());
    effect.SetBySemantic("NUMMIPS", m_probeMapAtlas ? m_probeMapAtlas->GetMipLevels() : 0u);
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic("SPECULARBRIGHTNESS"))
        p->SetFloat(m_specularBrightness.m_value);
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic("DIFFUSEBRIGHTNESS"))
        p->SetFloat(m_diffuseBrightness.m_value);
}

void ProbeLightingNode::ApplyLayerLighting(RenderContext& context, RenderManager& renderManager, RenderLayer& layer)
{
    if (!m_shader || renderManager.m_usedLayers.GetCount() == 0)
        return;
    if (!context.m_currentRenderLayer)
        context.m_currentRenderLayer = *renderManager.m_usedLayers.At(0);
    // The renderer lights its layers one after another without making each current: the
    // layer it names is the one to light, so that every layer gets its probe light once.
    EvaluateProbeLighting(context, renderManager, layer);
}

void ProbeLightingNode::EvaluateProbeLighting(RenderContext& context, RenderManager& renderManager, RenderLayer& layer)
{
    D3D11::RenderTargetCache* cache = PLS::Cache();
    if (!m_shader || !layer.m_normalBuffer || !layer.m_tileInfoBuffer || (!m_probeMapAtlas && !m_probeDiffuseMapAtlas) ||
        !cache || !m_generateDrawCall)
        return;
    BaseShader& effect = *m_shader;
    BindProbeParameters(context, renderManager);
    layer.BindBuffers(context, effect);
    context.m_world = m_world;
    context.UpdateWorldMatrices();
    // Pixels carry their material: the table names the object drawn with each slot.
    D3D11::StructuredBuffer* materialObjects = EnvmapTiles::BindMaterialObjects(effect, renderManager);

    PLS::TimerScope timer("EvaluateProbeLighting");
    const uint32_t tiles = std::max(layer.m_tileInfoBuffer->GetElementCount(), 1u);
    D3D11::StructuredBuffer* activeTiles = cache->LockStructuredBuffer(tiles, 4, false, true);
    D3D11::RawBuffer* raw = activeTiles ? cache->LockRawBuffer(16) : nullptr;
    if (activeTiles && raw) {
        activeTiles->ResetCounter();
        effect.SetBySemantic("RWACTIVETILEBUFFER", activeTiles->GetUAV());
        if (D3D11::ShaderTechnique* analyse = effect.GetTechniqueByName("AnalyseTiles"))
            if (layer.GetTileDispatchArgs() && effect.SelectTechnique(analyse))
                effect.DispatchComputeIndirect(context, *layer.GetTileDispatchArgs());
        effect.SetBySemantic("RWACTIVETILEBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
        if (!m_dispatchArgs) {
            m_dispatchArgs = new D3D11::DrawIndirectArgumentBuffer();
            if (!m_dispatchArgs->CreateForDispatch()) {
                m_dispatchArgs->Release();
                m_dispatchArgs = nullptr;
            }
        }
        if (m_dispatchArgs) {
            // One group per active tile; the count stays on the GPU, and the kernel reads it
            // too, since counts past the per-dimension group limit are folded.
            activeTiles->CopyCounterToRawBuffer(raw);
            m_generateDrawCall->GenerateDispatchRaw(m_dispatchArgs, raw, 1, 0x400000u);
            effect.SetBySemantic("ACTIVETILEBUFFER", activeTiles);
            D3D11::ShaderParam* count = effect.GetParameterBySemantic("ACTIVETILECOUNTBUFFER");
            if (count)
                count->SetRawBuffer(raw);
            if (D3D11::ShaderTechnique* evaluate = effect.GetTechniqueByName("EvaluateProbeLightingOctahedral"))
                if (effect.SelectTechnique(evaluate))
                    effect.DispatchComputeIndirect(context, *m_dispatchArgs);
            effect.SetBySemantic("ACTIVETILEBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
            if (count)
                count->SetRawBuffer(nullptr);
        }
    }
    if (raw)
        cache->UnlockRawBuffer(raw);
    if (activeTiles)
        cache->UnlockStructuredBuffer(activeTiles);
    EnvmapTiles::ReleaseMaterialObjects(effect, materialObjects);
}

void ProbeLightingNode::ApplyRayResultLighting(D3D11::StructuredBuffer* output, RenderContext& context,
                                               RenderManager& renderManager, D3D11::StructuredBuffer* samples,
                                               D3D11::StructuredBuffer* sampleCount, RenderLayer& layer,
                                               uint32_t sampleKind)
{
    if (!m_shader || !output || (!m_probeMapAtlas && !m_probeDiffuseMapAtlas))
        return;
    BaseShader& effect = *m_shader;
    BindProbeParameters(context, renderManager);
    layer.BindBuffers(context, effect);
    context.m_world = m_world;
    context.UpdateWorldMatrices();
    const bool points = sampleKind == 1;
    effect.SetBySemantic("DEFERREDGBUFFER", points ? nullptr : samples);
    effect.SetBySemantic("DEFERREDPBGIGBUFFER", points ? samples : nullptr);
    effect.SetBySemantic("USEPBGIBUFFER", points ? 1u : 0u);
    // The kernels stop at the GPU count, and place points with their cache's grid.
    effect.SetBySemantic("DEFERREDGCOUNTBUFFER", sampleCount);
    if (points)
        if (const PointCacheNode* cache = FindPointCacheOfBuffer(context, samples))
            effect.SetBySemantic("GRIDTOWORLD", cache->m_gridToWorld);
    effect.SetBySemantic("RWLIGHTINGMSAABUFFER", output->GetUAV());
    effect.SetBySemantic("RENDERTARGETWIDTH", samples ? samples->GetElementCount() : 0u);
    effect.SetBySemantic("RENDERTARGETHEIGHT", 1u);
    D3D11::ShaderTechnique* evaluate = effect.GetTechniqueByName("EvaluateProbeLightingOctahedralCSBuffers");
    if (evaluate && sampleCount && m_generateDrawCall && !m_dispatchArgs) {
        m_dispatchArgs = new D3D11::DrawIndirectArgumentBuffer();
        if (!m_dispatchArgs->CreateForDispatch()) {
            m_dispatchArgs->Release();
            m_dispatchArgs = nullptr;
        }
    }
    if (evaluate && sampleCount && m_generateDrawCall && m_dispatchArgs) {
        m_generateDrawCall->GenerateDispatch(m_dispatchArgs, sampleCount, 0, kRayResultsPerGroup, 0x400000u);
        if (effect.SelectTechnique(evaluate))
            effect.DispatchComputeIndirect(context, *m_dispatchArgs);
    }
    // The shared effect keeps no view of the caller's buffers.
    effect.SetBySemantic("DEFERREDGBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    effect.SetBySemantic("DEFERREDPBGIGBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    effect.SetBySemantic("DEFERREDGCOUNTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    effect.SetBySemantic("RWLIGHTINGMSAABUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
}

const PointCacheNode* ProbeLightingNode::FindPointCacheOfBuffer(const RenderContext& context,
                                                                const D3D11::StructuredBuffer* points) const
{
    if (!points)
        return nullptr;
    if (m_pointCacheNode && m_pointCacheNode->m_pointBuffer == points)
        return m_pointCacheNode;
    for (uint32_t i = 0; i < context.m_pointCaches.GetCount(); ++i) {
        Scenegraph::BaseNode* node = *context.m_pointCaches.At(i);
        if (node && node->IsKindOf(PointCacheNode::kTypeId) &&
            static_cast<const PointCacheNode*>(node)->m_pointBuffer == points)
            return static_cast<const PointCacheNode*>(node);
    }
    return nullptr;
}

// ---- rules ---------------------------------------------------------------------------------

ProbeLightingNode::PointRenderStep ProbeLightingNode::PlanPointRenders(uint32_t offset, uint32_t rendersPerFrame,
                                                                       uint32_t total, uint32_t numProbes)
{
    PointRenderStep step;
    const uint32_t n = std::min(total, rendersPerFrame);
    if (n == total) {
        step.m_all = true;
        step.m_mapIndexOffset = 0;
        step.m_numProbes = numProbes;
        step.m_nextOffset = offset;
        return step;
    }
    step.m_mapIndexOffset = offset;
    step.m_numProbes = n;
    step.m_nextOffset = static_cast<uint32_t>((uint64_t(offset) + n) % total);
    return step;
}

void ProbeLightingNode::ComputeAffectedObjectMask(const ObjectNodeInput& objects, const RenderManager* renderManager,
                                                  uint32_t mask[4])
{
    std::fill(mask, mask + 4, 0u);
    if (!renderManager)
        return;
    if (objects.GetConnectionCount() == 0) {
        std::fill(mask, mask + 4, ~0u);
        return;
    }
    for (uint32_t c = 0; c < objects.GetConnectionCount(); ++c) {
        const Core::BaseNode* connected = objects.GetNode(c);
        if (!connected)
            continue;
        for (uint32_t i = 0; i < renderManager->m_allElements.GetCount(); ++i) {
            const RenderElement* element = *renderManager->m_allElements.At(i);
            if (!element || !element->m_ownerNode)
                continue;
            const int32_t index = element->GetObjectIndex();
            if (index < 0 || index >= 128)
                continue;
            bool match = element->m_ownerNode == connected;
            if (!match)
                if (const auto* owner = dynamic_cast<const Scenegraph::BaseNode*>(element->m_ownerNode))
                    match = owner->m_sourceNodeLink == connected;
            if (match)
                mask[index / 32] |= 1u << (index % 32);
        }
    }
}

bool ProbeLightingNode::ShouldSkipGeneration(const RenderManager& renderManager) const
{
    if (std::all_of(std::begin(m_requiredObjectMask), std::end(m_requiredObjectMask),
                    [](uint32_t w) { return w == 0; }))
        return false;
    uint32_t mask[4];
    ComputeAffectedObjectMask(m_affectedObjectsInput, &renderManager, mask);
    if (std::all_of(mask, mask + 4, [](uint32_t w) { return w == ~0u; }))
        for (int w = 0; w < 4; ++w)
            mask[w] = static_cast<uint32_t>(renderManager.m_objectIdMask[w / 2] >> (32 * (w % 2)));
    for (int w = 0; w < 4; ++w)
        if ((mask[w] & m_requiredObjectMask[w]) != m_requiredObjectMask[w])
            return false;
    return m_numProbesRendered >= m_numProbes;
}

void ProbeLightingNode::ReleaseMismatchedAtlases()
{
    const uint32_t d = m_probeMapSize;
    const bool hdrChanged = static_cast<int64_t>(m_hdr) != m_allocatedHdr;
    const auto check = [&](D3D11::TextureArray*& atlas, uint32_t size) {
        if (!atlas)
            return;
        const auto& desc = atlas->GetDesc();
        if (hdrChanged || desc.Width != size || desc.Height != size || desc.ArraySize != m_numProbesTotal)
            PLS::GiveBack(atlas);
    };
    check(m_probeDepthMapAtlas, d);
    check(m_probeMapAtlas, 2 * d);
    check(m_probeDiffuseMapAtlas, 2 * d);
}

bool ProbeLightingNode::MakeAtlases()
{
    D3D11::RenderTargetCache* cache = PLS::Cache();
    if (!cache || m_numProbesTotal == 0)
        return false;
    const int32_t d = static_cast<int32_t>(m_probeMapSize);
    const uint32_t t = m_numProbesTotal;
    D3D11::TextureArray* depth = m_probeDepthMapAtlas;
    D3D11::TextureArray* map = m_probeMapAtlas;
    D3D11::TextureArray* diffuse = m_probeDiffuseMapAtlas;
    const auto giveBackNew = [&] {
        if (depth != m_probeDepthMapAtlas)
            PLS::GiveBack(depth);
        if (map != m_probeMapAtlas)
            PLS::GiveBack(map);
        if (diffuse != m_probeDiffuseMapAtlas)
            PLS::GiveBack(diffuse);
    };
    if (!depth) {
        depth = cache->LockTextureArray(d, d, t, Gpu::FORMAT_R32_TYPELESS, Gpu::FORMAT_R32_UINT, false, 1, true, 0, 0);
        if (!depth) {
            giveBackNew();
            return false;
        }
        if (!depth->ClearUAV(0)) {
            giveBackNew();
            return false;
        }
    }
    if (!map) {
        uint32_t mips = 1;
        for (uint32_t s = 2 * m_probeMapSize; s > 1; s >>= 1)
            ++mips;
        const uint32_t format = m_hdr ? Gpu::FORMAT_R16G16B16A16_FLOAT : Gpu::FORMAT_R8G8B8A8_UNORM;
        map = cache->LockTextureArray(2 * d, 2 * d, t, format, format, false, mips, true,
                                      Gpu::RESOURCE_MISC_GENERATE_MIPS,
                                      Gpu::BIND_RENDER_TARGET | Gpu::BIND_SHADER_RESOURCE);
        if (!map) {
            giveBackNew();
            return false;
        }
    }
    if (!diffuse) {
        const uint32_t format = m_hdr ? Gpu::FORMAT_R16G16B16A16_FLOAT : Gpu::FORMAT_R16G16B16A16_UNORM;
        diffuse = cache->LockTextureArray(2 * d, 2 * d, t, format, format, false, 1, true, 0, 0);
        if (!diffuse) {
            giveBackNew();
            return false;
        }
    }
    m_probeDepthMapAtlas = depth;
    m_probeMapAtlas = map;
    m_probeDiffuseMapAtlas = diffuse;
    m_allocatedHdr = static_cast<int32_t>(m_hdr);
    return true;
}

void ProbeLightingNode::UploadProbeBuffers()
{
    if (m_numProbes != 0) {
        std::vector<float> positions(size_t(m_numProbes) * 4, 0.0f);
        for (uint32_t i = 0; i < m_numProbes; ++i)
            std::copy_n(&m_probePositions[size_t(i) * 3], 3, &positions[size_t(i) * 4]);
        PLS::WriteBuffer(m_probePositionBuffer, m_numProbes, 16, positions.data());
    }
    if (m_numGrids == 0)
        return;
    PLS::WriteBuffer(m_gridParamBuffer, m_numGrids, 16, m_gridParams.data());
    std::vector<Core::Matrix4> transposed(m_numGrids);
    for (uint32_t g = 0; g < m_numGrids; ++g)
        transposed[g] = m_gridInvTransforms[g].Transposed();
    PLS::WriteBuffer(m_gridInvTransformBuffer, m_numGrids, 64, transposed.data());
    for (uint32_t g = 0; g < m_numGrids; ++g)
        transposed[g] = m_gridTransforms[g].Transposed();
    PLS::WriteBuffer(m_gridTransformBuffer, m_numGrids, 64, transposed.data());
}

void ProbeLightingNode::BindProbeLayout(BaseShader& effect) const
{
    effect.SetBySemantic("PROBEPOSITIONBUFFER", m_probePositionBuffer);
    effect.SetBySemantic("NUMGRIDS", m_numGrids);
    effect.SetBySemantic("GRIDPARAMBUFFER", m_gridParamBuffer);
    effect.SetBySemantic("GRIDINVTRANSFORMBUFFER", m_gridInvTransformBuffer);
    effect.SetBySemantic("GRIDTRANSFORMBUFFER", m_gridTransformBuffer);
    effect.SetBySemantic("PROBEMAPSIZE", m_probeMapSize);
    PLS::SetTextureArray(effect, "PROBEMAPATLAS", m_probeMapAtlas);
    PLS::SetTextureArray(effect, "PROBEDIFFUSEMAPATLAS", m_probeDiffuseMapAtlas);
    effect.SetBySemantic("NUMPROBES", m_numProbes);
    effect.SetBySemantic("NUMPROBESTOTAL", m_numProbesTotal);
}

void ProbeLightingNode::BindProbeResources(BaseShader& effect) const
{
    BindProbeLayout(effect);
    effect.SetBySemantic("RWPROBEMAPATLAS", m_probeMapAtlas ? m_probeMapAtlas->GetUAV() : nullptr);
    effect.SetBySemantic("RWPROBEDEPTHMAPATLAS", m_probeDepthMapAtlas ? m_probeDepthMapAtlas->GetUAV() : nullptr);
}

// ---- cube path -----------------------------------------------------------------------------

void ProbeLightingNode::GetCubeCaptureMatrices(const float position[3], Core::Matrix4 faces[6])
{
    // 90 degrees square, near 0.002, far 210, w from z.
    const float depthScale = 210.0f / 209.998f;
    Core::Matrix4 projection;
    projection.m[2][2] = depthScale;
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -0.002f * depthScale;
    projection.m[3][3] = 0.0f;
    // (angle about X, angle about Y) of each face's camera, looking along its +Z.
    const float quarter = static_cast<float>(M_PI) * 0.5f;
    const float angles[6][2] = {{0.0f, quarter},  {0.0f, -quarter}, {-quarter, 0.0f},
                                {quarter, 0.0f},  {0.0f, 0.0f},     {0.0f, static_cast<float>(M_PI)}};
    for (uint32_t f = 0; f < 6; ++f) {
        Core::Matrix4 camera = Core::Matrix4::FromHeadingPitchBank(angles[f][0], angles[f][1], 0.0f);
        camera.m[3][0] = position[0];
        camera.m[3][1] = position[1];
        camera.m[3][2] = position[2];
        faces[f] = Core::Matrix4::Inverse(camera) * projection;
    }
}

Gpu::UnorderedAccessView* ProbeLightingNode::CreateProbeMapMip0View() const
{
    Gpu::Device* device = D3D11::RenderDevice::CurrentDevice();
    if (!device || !m_probeMapAtlas || !m_probeMapAtlas->GetTexture2D())
        return nullptr;
    const Gpu::Texture2DDesc& atlas = m_probeMapAtlas->GetDesc();
    Gpu::UnorderedAccessViewDesc desc;
    desc.Format = atlas.Format;
    desc.ViewDimension = Gpu::UAV_DIMENSION_TEXTURE2DARRAY;
    desc.Texture2DArray.MipSlice = 0;
    desc.Texture2DArray.FirstArraySlice = 0;
    desc.Texture2DArray.ArraySize = atlas.ArraySize;
    Gpu::UnorderedAccessView* view = nullptr;
    if (Gpu::Failed(device->CreateUnorderedAccessView(m_probeMapAtlas->GetTexture2D(), &desc, &view)))
        return nullptr;
    return view;
}

bool ProbeLightingNode::CaptureProbeCube(RenderContext& context, RenderManager& renderManager, BaseShader& effect,
                                         uint32_t probe, Gpu::UnorderedAccessView* mip0)
{
    D3D11::RenderTargetCache* cache = PLS::Cache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!cache || !device)
        return false;
    if (renderManager.BuildBufferedDrawcallList(context, kCubeCapturePass) == 0)
        return true; // nothing to capture: the probe keeps its map
    const int32_t size = static_cast<int32_t>(kCubeCaptureSize);
    D3D11::TextureArray* depth =
        cache->LockDepthStencilArray(size, size, 6, Gpu::FORMAT_D32_FLOAT, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_TYPELESS,
                                     false, 1);
    D3D11::TextureArray* colour =
        depth ? cache->LockTextureArray(size, size, 6, Gpu::FORMAT_R16G16B16A16_FLOAT, Gpu::FORMAT_R16G16B16A16_FLOAT,
                                        true, 1, false, 0, 0)
              : nullptr;
    if (!depth || !colour) {
        PLS::GiveBack(depth);
        PLS::GiveBack(colour);
        return false;
    }
    Gpu::Context* gpu = device->GetDeviceContext();
    if (depth->GetDepthStencilView())
        gpu->ClearDepthStencilView(depth->GetDepthStencilView(), Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL, 1.0f, 0);
    D3D11::RenderTarget* target = colour->GetRenderTarget();
    if (!target) {
        ORV_LOG_AT(2, PLS::kModule, __LINE__, "renderTarget != 0");
    } else {
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        gpu->ClearRenderTargetView(colour->GetRenderTargetView(), zero);
        D3D11::RenderTarget* targets[1] = {target};
        if (device->PushRenderTargets(targets, 1, depth->GetDepthStencil(), false)) {
            device->SetViewport(0.0f, static_cast<float>(size), static_cast<float>(size));
            renderManager.RenderBufferedDrawcalls(context, kCubeCapturePass);
            device->PopRenderTargets();
        }
    }
    PLS::SetTextureArray(effect, "CUBEENVMAP", GetEnvironmentCube(&context));
    PLS::SetTextureArray(effect, "PROBECUBE", colour);
    effect.SetBySemantic("PROBEINDEX", probe);
    effect.SetBySemantic("PROBEMAPSIZE", m_probeMapSize);
    effect.SetBySemantic("RWPROBEMAPATLAS", mip0);
    const uint32_t groups = (2 * m_probeMapSize + 7) / 8;
    PLS::Dispatch(effect, context, "ProjectCubeToOctahedral", groups, groups, 1);
    PLS::SetTextureArray(effect, "PROBECUBE", nullptr);
    PLS::GiveBack(colour);
    PLS::GiveBack(depth);
    return true;
}

bool ProbeLightingNode::BlurProbeMaps(RenderContext& context, BaseShader& effect)
{
    D3D11::RenderTargetCache* cache = PLS::Cache();
    if (!cache || !m_probeMapAtlas || !m_probeDiffuseMapAtlas)
        return false;
    const uint32_t d = m_probeMapSize;
    const uint32_t t = m_numProbesTotal;
    D3D11::TextureArray* temp =
        cache->LockTextureArray(static_cast<int32_t>(2 * d), static_cast<int32_t>(2 * d), t,
                                Gpu::FORMAT_R16G16B16A16_UNORM, Gpu::FORMAT_R16G16B16A16_UNORM, false, 1, true, 0, 0);
    if (!temp)
        return false;
    PLS::SetTextureArray(effect, "BLURSOURCETEXTURE", m_probeMapAtlas);
    effect.SetBySemantic("RWBLURDESTTEXTURE", temp->GetUAV());
    PLS::Dispatch(effect, context, "DiffuseBlurX", (d + 7) / 8 + 1, (2 * d + 7) / 8, (t + 7) / 8);
    PLS::SetTextureArray(effect, "BLURSOURCETEXTURE", temp);
    effect.SetBySemantic("RWBLURDESTTEXTURE", m_probeDiffuseMapAtlas->GetUAV());
    PLS::Dispatch(effect, context, "DiffuseBlurY", (d + 7) / 8 + 1, (d + 7) / 8 + 1, (t + 7) / 8);
    effect.SetBySemantic("RWBLURDESTTEXTURE", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    PLS::SetTextureArray(effect, "BLURSOURCETEXTURE", nullptr);
    cache->UnlockTextureArray(temp);
    return true;
}

void ProbeLightingNode::GenerateProbeMapsFromCubes(RenderContext& context, RenderManager& renderManager)
{
    if (!m_shader || m_numProbes == 0 || ShouldSkipGeneration(renderManager))
        return;
    ReleaseMismatchedAtlases();
    BaseShader& effect = *m_shader;
    if (!m_dynamic && m_probeDepthMapAtlas && m_probeMapAtlas && m_probeDiffuseMapAtlas) {
        BindProbeResources(effect);
        return;
    }
    UploadProbeBuffers();
    if (!MakeAtlases())
        return;
    Gpu::UnorderedAccessView* mip0 = CreateProbeMapMip0View();
    if (!mip0)
        return;
    BindProbeResources(effect);
    // The sky of the capture is seen in world directions; the shared effect may hold another
    // node's rotation.
    Core::Matrix4 worldToSky;
    Core::MatrixInverse(worldToSky, m_world, false);
    effect.SetBySemantic("WORLDTOSKY", worldToSky);

    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    const Core::Matrix4 view = context.m_view;
    const Core::Matrix4 projection = context.m_projection;
    const int32_t multiViews = context.m_activeMultiViewSet.m_count;
    float positionAttenuation[4];
    std::copy(std::begin(context.m_pointShadowPositionAttenuation), std::end(context.m_pointShadowPositionAttenuation),
              positionAttenuation);
    context.m_activeMultiViewSet.m_count = 0;
    {
        PLS::TimerScope timer("ProbeLighting_GenerateProbeMaps");
        // Only probes that own a slice are captured.
        const uint32_t probes = std::min(m_numProbes, m_numProbesTotal);
        bool complete = true;
        for (uint32_t i = 0; i < probes && complete; ++i) {
            const float* position = &m_probePositions[size_t(i) * 3];
            Core::Matrix4 faces[6];
            GetCubeCaptureMatrices(position, faces);
            context.m_pointShadowTransforms = faces;
            context.m_pointShadowPositionAttenuation[0] = position[0];
            context.m_pointShadowPositionAttenuation[1] = position[1];
            context.m_pointShadowPositionAttenuation[2] = position[2];
            context.m_pointShadowPositionAttenuation[3] = 1.0f / 100.001f;
            context.m_cameraNode = nullptr;
            context.m_world = Core::Matrix4();
            context.UpdateWorldMatrices();
            complete = CaptureProbeCube(context, renderManager, effect, i, mip0);
            context.m_cameraNode = camera.m_cameraNode;
            context.m_pointShadowTransforms = nullptr;
        }
        if (complete) {
            if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance())
                if (m_probeMapAtlas->GetShaderView())
                    device->GetDeviceContext()->GenerateMips(m_probeMapAtlas->GetShaderView());
            BlurProbeMaps(context, effect);
        }
    }
    // The effect keeps the atlas's own view once the mip-0 view is gone.
    effect.SetBySemantic("RWPROBEMAPATLAS", m_probeMapAtlas->GetUAV());
    mip0->Release();
    std::copy(std::begin(positionAttenuation), std::end(positionAttenuation),
              context.m_pointShadowPositionAttenuation);
    context.m_view = view;
    context.m_projection = projection;
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();
    context.m_activeMultiViewSet.m_count = multiViews;
    context.RestoreCamera(camera);
}

void ProbeLightingNode::GenerateProbeMapsFromPoints(RenderContext& context, RenderManager& renderManager)
{
    if (!m_shader || ShouldSkipGeneration(renderManager))
        return;
    ReleaseMismatchedAtlases();
    BaseShader& effect = *m_shader;
    if (!m_dynamic && m_probeDepthMapAtlas && m_probeMapAtlas && m_probeDiffuseMapAtlas) {
        BindProbeResources(effect);
        return;
    }
    UploadProbeBuffers();
    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    if (m_pointDispatchArgs && m_pointCacheNode && MakeAtlases()) {
        PLS::TimerScope timer("ProbeLighting_GenerateProbeMaps");
        const char* techniques[] = {"RasteriseProbeMaps", "ClearProbeMaps", "ResolveMapsAndAddBorderTexels",
                                    "DiffuseBlurX", "DiffuseBlurY"};
        const bool complete = std::all_of(std::begin(techniques), std::end(techniques),
                                          [&](const char* name) { return effect.GetTechniqueByName(name) != nullptr; });
        if (complete) {
            Core::Matrix4 worldToSky;
            Core::MatrixInverse(worldToSky, m_world, false);
            PLS::SetTextureArray(effect, "CUBEENVMAP", GetEnvironmentCube(&context));
            effect.SetBySemantic("POINTGRIDTOWORLD", m_pointCacheNode->m_gridToWorld);
            effect.SetBySemantic("WORLDTOSKY", worldToSky);
            BindProbeResources(effect);

            const uint32_t d = m_probeMapSize;
            const uint32_t t = m_numProbesTotal;
            const PointRenderStep step = PlanPointRenders(m_mapIndexOffset, m_numRendersPerFrame, t, m_numProbes);
            effect.SetBySemantic("MAPINDEXOFFSET", step.m_mapIndexOffset);
            if (step.m_all) {
                m_probeDepthMapAtlas->ClearUAV(0);
            } else {
                effect.SetBySemantic("NUMPROBES", step.m_numProbes);
                m_mapIndexOffset = step.m_nextOffset;
                PLS::Dispatch(effect, context, "ClearProbeMaps", (d + 7) / 8, (d + 7) / 8, 1);
            }
            if (D3D11::ShaderTechnique* rasterise = effect.GetTechniqueByName("RasteriseProbeMaps"))
                if (effect.SelectTechnique(rasterise))
                    effect.DispatchComputeIndirect(context, *m_pointDispatchArgs);
            if (auto* device = D3D11::RenderDevice::GetD3D11Instance())
                if (m_probeMapAtlas->GetShaderView())
                    device->GetDeviceContext()->GenerateMips(m_probeMapAtlas->GetShaderView());
            effect.SetBySemantic("NUMPROBES", m_numProbes);
            PLS::Dispatch(effect, context, "ResolveMapsAndAddBorderTexels", (2 * d + 7) / 8, (2 * d + 7) / 8, (t + 7) / 8);
            if (D3D11::RenderTargetCache* cache = PLS::Cache()) {
                D3D11::TextureArray* temp = cache->LockTextureArray(
                    static_cast<int32_t>(2 * d), static_cast<int32_t>(2 * d), t, Gpu::FORMAT_R16G16B16A16_UNORM,
                    Gpu::FORMAT_R16G16B16A16_UNORM, false, 1, true, 0, 0);
                if (temp) {
                    PLS::SetTextureArray(effect, "BLURSOURCETEXTURE", m_probeMapAtlas);
                    effect.SetBySemantic("RWBLURDESTTEXTURE", temp->GetUAV());
                    PLS::Dispatch(effect, context, "DiffuseBlurX", (d + 7) / 8 + 1, (2 * d + 7) / 8, (t + 7) / 8);
                    PLS::SetTextureArray(effect, "BLURSOURCETEXTURE", temp);
                    effect.SetBySemantic("RWBLURDESTTEXTURE", m_probeDiffuseMapAtlas->GetUAV());
                    PLS::Dispatch(effect, context, "DiffuseBlurY", (d + 7) / 8 + 1, (d + 7) / 8 + 1, (t + 7) / 8);
                    effect.SetBySemantic("RWBLURDESTTEXTURE", static_cast<Gpu::UnorderedAccessView*>(nullptr));
                    cache->UnlockTextureArray(temp);
                }
            }
        }
    }
    context.RestoreCamera(camera);
}

} // namespace Orvane::Fwd
