#include "fwd/RenderLayer.h"
#include "fwd/TiledVolumetricLighting.h"

#include "Core/System/Log.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/LightList.h"
#include "fwd/RaytracerDenoiser.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/LightNode.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace {

constexpr const char* kLayerModule = "RenderLayer";
constexpr uint32_t kMaxTileDispatchElements = 4194304;

D3D11::RenderTargetCache* LayerCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

Gpu::Context* LayerGpu()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetDeviceContext() : nullptr;
}

template <typename T, typename Unlock>
void LayerGiveBackSlot(T*& slot, Unlock unlock)
{
    if (!slot)
        return;
    if (D3D11::RenderTargetCache* cache = LayerCache())
        (cache->*unlock)(slot);
    slot = nullptr;
}

void LayerGiveBackTarget(D3D11::RenderTarget*& slot) { LayerGiveBackSlot(slot, &D3D11::RenderTargetCache::UnlockRenderTarget); }
void LayerGiveBackDepth(D3D11::DepthStencil*& slot) { LayerGiveBackSlot(slot, &D3D11::RenderTargetCache::UnlockDepthStencil); }
void LayerGiveBackTexture(D3D11::Texture*& slot) { LayerGiveBackSlot(slot, &D3D11::RenderTargetCache::UnlockTexture); }
void LayerGiveBackBuffer(D3D11::StructuredBuffer*& slot)
{
    LayerGiveBackSlot(slot, &D3D11::RenderTargetCache::UnlockStructuredBuffer);
}
void LayerGiveBackRaw(D3D11::RawBuffer*& slot) { LayerGiveBackSlot(slot, &D3D11::RenderTargetCache::UnlockRawBuffer); }

void LayerClearTarget(D3D11::RenderTarget* target, const float colour[4])
{
    Gpu::Context* gpu = LayerGpu();
    if (gpu && target && target->GetView())
        gpu->ClearRenderTargetView(target->GetView(), colour);
}

void LayerClearToZero(D3D11::RenderTarget* target)
{
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    LayerClearTarget(target, zero);
}

uint32_t LayerHalvedOrOverridden(uint32_t size, uint32_t overrideSize, bool half)
{
    if (overrideSize != 0)
        return overrideSize;
    return half ? size / 2 : size;
}

uint32_t LayerRectWidth(const PixelRect& rect) { return static_cast<uint32_t>(std::max(0, rect.m_x1 - rect.m_x0)); }
uint32_t LayerRectHeight(const PixelRect& rect) { return static_cast<uint32_t>(std::max(0, rect.m_y1 - rect.m_y0)); }

bool LayerIsUVCamera(const Core::BaseNode* camera)
{
    return camera && camera->IsKindOf(Scenegraph::BaseCameraNode::kUVCameraTypeId);
}

Gpu::ShaderResourceView* LayerShaderView(const D3D11::RenderTarget* target)
{
    return target && target->GetTexture() ? target->GetTexture()->GetShaderView() : nullptr;
}

Gpu::ShaderResourceView* LayerShaderViewMS(const D3D11::RenderTarget* target)
{
    return target && target->GetTexture() ? target->GetTexture()->GetShaderViewMS() : nullptr;
}

bool LayerListContains(const Core::DynamicArray<Scenegraph::BaseNode*>& list, const Scenegraph::BaseNode* node)
{
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (*list.At(i) == node)
            return true;
    return false;
}

// Sets the parameter of the semantic when the effect has one.
class LayerBinder {
public:
    explicit LayerBinder(BaseShader& shader) : m_shader(shader) {}
    D3D11::ShaderParam* operator()(const char* semantic) const { return m_shader.GetParameterBySemantic(semantic); }
    void View(const char* semantic, Gpu::ShaderResourceView* view) const
    {
        if (D3D11::ShaderParam* p = (*this)(semantic))
            p->SetShaderResourceView(view);
    }
    void Buffer(const char* semantic, D3D11::StructuredBuffer* buffer) const
    {
        if (D3D11::ShaderParam* p = (*this)(semantic))
            p->SetStructuredBuffer(buffer);
    }
    void UInt(const char* semantic, uint32_t value) const
    {
        if (D3D11::ShaderParam* p = (*this)(semantic))
            p->SetUInt(value);
    }
    void Int(const char* semantic, int32_t value) const
    {
        if (D3D11::ShaderParam* p = (*this)(semantic))
            p->SetInt(value);
    }
    void Float(const char* semantic, float value) const
    {
        if (D3D11::ShaderParam* p = (*this)(semantic))
            p->SetFloat(value);
    }
    void Float2(const char* semantic, float x, float y) const
    {
        if (D3D11::ShaderParam* p = (*this)(semantic))
            p->SetVector2(Core::Vector2(x, y));
    }

private:
    BaseShader& m_shader;
};

} // namespace

const float RenderLayer::kSamplePositions[kSamplePositionCount][2] = {
    // 1 sample
    {0.5f, 0.5f},
    // 2 samples
    {0.75f, 0.75f},
    {0.25f, 0.25f},
    // 4 samples
    {0.375f, 0.125f},
    {0.875f, 0.375f},
    {0.125f, 0.625f},
    {0.625f, 0.875f},
    // 8 samples
    {0.5625f, 0.3125f},
    {0.4375f, 0.6875f},
    {0.8125f, 0.5625f},
    {0.3125f, 0.1875f},
    {0.1875f, 0.8125f},
    {0.0625f, 0.4375f},
    {0.6875f, 0.9375f},
    {0.9375f, 0.0625f},
};

