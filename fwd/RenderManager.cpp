#include "fwd/RenderManager.h"

#include "Core/System/Log.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/CloneCullingShader.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/GPUParticleRenderElement.h"
#include "fwd/LightingRenderJob.h"
#include "fwd/MeshRenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderPass.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/State.h"

#include <algorithm>
#include <cfloat>

namespace Orvane::Fwd {

RenderManagerTestHook* RenderManager::s_testHook = nullptr;

namespace {

constexpr const char* kModule = "RenderManager";
constexpr int kLineWriteMask = 865;

// --- state descriptions -----------------------------------------------------------------

struct BlendRow {
    uint32_t m_source, m_destination, m_op;
    uint32_t m_sourceAlphaA, m_destinationAlphaA, m_opAlphaA;
    bool m_setBSameAsA; // set B's alpha is zero, inverse source alpha unless this is set
};

// Colour factors and operation, and the alpha of set A, per blend mode.
constexpr BlendRow kBlendModes[RenderManager::kBlendModeCount] = {
    {Gpu::BLEND_ONE, Gpu::BLEND_ZERO, Gpu::BLEND_OP_ADD, Gpu::BLEND_ONE, Gpu::BLEND_ZERO, Gpu::BLEND_OP_ADD, false},
    {Gpu::BLEND_SRC_ALPHA, Gpu::BLEND_INV_SRC_ALPHA, Gpu::BLEND_OP_ADD, Gpu::BLEND_ONE, Gpu::BLEND_ONE,
     Gpu::BLEND_OP_ADD, false},
    {Gpu::BLEND_SRC_ALPHA, Gpu::BLEND_ONE, Gpu::BLEND_OP_ADD, Gpu::BLEND_ONE, Gpu::BLEND_ONE, Gpu::BLEND_OP_ADD,
     false},
    {Gpu::BLEND_SRC_ALPHA, Gpu::BLEND_ONE, Gpu::BLEND_OP_REV_SUBTRACT, Gpu::BLEND_ONE, Gpu::BLEND_ONE,
     Gpu::BLEND_OP_REV_SUBTRACT, false},
    {Gpu::BLEND_ZERO, Gpu::BLEND_SRC_COLOR, Gpu::BLEND_OP_ADD, Gpu::BLEND_ZERO, Gpu::BLEND_INV_SRC_ALPHA,
     Gpu::BLEND_OP_ADD, true},
    {Gpu::BLEND_SRC_ALPHA, Gpu::BLEND_ONE, Gpu::BLEND_OP_MAX, Gpu::BLEND_ONE, Gpu::BLEND_ONE, Gpu::BLEND_OP_ADD,
     false},
    {Gpu::BLEND_SRC_ALPHA, Gpu::BLEND_ONE, Gpu::BLEND_OP_MIN, Gpu::BLEND_ONE, Gpu::BLEND_ONE, Gpu::BLEND_OP_ADD,
     false},
    {Gpu::BLEND_INV_DEST_COLOR, Gpu::BLEND_ONE, Gpu::BLEND_OP_ADD, Gpu::BLEND_ONE, Gpu::BLEND_ONE,
     Gpu::BLEND_OP_ADD, false},
    {Gpu::BLEND_DEST_COLOR, Gpu::BLEND_ONE, Gpu::BLEND_OP_ADD, Gpu::BLEND_ONE, Gpu::BLEND_ONE, Gpu::BLEND_OP_ADD,
     false},
    {Gpu::BLEND_ONE, Gpu::BLEND_INV_SRC_ALPHA, Gpu::BLEND_OP_ADD, Gpu::BLEND_ONE, Gpu::BLEND_ONE,
     Gpu::BLEND_OP_ADD, false},
    {Gpu::BLEND_SRC_ALPHA, Gpu::BLEND_INV_SRC_ALPHA, Gpu::BLEND_OP_ADD, Gpu::BLEND_ZERO, Gpu::BLEND_ONE,
     Gpu::BLEND_OP_ADD, true},
    {Gpu::BLEND_SRC_ALPHA, Gpu::BLEND_ONE, Gpu::BLEND_OP_SUBTRACT, Gpu::BLEND_ZERO, Gpu::BLEND_ONE,
     Gpu::BLEND_OP_ADD, true},
};

// Blending on targets 0 and 1 with the same description (independent blending off).
Gpu::BlendDesc BlendOnTargets(const Gpu::RenderTargetBlendDesc& target)
{
    Gpu::BlendDesc desc;
    desc.AlphaToCoverageEnable = false;
    desc.IndependentBlendEnable = false;
    desc.RenderTarget[0] = target;
    desc.RenderTarget[1] = target;
    return desc;
}

Gpu::BlendDesc BlendModeDesc(const BlendRow& row, bool setB)
{
    Gpu::RenderTargetBlendDesc target;
    target.BlendEnable = true;
    target.SrcBlend = row.m_source;
    target.DestBlend = row.m_destination;
    target.BlendOp = row.m_op;
    if (setB && !row.m_setBSameAsA) {
        target.SrcBlendAlpha = Gpu::BLEND_ZERO;
        target.DestBlendAlpha = Gpu::BLEND_INV_SRC_ALPHA;
        // Reverse subtraction keeps its operation on alpha too.
        target.BlendOpAlpha = row.m_opAlphaA == Gpu::BLEND_OP_REV_SUBTRACT ? Gpu::BLEND_OP_REV_SUBTRACT
                                                                           : Gpu::BLEND_OP_ADD;
    } else {
        target.SrcBlendAlpha = row.m_sourceAlphaA;
        target.DestBlendAlpha = row.m_destinationAlphaA;
        target.BlendOpAlpha = row.m_opAlphaA;
    }
    target.RenderTargetWriteMask = Gpu::COLOR_WRITE_ENABLE_ALL;
    return BlendOnTargets(target);
}

Gpu::RasterizerDesc RasterDesc(uint32_t cullMode, uint32_t fillMode)
{
    Gpu::RasterizerDesc desc;
    desc.FillMode = fillMode;
    desc.CullMode = cullMode;
    desc.FrontCounterClockwise = false;
    desc.DepthBias = 0;
    desc.DepthBiasClamp = 0.0f;
    desc.SlopeScaledDepthBias = 0.0f;
    desc.DepthClipEnable = true;
    desc.ScissorEnable = false;
    desc.MultisampleEnable = true;
    desc.AntialiasedLineEnable = true;
    return desc;
}

constexpr uint32_t kAddressModes[4] = {Gpu::TEXTURE_ADDRESS_WRAP, Gpu::TEXTURE_ADDRESS_CLAMP,
                                       Gpu::TEXTURE_ADDRESS_BORDER, Gpu::TEXTURE_ADDRESS_MIRROR};
constexpr uint32_t kFilters[3] = {Gpu::FILTER_MIN_MAG_MIP_POINT, Gpu::FILTER_MIN_MAG_MIP_LINEAR,
                                  Gpu::FILTER_ANISOTROPIC};

template <typename T>
void ReleaseAll(T** states, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        Gpu::SafeRelease(states[i]);
}

void TimerBegin(const char* section)
{
    if (D3D11::GPUTimer* timer = D3D11::GetGPUTimer())
        timer->Begin(section, nullptr);
}

void TimerEnd()
{
    if (D3D11::GPUTimer* timer = D3D11::GetGPUTimer())
        timer->End();
}

} // namespace

// ---------------------------------------------------------------------------------------
// construction and GPU states
// ---------------------------------------------------------------------------------------

RenderManager::RenderManager() : m_forwardLights(std::make_unique<ForwardLightingConstantBufferStruct>())
{
    m_deferredRenderer = new DeferredRenderer();
    if (D3D11::RenderDevice::CurrentDevice()) {
        m_materialParametersBuffer = new D3D11::StructuredBuffer();
        if (!m_materialParametersBuffer->Create(kMaterialParameterCount, kMaterialParameterStride, true, false,
                                                nullptr))
            Gpu::SafeRelease(m_materialParametersBuffer);
        m_forwardLightBuffer = new D3D11::ConstantBuffer();
        if (!m_forwardLightBuffer->Create(static_cast<int32_t>(kForwardLightBufferSize)))
            Gpu::SafeRelease(m_forwardLightBuffer);
        CreateGPUStates();
        m_drawCallGenerator = new D3D11::GenerateDrawCall();
        for (uint32_t kind = 0; kind < 3; ++kind) {
            m_argumentBuffers[kind] = new D3D11::DrawIndirectArgumentBuffer();
            if (!m_argumentBuffers[kind]->Create(kind, nullptr))
                Gpu::SafeRelease(m_argumentBuffers[kind]);
        }
        m_cloneCullingShader = AcquireCloneCullingShader();
    }
    m_materialParameters.PushBack(MaterialParameters());
    m_materialParameters.At(0)->Init();
    m_materialParameters.At(0)->m_luminosity = 1.0f;
}

RenderManager::~RenderManager()
{
    // Queued jobs and layers may be gone by now: their usages are not touched.
    delete m_deferredRenderer;
    Gpu::SafeRelease(m_materialParametersBuffer);
    Gpu::SafeRelease(m_objectValueBuffer);
    Gpu::SafeRelease(m_forwardLightBuffer);
    Gpu::SafeRelease(m_drawCallGenerator);
    ReleaseCloneCullingShader(m_cloneCullingShader);
    for (D3D11::DrawIndirectArgumentBuffer*& buffer : m_argumentBuffers)
        Gpu::SafeRelease(buffer);
    ReleaseGPUStates();
}

void RenderManager::CreateGPUStates()
{
    Gpu::Device* device = D3D11::RenderDevice::CurrentDevice();
    if (!device)
        return;
    const uint32_t cullModes[3] = {Gpu::CULL_NONE, Gpu::CULL_FRONT, Gpu::CULL_BACK};
    for (uint32_t i = 0; i < 3; ++i) {
        const Gpu::RasterizerDesc desc = RasterDesc(cullModes[i], Gpu::FILL_SOLID);
        device->CreateRasterizerState(&desc, &m_rasterStates[i]);
    }
    const Gpu::RasterizerDesc wire = RasterDesc(Gpu::CULL_NONE, Gpu::FILL_WIREFRAME);
    device->CreateRasterizerState(&wire, &m_rasterStates[kWireframe]);

    for (uint32_t i = 0; i < kBlendModeCount; ++i) {
        const Gpu::BlendDesc a = BlendModeDesc(kBlendModes[i], false);
        const Gpu::BlendDesc b = BlendModeDesc(kBlendModes[i], true);
        device->CreateBlendState(&a, &m_blendStatesA[i]);
        device->CreateBlendState(&b, &m_blendStatesB[i]);
    }
    for (uint32_t i = 0; i < kWriteMaskCount; ++i) {
        Gpu::RenderTargetBlendDesc target;
        target.BlendEnable = true;
        target.SrcBlend = target.SrcBlendAlpha = Gpu::BLEND_ONE;
        target.DestBlend = target.DestBlendAlpha = Gpu::BLEND_ZERO;
        target.BlendOp = target.BlendOpAlpha = Gpu::BLEND_OP_ADD;
        target.RenderTargetWriteMask = static_cast<uint8_t>(i);
        const Gpu::BlendDesc desc = BlendOnTargets(target);
        device->CreateBlendState(&desc, &m_writeMaskStates[i]);
    }

    Gpu::DepthStencilDesc depth;
    depth.StencilEnable = false;
    depth.DepthEnable = false;
    depth.DepthWriteMask = Gpu::DEPTH_WRITE_MASK_ZERO;
    depth.DepthFunc = Gpu::COMPARISON_LESS_EQUAL;
    device->CreateDepthStencilState(&depth, &m_depthStates[kDepthOff]);
    depth.DepthEnable = true;
    device->CreateDepthStencilState(&depth, &m_depthStates[kDepthTest]);
    depth.DepthWriteMask = Gpu::DEPTH_WRITE_MASK_ALL;
    device->CreateDepthStencilState(&depth, &m_depthStates[kDepthTestWrite]);

    for (uint32_t v = 0; v < 4; ++v)
        for (uint32_t u = 0; u < 4; ++u)
            for (uint32_t f = 0; f < 3; ++f) {
                Gpu::SamplerDesc desc;
                desc.Filter = kFilters[f];
                desc.AddressU = kAddressModes[u];
                desc.AddressV = kAddressModes[v];
                desc.AddressW = Gpu::TEXTURE_ADDRESS_CLAMP;
                desc.MipLODBias = 0.0f;
                desc.MaxAnisotropy = 8;
                desc.ComparisonFunc = Gpu::COMPARISON_NEVER;
                for (float& c : desc.BorderColor)
                    c = 0.0f;
                desc.MinLOD = -FLT_MAX;
                desc.MaxLOD = FLT_MAX;
                device->CreateSamplerState(&desc, &m_samplers[SamplerIndex(v, u, f)]);
            }
}

void RenderManager::ReleaseGPUStates()
{
    ReleaseAll(m_rasterStates, kRasterStateCount);
    ReleaseAll(m_blendStatesA, kBlendModeCount);
    ReleaseAll(m_blendStatesB, kBlendModeCount);
    ReleaseAll(m_writeMaskStates, kWriteMaskCount);
    ReleaseAll(m_depthStates, kDepthStateCount);
    ReleaseAll(m_samplers, kSamplerCount);
}

Gpu::RasterizerState* RenderManager::GetRasterState(uint32_t cullMode, bool mirrored) const
{
    if (mirrored && (cullMode == kCullFront || cullMode == kCullBack))
        cullMode = cullMode == kCullFront ? kCullBack : kCullFront;
    return cullMode < kRasterStateCount ? m_rasterStates[cullMode] : nullptr;
}

Gpu::BlendState* RenderManager::GetBlendState(uint32_t mode) const
{
    return m_blendStatesA[std::min(mode, kBlendModeCount - 1)];
}

Gpu::BlendState* RenderManager::GetBlendStateB(uint32_t mode) const
{
    return m_blendStatesB[std::min(mode, kBlendModeCount - 1)];
}

Gpu::BlendState* RenderManager::GetWriteMaskBlendState(uint32_t i) const
{
    if (i >= kWriteMaskCount) {
        ORV_LOG_AT(2, kModule, kLineWriteMask, "i < 16");
        return nullptr;
    }
    return m_writeMaskStates[i];
}

Gpu::DepthStencilState* RenderManager::GetDepthStencilState(uint32_t index) const
{
    return index < kDepthStateCount ? m_depthStates[index] : nullptr;
}

Gpu::SamplerState* RenderManager::GetSamplerState(uint32_t index) const
{
    return index < kSamplerCount ? m_samplers[index] : nullptr;
}

uint32_t RenderManager::ChooseMultisampleCount(bool multisampling, int32_t deviceSampleCount,
                                               const uint32_t qualityLevels[3])
{
    if (!multisampling)
        return 1;
    if (deviceSampleCount >= 1 && qualityLevels[0] == 0 && qualityLevels[1] == 0 && qualityLevels[2] == 0)
        return 1;
    return 4;
}

uint32_t RenderManager::GetMultisampleCount() const
{
    if (!m_multisampling)
        return 1;
    const D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    const int32_t deviceSamples = device ? device->GetSettings().multisample : 0;
    uint32_t levels[3] = {0, 0, 0};
    if (Gpu::Device* gpu = D3D11::RenderDevice::CurrentDevice()) {
        const uint32_t counts[3] = {4, 8, 16};
        for (uint32_t i = 0; i < 3; ++i)
            if (Gpu::Failed(gpu->CheckMultisampleQualityLevels(Gpu::FORMAT_R16G16B16A16_FLOAT, counts[i], &levels[i])))
                levels[i] = 0;
    }
    return ChooseMultisampleCount(true, deviceSamples, levels);
}

// ---------------------------------------------------------------------------------------
// frame
// ---------------------------------------------------------------------------------------

void RenderManager::BeginFrame()
{
    m_allElements.Clear();
    m_opaqueElements.Clear();
    m_transparentElements.Clear();
    m_bufferedDrawcalls.Clear();
    m_postProcessEntries.Clear();

    m_materialParameters.Clear();
    m_materialParameters.PushBack(MaterialParameters());
    m_materialParameters.At(0)->Init();
    m_materialParameters.At(0)->m_luminosity = 1.0f;

    m_motionVectors = 0;
    m_linearSpaceLighting = 0;
    m_hdr = 0;
    m_lightsPresent = 0;
    m_deferredShading = 0;
    m_multisampling = 0;
    m_orderIndependentTransparency = 0;
    m_prepared = 0;
    m_postProcessingEnabled = 1;
    m_wireframe = 0;
    m_lightingEnabled = 1;
    m_instanceCulling = 0;
    m_previousPositionsRequested = 0;
    m_textureRefresh = 0;
    m_viewportShadingMode = 0;
    m_picking = 0;
    m_screenProjection = 0;
    m_forwardCompositionTargets = 0;
    m_deferredJobsAdded = 0;
    m_elementCounter = 0;
    m_objectIdMask[0] = m_objectIdMask[1] = ~0ull;
    m_passLimitReported = false;
    m_meshDrawcallCount = 0;
    m_effectDrawcallCount = 0;
    m_particleDrawcallCount = 0;
    m_materialOverflowReported = false;

    for (uint32_t i = 0; i < m_lightingJobs.GetCount(); ++i)
        if (LightingRenderJob* job = *m_lightingJobs.At(i)) {
            job->ReleaseUsage();
            job->m_renderLayers.Clear();
        }
    m_lightingJobs.Clear();
    ReleaseRenderJobs(m_preRenderJobs);
    ReleaseRenderJobs(m_postRenderJobs);
    for (uint32_t i = 0; i < m_passCount; ++i) {
        ReleaseRenderJobs(m_passes[i]->m_preJobs);
        ReleaseRenderJobs(m_passes[i]->m_postJobs);
    }
    m_passCount = 0;
    // A volumetric lighting node hangs its object on a layer anew in every frame it submits;
    // a slot left from an earlier frame could outlive the node.
    for (uint32_t i = 0; i < m_usedLayers.GetCount(); ++i)
        if (RenderLayer* layer = *m_usedLayers.At(i)) {
            layer->m_volumetricLighting = nullptr;
            layer->ReleaseUsage();
        }
    m_usedLayers.Clear();
    m_sortedUsedLayers.Clear();
}

void RenderManager::PrepareDrawcalls(RenderContext& context)
{
    context.UpdateViewProjectionMatrices();
    // The elements, their lists, materials and lights are prepared with the drawcalls.
    SortUsedLayers();
    CollectElements(context);
    UploadMaterialParameters();
    UpdateForwardLights(context);
    m_prepared = 1;
    m_deferredRenderer->AddRenderJobs(context, *this);
}

void RenderManager::SortUsedLayers()
{
    m_sortedUsedLayers.Clear();
    for (uint32_t i = 0; i < m_usedLayers.GetCount(); ++i)
        m_sortedUsedLayers.PushBack(*m_usedLayers.At(i));
    if (m_sortedUsedLayers.GetCount() >= 2) {
        RenderLayer** begin = m_sortedUsedLayers.GetBuffer();
        std::stable_sort(begin, begin + m_sortedUsedLayers.GetCount(), [](const RenderLayer* a, const RenderLayer* b) {
            const float ka = a ? a->m_compositeOrder : 0.0f;
            const float kb = b ? b->m_compositeOrder : 0.0f;
            return ka < kb;
        });
    }
}

// ---------------------------------------------------------------------------------------
// jobs
// ---------------------------------------------------------------------------------------

void RenderManager::AddPreRenderJob(RenderContext& context, RenderJob* job)
{
    if (job)
        QueueRenderJob(m_preRenderJobs, context, job);
}

void RenderManager::AddPostRenderJob(RenderContext& context, RenderJob* job)
{
    if (job)
        QueueRenderJob(m_postRenderJobs, context, job);
}

void RenderManager::AddLightingJob(LightingRenderJob* job)
{
    if (!job)
        return;
    for (uint32_t i = 0; i < m_lightingJobs.GetCount(); ++i)
        if (*m_lightingJobs.At(i) == job)
            return;
    job->m_insertionIndex = static_cast<int32_t>(m_lightingJobs.GetCount());
    m_lightingJobs.PushBack(job);
    job->AddUsage();
}

void RenderManager::RunJobList(RenderJobList& jobs, RenderContext& context, const char* section)
{
    const double time = context.m_time;
    TimerBegin(section);
    Scenegraph::TransformContext saved;
    RenderContext::CopyTransformState(saved, context);
    SortRenderJobs(jobs);
    RunRenderJobs(jobs, context, *this);
    RenderContext::CopyTransformState(context, saved);
    if (&jobs == &m_postRenderJobs) {
        context.m_postProcessDepthTarget = nullptr;
        if (context.m_postProcessGlowTarget) {
            D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
            if (device && device->GetRenderTargetCache())
                device->GetRenderTargetCache()->UnlockRenderTarget(context.m_postProcessGlowTarget);
            context.m_postProcessGlowTarget = nullptr;
        }
    }
    TimerEnd();
    context.m_time = time;
}

void RenderManager::RunPreRenderJobs(RenderContext& context)
{
    RunJobList(m_preRenderJobs, context, "RenderPreRenderOperations");
}

void RenderManager::RunPostRenderJobs(RenderContext& context)
{
    RunJobList(m_postRenderJobs, context, "RenderPostRenderOperations");
}

// ---------------------------------------------------------------------------------------
// layers and post-processing
// ---------------------------------------------------------------------------------------

void RenderManager::AddUsedRenderLayer(RenderLayer* layer)
{
    if (!layer)
        return;
    m_usedLayers.PushBack(layer);
    ++layer->m_usageRefCount;
}

PostProcessEntry* RenderManager::AddPostProcess(BasePostProcessNode* node, RenderContext& context)
{
    PostProcessEntry entry;
    RenderContext::CopyTransformState(entry.m_snapshot, context);
    entry.m_node = node;
    entry.m_index = m_postProcessEntries.GetCount();
    m_postProcessEntries.PushBack(entry);
    return m_postProcessEntries.At(m_postProcessEntries.GetCount() - 1);
}

void RenderManager::RenderPostProcessing(RenderContext& context, int32_t phase)
{
    if (!m_postProcessingEnabled)
        return;
    TimerBegin("RenderPostProcessing");
    Scenegraph::TransformContext saved;
    RenderContext::CopyTransformState(saved, context);
    // By index: a replayed effect may add entries, which moves the storage.
    for (uint32_t i = 0; i < m_postProcessEntries.GetCount(); ++i) {
        const PostProcessEntry* entry = m_postProcessEntries.At(i);
        if (entry->m_layer != context.m_currentRenderLayer || entry->m_phase != phase || !entry->m_node)
            continue;
        BasePostProcessNode* node = entry->m_node;
        RenderContext::CopyTransformState(context, entry->m_snapshot);
        node->Process(context, *this);
    }
    RenderContext::CopyTransformState(context, saved);
    TimerEnd();
}

} // namespace Orvane::Fwd
