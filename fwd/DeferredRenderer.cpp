#include "fwd/DeferredRenderer.h"

#include "Core/System/DynamicArray.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/LTCTables.h"
#include "fwd/PoissonSamplesBuffer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/GpuTypes.h"

namespace Orvane::Fwd {

namespace {

// The shared effects in the order the constructor takes them.
SharedBuiltInEffect<BaseShader> g_sharedEffects[DeferredRenderer::kSharedEffectCount] = {
    SharedBuiltInEffect<BaseShader>("DeferredLightingShader"),
    SharedBuiltInEffect<BaseShader>("TileCullingShader"),
    SharedBuiltInEffect<BaseShader>("DeferredShadowingShader"),
    SharedBuiltInEffect<BaseShader>("AreaLightShader"),
    SharedBuiltInEffect<BaseShader>("RimLightingShader"),
    SharedBuiltInEffect<BaseShader>("SkyLightIlluminationShader"),
    SharedBuiltInEffect<BaseShader>("ShadowRayGeneratorsShader"),
    SharedBuiltInEffect<BaseShader>("DeferredLighting_ShadowsShader"),
    SharedBuiltInEffect<BaseShader>("DeferredLighting_CompositingShader"),
    SharedBuiltInEffect<BaseShader>("DeferredLighting_CSBUffersShader"),
};

const char* const kSharedEffectNames[DeferredRenderer::kSharedEffectCount] = {
    "DeferredLightingShader",         "TileCullingShader",
    "DeferredShadowingShader",        "AreaLightShader",
    "RimLightingShader",              "SkyLightIlluminationShader",
    "ShadowRayGeneratorsShader",      "DeferredLighting_ShadowsShader",
    "DeferredLighting_CompositingShader", "DeferredLighting_CSBUffersShader",
};

// The full-screen quad every renderer draws its full-screen passes with.
BaseGeometry* g_sharedQuad = nullptr;

BaseGeometry* AcquireQuad()
{
    if (g_sharedQuad) {
        g_sharedQuad->AddRef();
        return g_sharedQuad;
    }
    g_sharedQuad = CreateQuadGeometry(false, false, false);
    return g_sharedQuad;
}

void ReleaseQuad(BaseGeometry*& quad)
{
    if (!quad)
        return;
    if (quad == g_sharedQuad && quad->GetRefCount() == 1)
        g_sharedQuad = nullptr;
    quad->Release();
    quad = nullptr;
}

template <typename T>
void ReleaseDeferredResource(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

D3D11::StructuredBuffer* CreateLightBuffer()
{
    auto* buffer = new D3D11::StructuredBuffer();
    if (!buffer->Create(DeferredRenderer::kMaxDeferredLights, DeferredRenderer::kDeferredLightStride, true, false,
                        nullptr))
        ReleaseDeferredResource(buffer);
    return buffer;
}

D3D11::DrawIndirectArgumentBuffer* CreateArguments(uint32_t kind)
{
    auto* buffer = new D3D11::DrawIndirectArgumentBuffer();
    if (!buffer->Create(kind, nullptr))
        ReleaseDeferredResource(buffer);
    return buffer;
}

// The pass whose post-jobs count the transparent fragments of each pixel.
constexpr int32_t kPixelCountPass = -9;

} // namespace

// ---------------------------------------------------------------------------------------
// shared objects
// ---------------------------------------------------------------------------------------

const char* DeferredRenderer::GetSharedEffectName(uint32_t index)
{
    return index < kSharedEffectCount ? kSharedEffectNames[index] : nullptr;
}

BaseShader* DeferredRenderer::GetSharedEffect(uint32_t index)
{
    return index < kSharedEffectCount ? g_sharedEffects[index].Get() : nullptr;
}

BaseGeometry* DeferredRenderer::GetSharedQuad()
{
    return g_sharedQuad;
}

BaseShader* DeferredRenderer::EffectSlot::Use()
{
    if (!m_active)
        m_active = m_shared;
    return m_active;
}

DeferredRenderer::EffectSlot& DeferredRenderer::Slot(uint32_t index)
{
    EffectSlot* const slots[kSharedEffectCount] = {
        &m_deferredLightingShader, &m_tileCullingShader, &m_deferredShadowingShader, &m_areaLightShader,
        &m_rimLightingShader,      &m_skyLightShader,    &m_shadowRayGeneratorsShader, &m_shadowsShader,
        &m_compositingShader,      &m_csBuffersShader,
    };
    return *slots[index < kSharedEffectCount ? index : 0];
}

// ---------------------------------------------------------------------------------------
// construction
// ---------------------------------------------------------------------------------------

DeferredRenderer::DeferredRenderer()
{
    m_preLightingJob = new PreLightingRenderJob(this);
    m_lightAccumulationJob = new LightAccumulationRenderJob(this);
    m_compositeJob = new CompositeRenderJob(this);
    m_earlyCompositeJob = new EarlyCompositeRenderJob(this);
    m_envmapApplyJob = new EnvmapApplyRenderJob(this);
    m_copyOutputJob = new CopyOutputRenderJob(this);
    m_scatteringJob = new ScatteringRenderJob(this);
    m_resolveMSAAJob = new ResolveMSAARenderJob(this);
    m_applyPostFXJob = new ApplyPostFXRenderJob(this, 0, 5000);
    m_applyPostFXBeforeResolveJob = new ApplyPostFXRenderJob(this, 2, 500);
    m_oitOffsetCountJob = new GenerateOITOffsetCountRenderJob(this);
    m_resolveAlphaOITJob = new ResolveAlphaOITRenderJob(this);

    if (!D3D11::RenderDevice::CurrentDevice())
        return;

    // A shared effect that cannot be made stays null: the stages that need it skip.
    for (uint32_t i = 0; i < kSharedEffectCount; ++i)
        Slot(i).m_shared = g_sharedEffects[i].Acquire();

    m_deferredLightBuffer = CreateLightBuffer();
    m_areaLightBuffer = CreateLightBuffer();
    m_scatteringLightBuffer = CreateLightBuffer();
    m_directionalLightBuffer = new D3D11::ConstantBuffer();
    if (!m_directionalLightBuffer->Create(static_cast<int32_t>(kDirectionalLightBufferSize)))
        ReleaseDeferredResource(m_directionalLightBuffer);

    m_quadGeometry = AcquireQuad();
    m_tileQuadGeometry = new BaseGeometry();

    m_dispatchArgs = CreateArguments(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    m_tileJobDispatchArgs = CreateArguments(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    m_rayHitDispatchArgs = CreateArguments(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    m_drawArgs = CreateArguments(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced);

    m_poissonSamplesBuffer = PoissonSamplesBuffer::Acquire();
    m_areaLightSamplesBuffer = CreateAreaLightSampleBuffer();

    m_generateDrawCall = new D3D11::GenerateDrawCall();

    m_ltcTransformTable = CreateLTCTransformTable();
    m_ltcMagnitudeTable = CreateLTCMagnitudeTable();
}

DeferredRenderer::~DeferredRenderer()
{
    ReleaseDeferredResource(m_lightAccumulationJob);
    ReleaseDeferredResource(m_compositeJob);
    ReleaseDeferredResource(m_envmapApplyJob);
    ReleaseDeferredResource(m_copyOutputJob);
    ReleaseDeferredResource(m_scatteringJob);
    ReleaseDeferredResource(m_resolveMSAAJob);
    ReleaseDeferredResource(m_applyPostFXJob);
    ReleaseDeferredResource(m_applyPostFXBeforeResolveJob);
    ReleaseDeferredResource(m_earlyCompositeJob);
    ReleaseDeferredResource(m_oitOffsetCountJob);
    ReleaseDeferredResource(m_resolveAlphaOITJob);
    ReleaseDeferredResource(m_preLightingJob);

    ReleaseDeferredResource(m_ltcTransformTable);
    ReleaseDeferredResource(m_ltcMagnitudeTable);
    ReleaseDeferredResource(m_directionalLightBuffer);
    ReleaseDeferredResource(m_deferredLightBuffer);
    ReleaseDeferredResource(m_areaLightBuffer);
    ReleaseDeferredResource(m_scatteringLightBuffer);
    PoissonSamplesBuffer::ReleaseShared(m_poissonSamplesBuffer);
    ReleaseDeferredResource(m_areaLightSamplesBuffer);
    ReleaseDeferredResource(m_dispatchArgs);
    ReleaseDeferredResource(m_tileJobDispatchArgs);
    ReleaseDeferredResource(m_rayHitDispatchArgs);
    ReleaseDeferredResource(m_drawArgs);
    ReleaseDeferredResource(m_generateDrawCall);
    ReleaseDeferredResource(m_tileQuadGeometry);
    ReleaseDeferredResource(m_pickingStagingBuffer);
    ReleaseQuad(m_quadGeometry);
    for (uint32_t i = 0; i < kSharedEffectCount; ++i) {
        EffectSlot& slot = Slot(i);
        g_sharedEffects[i].Release(slot.m_shared);
        slot.m_active = nullptr;
    }
}

// ---------------------------------------------------------------------------------------
// frame flow
// ---------------------------------------------------------------------------------------

void DeferredRenderer::AddRenderJobs(RenderContext& context, RenderManager& renderManager)
{
    m_deferredLightingShader.Use();
    if (renderManager.m_deferredJobsAdded)
        return;
    RenderPass* gBuffer = renderManager.FindRenderPass(RenderPass::kDeferredGBuffer);
    RenderPass* pixelCount = renderManager.FindRenderPass(kPixelCountPass);
    RenderPass* alpha = renderManager.FindRenderPass(RenderPass::kAlpha);
    // Everything the renderer does ends around the Alpha pass: without it nothing is
    // queued, and a later call of the frame may still queue.
    if (!alpha)
        return;
    if (gBuffer) {
        gBuffer->AddPreJob(context, m_preLightingJob);
        gBuffer->AddPostJob(context, m_lightAccumulationJob);
        gBuffer->AddPostJob(context, m_compositeJob);
        gBuffer->AddPostJob(context, m_earlyCompositeJob);
        gBuffer->AddPostJob(context, m_envmapApplyJob);
        alpha->AddPreJob(context, m_resolveAlphaOITJob);
        alpha->AddPreJob(context, m_scatteringJob);
        alpha->AddPostJob(context, m_applyPostFXBeforeResolveJob);
        alpha->AddPostJob(context, m_resolveMSAAJob);
        alpha->AddPostJob(context, m_applyPostFXJob);
        alpha->AddPostJob(context, m_copyOutputJob);
        if (pixelCount)
            pixelCount->AddPostJob(context, m_oitOffsetCountJob);
    } else if (renderManager.m_forwardCompositionTargets) {
        // Forward-only frames whose layers render into composition targets of their own
        // still need the resolve, the post effects and the output copy.
        alpha->AddPostJob(context, m_resolveMSAAJob);
        alpha->AddPostJob(context, m_applyPostFXJob);
        alpha->AddPostJob(context, m_copyOutputJob);
    }
    renderManager.m_deferredJobsAdded = 1;
}

void DeferredRenderer::AccumulateLighting(RenderContext& context)
{
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();
    if (!m_deferredLightingShader.Use() || !m_shadowsShader.m_shared || !m_compositingShader.m_shared)
        return;
    GenerateTileLists(context);
    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    LightLayers(context);
    context.RestoreCamera(camera);
}

// ---------------------------------------------------------------------------------------
// jobs
// ---------------------------------------------------------------------------------------

void DeferredRenderer::PreLightingRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    m_renderer->GenerateShadowMaps(context, renderManager);
}

void DeferredRenderer::LightAccumulationRenderJob::Execute(RenderContext& context, RenderManager&)
{
    m_renderer->AccumulateLighting(context);
}

void DeferredRenderer::EarlyCompositeRenderJob::Execute(RenderContext& context, RenderManager&)
{
    m_renderer->CompositeLayers(context, true);
}

void DeferredRenderer::CompositeRenderJob::Execute(RenderContext& context, RenderManager&)
{
    m_renderer->CompositeLayers(context, false);
}

void DeferredRenderer::EnvmapApplyRenderJob::Execute(RenderContext&, RenderManager&) {}

void DeferredRenderer::ResolveAlphaOITRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    m_renderer->ResolveAlphaOIT(context, renderManager);
}

void DeferredRenderer::ScatteringRenderJob::Execute(RenderContext& context, RenderManager&)
{
    m_renderer->GenerateLightScattering(context);
}

void DeferredRenderer::ResolveMSAARenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    m_renderer->ResolveMSAA(context, renderManager);
}

void DeferredRenderer::CopyOutputRenderJob::Execute(RenderContext& context, RenderManager&)
{
    m_renderer->CopyToOutput(context);
}

void DeferredRenderer::GenerateOITOffsetCountRenderJob::Execute(RenderContext& context,
                                                                RenderManager& renderManager)
{
    m_renderer->GenerateOITOffsetCounts(context, renderManager);
}

void DeferredRenderer::ApplyPostFXRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    // Each used layer becomes current in turn; the manager replays that layer's entries of
    // the stage (nothing when its post-processing is off for the frame).
    for (uint32_t i = 0; i < renderManager.m_usedLayers.GetCount(); ++i) {
        context.m_currentRenderLayer = *renderManager.m_usedLayers.At(i);
        renderManager.RenderPostProcessing(context, m_stage);
    }
}

} // namespace Orvane::Fwd