RenderLayer::RenderLayer() { m_multiViewSet.Reset(); }

RenderLayer::~RenderLayer()
{
    TiledVolumetricLighting::ForgetLayer(this);
    ReleaseTargets();
    SetSourceTarget(nullptr);
    if (m_tileDispatchArgs)
        m_tileDispatchArgs->Release();
    if (m_tileDispatchGenerator)
        m_tileDispatchGenerator->Release();
    if (m_samplePositionBuffer)
        m_samplePositionBuffer->Release();
    for (RaytracerDenoiser*& denoiser : m_denoisers) {
        delete denoiser;
        denoiser = nullptr;
    }
}

// ---------------------------------------------------------------------------------------
// sizes and locks
// ---------------------------------------------------------------------------------------

void RenderLayer::GetOutputSize(const RenderContext& context, uint32_t& width, uint32_t& height) const
{
    const bool half = m_halfResolution != 0;
    width = LayerHalvedOrOverridden(LayerRectWidth(context.m_outputRect), m_sizeOverride[0], half);
    height = LayerHalvedOrOverridden(LayerRectHeight(context.m_outputRect), m_sizeOverride[1], half);
}

void RenderLayer::GetRenderSize(const RenderContext& context, uint32_t& width, uint32_t& height) const
{
    // The viewport rectangle is the part of the output rendered now; without one the whole
    // output renders.
    const PixelRect& rect =
        LayerRectWidth(context.m_viewportRect) > 0 && LayerRectHeight(context.m_viewportRect) > 0 ? context.m_viewportRect
                                                                                          : context.m_outputRect;
    const bool half = m_halfResolution != 0;
    width = LayerHalvedOrOverridden(LayerRectWidth(rect), m_sizeOverride[0], half);
    height = LayerHalvedOrOverridden(LayerRectHeight(rect), m_sizeOverride[1], half);
}

uint32_t RenderLayer::GetSampleCount(const RenderManager& renderManager) const
{
    return m_msaa ? std::max(1u, renderManager.GetMultisampleCount()) : 1u;
}

void RenderLayer::LockTarget(D3D11::RenderTarget*& slot, uint32_t width, uint32_t height, uint32_t format,
                             uint32_t samples, const MultiViewSet* multiViewSet)
{
    uint32_t w = width;
    uint32_t h = height;
    if (multiViewSet && multiViewSet->m_count > 0) {
        const uint32_t n = static_cast<uint32_t>(multiViewSet->m_count);
        w = std::min(n, 4u) * static_cast<uint32_t>(std::max(0, multiViewSet->m_viewWidth));
        h = (n + 3) / 4 * static_cast<uint32_t>(std::max(0, multiViewSet->m_viewHeight));
        ORV_ASSERT(kLayerModule, w > 0 && h > 0) << "Error: invalid multi-view target size.";
    }
    if (slot)
        return;
    // A zero size would ask the cache for a target relative to the device: the slot stays
    // empty instead.
    D3D11::RenderTargetCache* cache = LayerCache();
    if (!cache || w == 0 || h == 0)
        return;
    slot = cache->LockRenderTarget(static_cast<int32_t>(w), static_cast<int32_t>(h), format, samples);
}

void RenderLayer::LockDepthStencil(D3D11::DepthStencil*& slot, uint32_t width, uint32_t height, uint32_t samples,
                                   const MultiViewSet* multiViewSet)
{
    uint32_t w = width;
    uint32_t h = height;
    if (multiViewSet && multiViewSet->m_count > 0) {
        const uint32_t n = static_cast<uint32_t>(multiViewSet->m_count);
        w = std::min(n, 4u) * static_cast<uint32_t>(std::max(0, multiViewSet->m_viewWidth));
        h = (n + 3) / 4 * static_cast<uint32_t>(std::max(0, multiViewSet->m_viewHeight));
        ORV_ASSERT(kLayerModule, w > 0 && h > 0) << "Error: invalid multi-view target size.";
    }
    if (slot)
        return;
    D3D11::RenderTargetCache* cache = LayerCache();
    if (!cache || w == 0 || h == 0)
        return;
    slot = cache->LockDepthStencil(static_cast<int32_t>(w), static_cast<int32_t>(h), Gpu::FORMAT_D24_UNORM_S8_UINT,
                                   samples);
}

void RenderLayer::ClearDepthStencil(D3D11::DepthStencil* slot)
{
    Gpu::Context* gpu = LayerGpu();
    if (gpu && slot && slot->GetView())
        gpu->ClearDepthStencilView(slot->GetView(), Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL, 1.0f, 0);
}

D3D11::DepthStencil* RenderLayer::FirstUsedLayerDepth(const RenderContext& context)
{
    const RenderManager* manager = context.m_renderManager;
    if (!manager || manager->m_usedLayers.GetCount() == 0)
        return nullptr;
    const RenderLayer* first = *manager->m_usedLayers.At(0);
    return first ? first->m_depthStencil : nullptr;
}

void RenderLayer::CreateSamplePositionBuffer()
{
    if (m_samplePositionBuffer || !D3D11::RenderDevice::GetD3D11Instance())
        return;
    auto* buffer = new D3D11::StructuredBuffer();
    if (!buffer->Create(kSamplePositionCount, sizeof(float) * 2, false, false, kSamplePositions)) {
        buffer->Release();
        return;
    }
    m_samplePositionBuffer = buffer;
    std::copy(kSamplePositionOffsets, kSamplePositionOffsets + 4, m_samplePositionOffsets);
}

void RenderLayer::AllocateGBuffer(RenderContext& context)
{
    RenderManager* manager = context.m_renderManager;
    uint32_t width = 0;
    uint32_t height = 0;
    GetRenderSize(context, width, height);
    const bool hdr = manager && manager->m_hdr;
    const bool motion = manager && manager->m_motionVectors;
    const Core::BaseNode* camera = m_cameraOverride ? m_cameraOverride : context.m_cameraNode;
    const bool wantPositions = LayerIsUVCamera(camera) || m_worldSpacePositionBuffer;
    const uint32_t samples = manager ? GetSampleCount(*manager) : 1u;

    CreateSamplePositionBuffer();

    const MultiViewSet* views = &m_multiViewSet;
    LockTarget(m_normalBuffer, width, height, Gpu::FORMAT_R16G16B16A16_FLOAT, samples, views);
    LockTarget(m_faceNormalBuffer, width, height, Gpu::FORMAT_R8G8B8A8_UNORM, samples, views);
    LockTarget(m_colourBuffer, width, height, hdr ? Gpu::FORMAT_R16G16B16A16_FLOAT : Gpu::FORMAT_R8G8B8A8_UNORM,
               samples, views);
    LockTarget(m_specularBuffer, width, height, Gpu::FORMAT_R8G8B8A8_UNORM, samples, views);
    if (motion)
        LockTarget(m_motionBuffer, width, height, Gpu::FORMAT_R16G16_FLOAT, samples, views);
    if (wantPositions && !m_worldSpacePositionBuffer)
        LockTarget(m_worldSpacePositionBuffer, width, height, Gpu::FORMAT_R32G32B32A32_FLOAT, samples, nullptr);
    LockTarget(m_bakedLightingBuffer, width, height, Gpu::FORMAT_R16G16B16A16_FLOAT, samples, views);
    // A layer with no depth to share (the frame's first deferred layer when nothing drew
    // into a depth buffer before it) takes one of its own, which later layers then share.
    const bool noDepthSource = !m_compositeDepthStencil && !FirstUsedLayerDepth(context);
    if ((m_ownDepth || m_halfResolution || noDepthSource) && !m_depthStencil)
        LockDepthStencil(m_depthStencil, width, height, samples, views);

    LayerGiveBackTarget(m_pickingBuffers[0]);
    if (manager && manager->m_picking)
        LockTarget(m_pickingBuffers[0], width, height, Gpu::FORMAT_R32G32_FLOAT, samples, views);

    AllocateCompositionTargets(context);
}

void RenderLayer::AllocateCompositionTargets(RenderContext& context)
{
    RenderManager* manager = context.m_renderManager;
    uint32_t ow = 0;
    uint32_t oh = 0;
    uint32_t rw = 0;
    uint32_t rh = 0;
    GetOutputSize(context, ow, oh);
    GetRenderSize(context, rw, rh);
    const bool differ = ow != rw || oh != rh;
    const bool hdr = manager && manager->m_hdr;
    const bool motion = manager && manager->m_motionVectors;
    const uint32_t samples = manager ? GetSampleCount(*manager) : 1u;
    const MultiViewSet* views = &m_multiViewSet;

    LockTarget(m_compositionBuffer, ow, oh, hdr ? Gpu::FORMAT_R16G16B16A16_FLOAT : Gpu::FORMAT_R8G8B8A8_UNORM, samples,
               views);
    if (motion) {
        if (!m_motionBuffer)
            LockTarget(m_motionBuffer, ow, oh, Gpu::FORMAT_R16G16_FLOAT, samples, views);
        else if (differ && !m_compositeMotionBuffer)
            LockTarget(m_compositeMotionBuffer, ow, oh, Gpu::FORMAT_R16G16_FLOAT, samples, views);
    }
    if (differ && !m_compositeAuxBuffer0) {
        LockTarget(m_compositeAuxBuffer0, ow, oh, Gpu::FORMAT_R16G16B16A16_FLOAT, samples, views);
        LockTarget(m_compositeAuxBuffer1, ow, oh, Gpu::FORMAT_R16G16B16A16_FLOAT, samples, views);
    }
    if (differ && !m_compositeDepthStencil) {
        LockDepthStencil(m_compositeDepthStencil, ow, oh, samples, views);
        ClearDepthStencil(m_compositeDepthStencil);
    }
    if (!m_bakedShadowBuffer) {
        LockTarget(m_bakedShadowBuffer, ow, oh, Gpu::FORMAT_R8G8B8A8_UNORM, samples, nullptr);
        LayerClearToZero(m_bakedShadowBuffer);
    }
    m_denoiserReference = nullptr;
    LayerGiveBackTarget(m_denoiserTarget);
}

void RenderLayer::GetColourTarget(RenderContext& context)
{
    if (!m_colourBuffer)
        ORV_LOG_AT(2, kLayerModule, __LINE__, "GetColourTarget()") << "Error: colour target not allocated.";
    AllocateCompositionTargets(context);
    if (!m_compositionBuffer)
        ORV_LOG_AT(2, kLayerModule, __LINE__, "m_compositionBuffer.GetRenderTarget()");
}

void RenderLayer::AllocateOITCountBuffer(RenderContext& context)
{
    if (m_oitCountBuffer)
        return;
    uint32_t ow = 0;
    uint32_t oh = 0;
    GetOutputSize(context, ow, oh);
    const uint32_t samples = context.m_renderManager ? GetSampleCount(*context.m_renderManager) : 1u;
    LockTarget(m_oitCountBuffer, ow, oh, Gpu::FORMAT_R16_FLOAT, samples, nullptr);
}

void RenderLayer::AllocateOITListBuffers(RenderContext&)
{
    D3D11::RenderTargetCache* cache = LayerCache();
    if (!m_compositionBuffer || !cache)
        return;
    const uint32_t w = m_compositionBuffer->GetWidth();
    const uint32_t h = m_compositionBuffer->GetHeight();
    if (!m_oitListNodeBuffer)
        m_oitListNodeBuffer = cache->LockStructuredBuffer(w * h * 8, 8, false, false);
    if (!m_oitListHeadTexture) {
        m_oitListHeadTexture = cache->LockTexture(w, h, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true,
                                                  Gpu::FORMAT_R32_UINT);
        if (m_oitListHeadTexture)
            m_oitListHeadTexture->ClearUAV(0);
    }
    if (!m_oitColourTarget) {
        m_oitColourTarget = cache->LockRenderTarget(static_cast<int32_t>(w), static_cast<int32_t>(h),
                                                    Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        LayerClearToZero(m_oitColourTarget);
    }
}

void RenderLayer::LockForwardComposition(RenderContext& context, RenderManager& renderManager)
{
    uint32_t ow = 0;
    uint32_t oh = 0;
    GetOutputSize(context, ow, oh);
    LockTarget(m_compositionBuffer, ow, oh,
               renderManager.m_hdr ? Gpu::FORMAT_R16G16B16A16_FLOAT : Gpu::FORMAT_R8G8B8A8_UNORM,
               std::max(1u, renderManager.GetMultisampleCount()), &m_multiViewSet);
}

// ---------------------------------------------------------------------------------------
// passes
// ---------------------------------------------------------------------------------------

void RenderLayer::Push(D3D11::RenderTarget* const* targets, uint32_t count, D3D11::DepthStencil* depth)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device)
        return;
    device->PushRenderTargets(targets, count, depth, false);
    ++m_pushCount;
}

void RenderLayer::Pop()
{
    if (m_pushCount == 0)
        return;
    --m_pushCount;
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance())
        device->PopRenderTargets();
}

void RenderLayer::SetViewports() const
{
    Gpu::Context* gpu = LayerGpu();
    const int32_t n = std::min<int32_t>(m_multiViewSet.m_count, MultiViewSet::kMaxViews);
    if (!gpu || n <= 0)
        return;
    Gpu::Viewport viewports[MultiViewSet::kMaxViews];
    for (int32_t i = 0; i < n; ++i) {
        const MultiViewSet::Viewport& v = m_multiViewSet.m_viewports[i];
        viewports[i].TopLeftX = v.m_x;
        viewports[i].TopLeftY = v.m_y;
        viewports[i].Width = v.m_width;
        viewports[i].Height = v.m_height;
        viewports[i].MinDepth = v.m_minDepth;
        viewports[i].MaxDepth = v.m_maxDepth;
    }
    gpu->RSSetViewports(static_cast<uint32_t>(n), viewports);
}

void RenderLayer::BeginPass(RenderContext& context, RenderManager& renderManager, int32_t passId, uint32_t clearFlags)
{
    MultiViewSet::Restore(context.m_activeMultiViewSet, m_multiViewSet);
    const bool motion = renderManager.m_motionVectors != 0;
    m_pushCount = 0;
    m_alphaInverted = false;

    switch (passId) {
    case 0: { // "ColorNormal"
        if (!renderManager.m_forwardCompositionTargets) {
            // Without targets of its own the layer draws into what is bound.
            D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
            if ((clearFlags & 1u) && device && device->GetRenderTargetStack().GetDepth() > 0)
                LayerClearTarget(device->GetRenderTargetStack().GetRenderTarget(0), m_backgroundColour);
            break;
        }
        LockForwardComposition(context, renderManager);
        if (motion) {
            uint32_t ow = 0;
            uint32_t oh = 0;
            GetOutputSize(context, ow, oh);
            LockTarget(m_motionBuffer, ow, oh, Gpu::FORMAT_R16G16_FLOAT, GetSampleCount(renderManager),
                       &m_multiViewSet);
            LayerClearToZero(m_motionBuffer);
        }
        if (clearFlags & 1u)
            LayerClearTarget(m_compositionBuffer, m_backgroundColour);
        else
            LayerClearToZero(m_compositionBuffer);
        if (m_ownDepth) {
            uint32_t ow = 0;
            uint32_t oh = 0;
            GetOutputSize(context, ow, oh);
            LockDepthStencil(m_depthStencil, ow, oh, std::max(1u, renderManager.GetMultisampleCount()),
                             &m_multiViewSet);
            ClearDepthStencil(m_depthStencil);
        }
        if (!m_compositionBuffer)
            break;
        D3D11::RenderTarget* targets[2] = {m_compositionBuffer, m_motionBuffer};
        Push(targets, motion && m_motionBuffer ? 2u : 1u, GetDepthStencil(context));
        SetViewports();
        if (m_sourceTarget && m_sourceTarget->GetTexture())
            m_visionUtils.CopyToScreen(m_sourceTarget->GetTexture(), context);
        break;
    }
    case 1: { // "Alpha"
        if (renderManager.m_deferredShading)
            AllocateCompositionTargets(context);
        D3D11::DepthStencil* depthStencil = GetDepthStencil(context);
        if (!m_compositionBuffer)
            break;
        ORV_ASSERT(kLayerModule, depthStencil);
        if (m_alphaMode != 0)
            m_alphaInverted = m_visionUtils.InvertAlphaInPlace(m_compositionBuffer, context);
        D3D11::RenderTarget* second = m_compositeMotionBuffer ? m_compositeMotionBuffer : m_motionBuffer;
        D3D11::RenderTarget* targets[2] = {m_compositionBuffer, second};
        Push(targets, motion && second ? 2u : 1u, depthStencil);
        SetViewports();
        break;
    }
    case -5: { // "DeferredGBufferPass"
        AllocateGBuffer(context);
        const bool linear = renderManager.m_linearSpaceLighting != 0;
        float clear[4] = {m_backgroundColour[0], m_backgroundColour[1], m_backgroundColour[2], 0.0f};
        if (linear)
            for (int i = 0; i < 3; ++i)
                clear[i] = std::pow(clear[i], 2.2f);
        const float normalClear[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        LayerClearToZero(m_motionBuffer);
        LayerClearToZero(m_worldSpacePositionBuffer);
        LayerClearTarget(m_normalBuffer, normalClear);
        LayerClearTarget(m_faceNormalBuffer, normalClear);
        LayerClearToZero(m_specularBuffer);
        LayerClearTarget(m_colourBuffer, clear);
        LayerClearToZero(m_bakedLightingBuffer);

        D3D11::DepthStencil* depthStencil = m_depthStencil;
        if (!depthStencil)
            depthStencil = m_compositeDepthStencil;
        if (!depthStencil)
            depthStencil = FirstUsedLayerDepth(context);
        ORV_ASSERT(kLayerModule, depthStencil);

        const Core::BaseNode* camera = m_cameraOverride ? m_cameraOverride : context.m_cameraNode;
        D3D11::RenderTarget* sixth = m_worldSpacePositionBuffer && LayerIsUVCamera(camera) ? m_worldSpacePositionBuffer
                                                                                      : m_motionBuffer;
        D3D11::RenderTarget* targets[6] = {m_colourBuffer,        m_normalBuffer,      m_specularBuffer,
                                           m_bakedLightingBuffer, m_faceNormalBuffer, sixth};
        if (m_sourceTarget && m_sourceTarget->GetTexture())
            m_visionUtils.CopyTarget(m_colourBuffer, m_sourceTarget->GetTexture(), context, false, false);
        Push(targets, sixth ? 6u : 5u, depthStencil);
        if (depthStencil && depthStencil == m_depthStencil && (clearFlags & 2u))
            ClearDepthStencil(depthStencil);
        SetViewports();
        break;
    }
    case -8: { // "RenderUvsPass"
        AllocateGBuffer(context);
        D3D11::DepthStencil* depthStencil = GetDepthStencil(context);
        ORV_ASSERT(kLayerModule, depthStencil);
        if (!m_uvBuffer) {
            uint32_t ow = 0;
            uint32_t oh = 0;
            GetOutputSize(context, ow, oh);
            LockTarget(m_uvBuffer, ow, oh, Gpu::FORMAT_R16G16_FLOAT, 1, nullptr);
        }
        D3D11::RenderTarget* targets[1] = {m_uvBuffer};
        Push(targets, m_uvBuffer ? 1u : 0u, depthStencil);
        LayerClearToZero(m_uvBuffer);
        break;
    }
    case -9: // "RenderPixelCountsPass"
    case -11: { // "RenderNormalDepthSamplesPass"
        if (passId == -9)
            AllocateGBuffer(context);
        AllocateOITCountBuffer(context);
        D3D11::DepthStencil* depthStencil = GetDepthStencil(context);
        ORV_ASSERT(kLayerModule, depthStencil);
        ORV_ASSERT(kLayerModule, m_oitCountBuffer);
        if (passId == -9)
            LayerClearToZero(m_oitCountBuffer);
        D3D11::RenderTarget* targets[1] = {m_oitCountBuffer};
        Push(targets, m_oitCountBuffer ? 1u : 0u, depthStencil);
        break;
    }
    case -18: { // "ForwardZPrePass"
        if (!renderManager.m_forwardCompositionTargets)
            break;
        LockForwardComposition(context, renderManager);
        if (m_ownDepth) {
            uint32_t ow = 0;
            uint32_t oh = 0;
            GetOutputSize(context, ow, oh);
            LockDepthStencil(m_depthStencil, ow, oh, std::max(1u, renderManager.GetMultisampleCount()),
                             &m_multiViewSet);
            ClearDepthStencil(m_depthStencil);
        }
        if (m_compositionBuffer)
            Push(nullptr, 0, GetDepthStencil(context));
        break;
    }
    case -19: { // "DeferredZPrePass"
        AllocateGBuffer(context);
        D3D11::DepthStencil* depthStencil = m_depthStencil ? m_depthStencil : FirstUsedLayerDepth(context);
        ORV_ASSERT(kLayerModule, depthStencil);
        if (depthStencil && depthStencil == m_depthStencil)
            ClearDepthStencil(depthStencil);
        Push(nullptr, 0, depthStencil);
        break;
    }
    case -23: { // "AlphaOIT"
        AllocateOITListBuffers(context);
        if (m_oitColourTarget) {
            D3D11::RenderTarget* targets[1] = {m_oitColourTarget};
            Push(targets, 1, nullptr);
            SetViewports();
        }
        break;
    }
    case -25: { // "PickingMain"
        AllocateGBuffer(context);
        D3D11::DepthStencil* depthStencil = GetDepthStencil(context);
        LayerClearToZero(m_pickingBuffers[0]);
        D3D11::RenderTarget* targets[1] = {m_pickingBuffers[0]};
        Push(targets, m_pickingBuffers[0] ? 1u : 0u, depthStencil);
        break;
    }
    default:
        break;
    }
}

void RenderLayer::EndPass(RenderContext& context, RenderManager&, int32_t passId)
{
    // Only what BeginPass pushed for the pass is popped.
    Pop();
    // The alpha inverted by BeginPass is put back.
    if (passId == 1 && m_alphaInverted && m_compositionBuffer)
        m_visionUtils.InvertAlphaInPlace(m_compositionBuffer, context);
    m_alphaInverted = false;
    m_pushCount = 0;
    MultiViewSet::Restore(context.m_activeMultiViewSet, context.m_viewMultiViewSet);
}

// ---------------------------------------------------------------------------------------
// binding
// ---------------------------------------------------------------------------------------

void RenderLayer::BindBuffers(RenderContext& context, BaseShader& shader)
{
    const LayerBinder bind(shader);
    RenderManager* manager = context.m_renderManager;
    MultiViewSet::Restore(context.m_activeMultiViewSet, m_multiViewSet);

    bind.View("WORLDSPACEPOSITIONBUFFER", LayerShaderView(m_worldSpacePositionBuffer));
    if (D3D11::ShaderParam* p = bind("USEWORLDSPACEPOSITIONBUFFER"))
        p->SetBool(m_worldSpacePositionBuffer != nullptr);

    D3D11::DepthStencil* depth = m_depthStencil ? m_depthStencil : FirstUsedLayerDepth(context);
    D3D11::Texture* depthTexture = depth ? depth->GetTexture() : nullptr;
    if (m_colourBuffer && m_colourBuffer->GetDesc().SampleDesc.Count <= 1) {
        bind.View("DEPTHBUFFER", depthTexture ? depthTexture->GetShaderView() : nullptr);
        bind.View("COLOURBUFFER", LayerShaderView(m_colourBuffer));
        bind.View("NORMALBUFFER", LayerShaderView(m_normalBuffer));
        bind.View("FACENORMALBUFFER", LayerShaderView(m_faceNormalBuffer));
        bind.View("SPECULARBUFFER", LayerShaderView(m_specularBuffer));
        bind.View("BAKEDLIGHTINGBUFFER", LayerShaderView(m_bakedLightingBuffer));
        bind.View("BAKEDSHADOWBUFFER", LayerShaderView(m_bakedShadowBuffer));
    }
    bind.View("DEPTHBUFFERMS", depthTexture ? depthTexture->GetShaderViewMS() : nullptr);
    bind.View("COLOURBUFFERMS", LayerShaderViewMS(m_colourBuffer));
    bind.View("NORMALBUFFERMS", LayerShaderViewMS(m_normalBuffer));
    bind.View("FACENORMALBUFFERMS", LayerShaderViewMS(m_faceNormalBuffer));
    bind.View("SPECULARBUFFERMS", LayerShaderViewMS(m_specularBuffer));
    bind.View("BAKEDSHADOWBUFFERMS", LayerShaderViewMS(m_bakedShadowBuffer));
    bind.View("COMPOSITEBUFFERMS", LayerShaderViewMS(m_compositionBuffer));
    bind.View("BAKEDLIGHTINGBUFFERMS", LayerShaderViewMS(m_bakedLightingBuffer));
    bind.View("WORLDSPACEPOSITIONBUFFERMS", LayerShaderViewMS(m_worldSpacePositionBuffer));
    bind.View("MOTIONBUFFERMS", LayerShaderViewMS(m_motionBuffer));

    bind.Buffer("RENDERLAYERMSAASAMPLEPOSITIONS", m_samplePositionBuffer);

    const uint32_t n = m_normalBuffer ? m_normalBuffer->GetDesc().SampleDesc.Count : 1u;
    const int32_t pattern = n == 1 ? 0 : n == 2 ? 1 : n == 4 ? 2 : n == 8 ? 3 : -1;
    m_currentSamplePositionOffset = pattern >= 0 ? m_samplePositionOffsets[pattern] : 0;

    bind.Buffer("DEFERREDTILEINFOBUFFER", m_tileInfoBuffer);
    if (D3D11::ShaderParam* p = bind("DEFERREDTILEINFOCOUNTBUFFER"))
        p->SetRawBuffer(m_tileInfoCountBuffer);
    if (D3D11::ShaderParam* p = bind("TILEINDEXTEXTURE"))
        p->SetTexture(m_tileIndexTexture);
    bind.Buffer("PIXELSAMPLEINFOBUFFER", m_pixelSampleInfoBuffer);
    if (D3D11::ShaderParam* p = bind("TILEMINMAXDEPTHBUFFER"))
        p->SetTexture(m_tileMinMaxDepthTexture);
    bind.Buffer("LIGHTINGMSAABUFFER", m_msaaLightingBuffer);
    if (D3D11::ShaderParam* p = bind("RWLIGHTINGMSAABUFFER"))
        p->SetUnorderedAccessView(m_msaaLightingBuffer ? m_msaaLightingBuffer->GetUAV() : nullptr);
    bind.Buffer("TILEMSAACOUNTSBUFFER", m_tileMSAACountsBuffer);

    uint32_t ow = 0;
    uint32_t oh = 0;
    GetOutputSize(context, ow, oh);
    uint32_t tw = LayerRectWidth(context.m_outputRect);
    uint32_t th = LayerRectHeight(context.m_outputRect);
    if (const D3D11::RenderTarget* t = m_colourBuffer ? m_colourBuffer : m_compositionBuffer) {
        tw = t->GetWidth();
        th = t->GetHeight();
    }
    uint32_t w = ow;
    uint32_t h = oh;
    if (const D3D11::RenderTarget* t = m_compositionBuffer ? m_compositionBuffer : m_colourBuffer) {
        w = t->GetWidth();
        h = t->GetHeight();
    }
    bind.Float("RENDERLAYERALBEDOCOLOURBLEND", m_albedoColourBlend);
    bind.UInt("RENDERLAYERWIDTH", w);
    bind.UInt("RENDERLAYERHEIGHT", h);
    bind.Float2("RENDERLAYERSIZE", static_cast<float>(w), static_cast<float>(h));
    bind.Float2("INVRENDERLAYERSIZE", w ? 1.0f / static_cast<float>(w) : 0.0f, h ? 1.0f / static_cast<float>(h) : 0.0f);
    bind.UInt("NUMTILESX", (tw + 7) / 8);
    bind.UInt("NUMTILESY", (th + 7) / 8);
    bind.Float("RENDERLAYERSPECULARSCALE", m_specularScale);
    bind.UInt("RENDERLAYERNUMMULTISAMPLES", n);
    bind.Int("RENDERLAYERSAMPLEPOSITIONOFFSET", static_cast<int32_t>(m_currentSamplePositionOffset));

    const MultiViewSet& active = context.m_activeMultiViewSet;
    const bool views = active.m_count > 0;
    bind.Int("VIEWPORTX0", views ? 0 : context.m_viewportRect.m_x0);
    bind.Int("VIEWPORTY0", views ? 0 : context.m_viewportRect.m_y0);
    const uint32_t mw = views ? static_cast<uint32_t>(std::max(0, active.m_viewWidth)) : w;
    const uint32_t mh = views ? static_cast<uint32_t>(std::max(0, active.m_viewHeight)) : h;
    bind.UInt("RENDERLAYERMULTIVIEWWIDTH", mw);
    bind.UInt("RENDERLAYERMULTIVIEWHEIGHT", mh);
    bind.Float2("RENDERLAYERINVSIZE", mw ? 1.0f / static_cast<float>(mw) : 0.0f,
                mh ? 1.0f / static_cast<float>(mh) : 0.0f);

    if (m_cameraOverride && m_cameraOverride->IsKindOf(Scenegraph::BaseCameraNode::kTypeId)) {
        auto* camera = static_cast<Scenegraph::BaseCameraNode*>(m_cameraOverride);
        context.m_cameraNode = camera;
        context.m_view = camera->m_view;
        context.m_projection = camera->m_projection;
        context.UpdateViewProjectionMatrices();
        context.UpdateWorldMatrices();
        context.m_cameraNear = camera->GetNearClip();
        context.m_cameraFar = camera->GetFarClip();
        context.m_eyePosition = camera->GetEyePosition();
    }

    D3D11::StructuredBuffer* materials = m_materialParametersBuffer;
    if (!materials && manager)
        materials = manager->GetMaterialParametersBuffer();
    bind.Buffer("MATERIALPARAMETERSBUFFER", materials);
    context.UpdateViewProjectionMatrices();
}

bool RenderLayer::IsLightIncluded(const LightListEntry& lightEntry, const RenderContext& context) const
{
    if (lightEntry.m_lightLayer)
        return lightEntry.m_lightLayer == this;
    const Scenegraph::BaseNode* node = lightEntry.m_record.m_node;
    if (LayerListContains(m_includedLights, node))
        return true;
    if (LayerListContains(m_excludedLights, node))
        return false;
    const RenderManager* manager = context.m_renderManager;
    if (!manager)
        return true;
    for (uint32_t i = 0; i < manager->m_usedLayers.GetCount(); ++i) {
        const RenderLayer* other = *manager->m_usedLayers.At(i);
        if (other && other != this && LayerListContains(other->m_includedLights, node))
            return false;
    }
    return true;
}

void RenderLayer::GenerateTileDispatchArgs()
{
    if (!m_tileInfoCountBuffer)
        return;
    if (!m_tileDispatchGenerator)
        m_tileDispatchGenerator = new D3D11::GenerateDrawCall();
    if (!m_tileDispatchArgs) {
        auto* arguments = new D3D11::DrawIndirectArgumentBuffer();
        if (!arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, nullptr)) {
            arguments->Release();
            return;
        }
        m_tileDispatchArgs = arguments;
    }
    m_tileDispatchGenerator->GenerateDispatchRaw(m_tileDispatchArgs, m_tileInfoCountBuffer, 64,
                                                 kMaxTileDispatchElements);
}

// ---------------------------------------------------------------------------------------
// depth
// ---------------------------------------------------------------------------------------

D3D11::Texture* RenderLayer::GetDepthTexture(const RenderLayer* layer, const RenderContext& context)
{
    if (layer && layer->m_depthStencil)
        return layer->m_depthStencil->GetTexture();
    D3D11::DepthStencil* first = FirstUsedLayerDepth(context);
    return first ? first->GetTexture() : nullptr;
}

D3D11::DepthStencil* RenderLayer::GetDepthStencil(const RenderContext& context) const
{
    if (m_compositeDepthStencil)
        return m_compositeDepthStencil;
    if (m_depthStencil)
        return m_depthStencil;
    return FirstUsedLayerDepth(context);
}

D3D11::Texture* RenderLayer::GetOwnDepthTexture() const
{
    return m_depthStencil ? m_depthStencil->GetTexture() : nullptr;
}

// ---------------------------------------------------------------------------------------
// usage and release
// ---------------------------------------------------------------------------------------

void RenderLayer::ReleaseUsage()
{
    // A count that is not positive is a caller's fault: it is reported and stays at 0, so
    // the next use counts from 0 again and the targets go back at its end.
    ORV_ASSERT(kLayerModule, m_usageRefCount > 0);
    if (m_usageRefCount <= 0) {
        m_usageRefCount = 0;
        return;
    }
    if (--m_usageRefCount == 0)
        ReleaseTargets();
}

void RenderLayer::ReleaseGBuffer()
{
    LayerGiveBackTarget(m_normalBuffer);
    LayerGiveBackTarget(m_faceNormalBuffer);
    LayerGiveBackTarget(m_specularBuffer);
    LayerGiveBackTarget(m_colourBuffer);
    LayerGiveBackTarget(m_bakedLightingBuffer);
    if (m_compositeDepthStencil)
        LayerGiveBackDepth(m_depthStencil);
    LayerGiveBackTarget(m_uvBuffer);
    LayerGiveBackTarget(m_worldSpacePositionBuffer);
    LayerGiveBackTarget(m_bakedShadowBuffer);

    LayerGiveBackBuffer(m_tileInfoBuffer);
    LayerGiveBackRaw(m_tileInfoCountBuffer);
    LayerGiveBackTexture(m_tileIndexTexture);
    LayerGiveBackTexture(m_tileMinMaxDepthTexture);
    LayerGiveBackBuffer(m_tileMSAACountsBuffer);
    LayerGiveBackBuffer(m_msaaLightingBuffer);
    LayerGiveBackBuffer(m_pixelSampleInfoBuffer);

    LayerGiveBackTarget(m_oitCountBuffer);
    LayerGiveBackTarget(m_oitColourTarget);
    LayerGiveBackTexture(m_oitListHeadTexture);
    LayerGiveBackBuffer(m_oitListNodeBuffer);

    LayerGiveBackTexture(m_oitOffsetCountTexture);
    LayerGiveBackTexture(m_oitTileOffsetCountTexture);
    LayerGiveBackTexture(m_oitAccumulationCountTexture);
    LayerGiveBackBuffer(m_oitSampleBuffer);
    LayerGiveBackBuffer(m_oitSampleLocationBuffer);
    LayerGiveBackBuffer(m_oitSampleLightingBuffer);
    LayerGiveBackBuffer(m_oitGBuffer);
    for (D3D11::RenderTarget*& target : m_oitTileDepthBounds)
        LayerGiveBackTarget(target);
}

void RenderLayer::ReleaseTargets()
{
    ReleaseGBuffer();
    LayerGiveBackTarget(m_compositionBuffer);
    LayerGiveBackDepth(m_depthStencil);
    LayerGiveBackDepth(m_compositeDepthStencil);
    LayerGiveBackTarget(m_motionBuffer);
    LayerGiveBackTarget(m_compositeMotionBuffer);
    LayerGiveBackTarget(m_pickingBuffers[0]);
    LayerGiveBackTarget(m_pickingBuffers[1]);
    LayerGiveBackTarget(m_compositeAuxBuffer0);
    LayerGiveBackTarget(m_compositeAuxBuffer1);
    LayerGiveBackTarget(m_denoiserTarget);
    m_denoiserReference = nullptr;
}

void RenderLayer::SetSourceTarget(D3D11::RenderTarget* target)
{
    if (m_sourceTarget && m_sourceTarget != target)
        LayerGiveBackTarget(m_sourceTarget);
    m_sourceTarget = target;
}

// ---------------------------------------------------------------------------------------
// denoisers
// ---------------------------------------------------------------------------------------

RaytracerDenoiser* RenderLayer::GetLightingDenoiser(bool create)
{
    if (!m_denoisers[0] && create)
        m_denoisers[0] = new RaytracerDenoiser();
    return m_denoisers[0];
}

RaytracerDenoiser* RenderLayer::GetDenoiser()
{
    if (!m_denoisers[1])
        m_denoisers[1] = new RaytracerDenoiser();
    return m_denoisers[1];
}

void RenderLayer::SetThirdDenoiser(RaytracerDenoiser* denoiser)
{
    if (m_denoisers[2] != denoiser)
        delete m_denoisers[2];
    m_denoisers[2] = denoiser;
}

void RenderLayer::ResetDenoisers()
{
    for (RaytracerDenoiser* denoiser : m_denoisers) {
        if (!denoiser)
            continue;
        if (denoiser->m_historyMode == 1) {
            denoiser->ReleaseHistory();
            denoiser->ReleaseTargets();
        } else {
            denoiser->m_accumulationCounters[0] = 0;
            denoiser->m_accumulationCounters[1] = 0;
        }
    }
}

void RenderLayer::ReleaseDenoiserTargets()
{
    for (RaytracerDenoiser* denoiser : m_denoisers) {
        if (denoiser) {
            denoiser->ReleaseHistory();
            denoiser->ReleaseTargets();
        }
    }
}

void RenderLayer::ReleaseLightingDenoiserHistory()
{
    if (m_denoisers[0])
        m_denoisers[0]->ReleaseHistory();
}

} // namespace Orvane::Fwd
